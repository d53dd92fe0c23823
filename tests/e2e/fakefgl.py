"""A fake 4GL program for end-to-end tests of NYX5 (Python standard library only).

A real 4GL program connects to the client's local listener, answers nothing itself, asks the handshake
questions and then sends XML envelopes of commands; the client answers with one reply element per event.
This module plays that program.

Building the XML a program sends (every value is escaped here; pass plain text):

    element(tag, attributes=None, *children, text=None) -> str
        One element: attributes is a dict (insertion order kept), children are element texts.
    envelope(envelope_id, pid, *commands) -> str
        <ENVELOPE ID=".." PID=".."><COMMANDS>commands</COMMANDS></ENVELOPE>; the ID is the program's id
        that replies carry back as ENVELOPEID, the PID selects the program's screen controller.
    message(text) -> str                        <MESSAGE TEXT=".."/>
    program_startup(name, env=None, envelope_id=None) -> str
        <PROGRAMSTARTUP PROGRAMNAME=".."> with one <ENV NAME VALUE/> per item of env (a dict).
    program_stop(exit_code=0, lines=()) -> str  <PROGRAMSTOP EXITCODE=".."> with <line> children.
    base64_text(data) -> str
        The Base64 text of bytes (a str is encoded as UTF-8 first), as forms and files travel.

Talking to the client:

    listen_port() -> int
        NYX_LISTEN_PORT from the environment, else 1350 (the client's default).
    FakeFgl.connect(port=None, host="127.0.0.1", timeout=10.0, encoding="utf-8") -> FakeFgl
        Connects, retrying until timeout (the client may still be starting). port None means
        listen_port(). encoding is how replies are decoded: "utf-8", or "latin-1" once the program's
        DB_LOCALE names another code set. Use it as a context manager, or call close().
    fgl.send_line(text)             sends text and "\\n", encoded with the connection's encoding
    fgl.send_bytes(data)            sends raw bytes as they are (split envelopes, broken input)
    fgl.send_envelope(xml)          send_line for one envelope
    fgl.ask(question, timeout=None) -> str
        Sends one handshake line ("PROTOCOL?", "USER?", "PASSWORD?", "PROGRAMNAME?", "TIMEOUT") and
        returns the answer line without its line end.
    fgl.handshake(timeout=None) -> str      ask("PROTOCOL?"); the client answers "UIVERSION 1.0"
    fgl.read_line(timeout=None) -> str      the next line of the stream, without its line end
    fgl.read_reply(timeout=None) -> xml.etree.ElementTree.Element
        The next complete XML element of the stream, parsed. Replies are found by an incremental scan
        of the element structure, never by comparing bytes, so attribute order, quoting and the chunks
        in which the bytes arrive do not matter. White space between elements is skipped.
    fgl.read_replies(count, timeout=None) -> list of Element
    fgl.read_line_reply(timeout=None) -> xml.etree.ElementTree.Element
        The next line of the stream parsed alone, as a 4GL program reads its replies: one line, one
        element. A line that is not exactly one well-formed element raises ProtocolError.
    fgl.read_batch(timeout=None) -> list of Element
        The lines of one reply: one element, or the CNT 1..MAXCNT elements of a batch, one per line.
    fgl.expect_no_reply(wait=0.5)
        Raises ProtocolError when any byte arrives within wait seconds.
    fgl.close()

    reply_values(reply) -> list of str
        The texts of the SV elements of a reply (TRIGGERED > SVS > SV), in order; "" for an empty SV.

Every wait has a timeout (the connection's default from connect, or the argument); running out raises
TimeoutError naming what had arrived. Bytes that do not form XML where a reply is expected raise
ProtocolError.
"""

import base64
import os
import socket
import time
import xml.etree.ElementTree as ElementTree
from xml.sax.saxutils import escape, quoteattr

DEFAULT_PORT = 1350
_RECEIVE_CHUNK = 65536
_CONNECT_RETRY_SECONDS = 0.1


class ProtocolError(Exception):
    """The client sent something that is not what the protocol allows here."""


def listen_port():
    value = os.environ.get("NYX_LISTEN_PORT", "")
    return int(value) if value.strip() else DEFAULT_PORT


def _attribute(value):
    # quoteattr also writes line feeds, carriage returns and tabs as character references.
    return quoteattr(str(value), {"\n": "&#10;", "\r": "&#13;", "\t": "&#9;"})


def element(tag, attributes=None, *children, text=None):
    parts = ["<", tag]
    for name, value in (attributes or {}).items():
        parts.append(" %s=%s" % (name, _attribute(value)))
    content = (escape(text) if text is not None else "") + "".join(children)
    if not content:
        parts.append("/>")
    else:
        parts.append(">%s</%s>" % (content, tag))
    return "".join(parts)


def envelope(envelope_id, pid, *commands):
    return element("ENVELOPE", {"ID": envelope_id, "PID": pid}, element("COMMANDS", None, *commands))


def message(text):
    return element("MESSAGE", {"TEXT": text})


def program_startup(name, env=None, envelope_id=None):
    attributes = {"PROGRAMNAME": name}
    if envelope_id is not None:
        attributes["ID"] = envelope_id
    entries = [element("ENV", {"NAME": key, "VALUE": value}) for key, value in (env or {}).items()]
    return element("PROGRAMSTARTUP", attributes, *entries)


def program_stop(exit_code=0, lines=()):
    return element("PROGRAMSTOP", {"EXITCODE": exit_code}, *[element("line", None, text=line) for line in lines])


def base64_text(data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    return base64.b64encode(data).decode("ascii")


def reply_values(reply):
    values = []
    for svs in reply.findall("SVS"):
        for sv in svs.findall("SV"):
            values.append(sv.text or "")
    return values


def _find(buffer, token, start):
    index = buffer.find(token, start)
    return -1 if index < 0 else index + len(token)


def _end_of_tag(buffer, start):
    """The index after the '>' that closes the tag starting at start, quoted values skipped; -1 if none."""
    quote = None
    for index in range(start + 1, len(buffer)):
        char = buffer[index:index + 1]
        if quote:
            if char == quote:
                quote = None
        elif char in (b'"', b"'"):
            quote = char
        elif char == b">":
            return index + 1
    return -1


def _complete_element(buffer):
    """(start, end) of the first complete top-level element in buffer, (start, None) while it is
    incomplete, or (None, None) when the buffer holds only white space. Text outside an element is an
    error."""
    index = 0
    depth = 0
    start = None
    while index < len(buffer):
        if buffer[index:index + 1] != b"<":
            if depth == 0 and not buffer[index:index + 1].isspace():
                raise ProtocolError("text outside a reply element: %r" % buffer[index:index + 80])
            index += 1
            continue
        if start is None:
            start = index
        if buffer.startswith(b"<!--", index):
            after = _find(buffer, b"-->", index + 4)
        elif buffer.startswith(b"<![CDATA[", index):
            after = _find(buffer, b"]]>", index + 9)
        elif buffer.startswith(b"<?", index) or buffer.startswith(b"<!", index):
            after = _end_of_tag(buffer, index)
        else:
            after = _end_of_tag(buffer, index)
            if after < 0:
                return start, None
            if buffer.startswith(b"</", index):
                depth -= 1
            elif buffer[after - 2:after - 1] != b"/":
                depth += 1
            if depth == 0:
                return start, after
            if depth < 0:
                raise ProtocolError("closing tag without an element: %r" % buffer[index:after])
        if after < 0:
            return start, None
        index = after
    return start, None


class FakeFgl:
    def __init__(self, sock, timeout, encoding):
        self._socket = sock
        self._timeout = timeout
        self.encoding = encoding
        self._buffer = b""

    @classmethod
    def connect(cls, port=None, host="127.0.0.1", timeout=10.0, encoding="utf-8"):
        port = listen_port() if port is None else port
        deadline = time.monotonic() + timeout
        while True:
            try:
                sock = socket.create_connection((host, port), timeout=max(0.1, deadline - time.monotonic()))
                break
            except OSError as error:
                if time.monotonic() >= deadline:
                    raise TimeoutError("cannot connect to %s:%d: %s" % (host, port, error)) from error
                time.sleep(_CONNECT_RETRY_SECONDS)
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        return cls(sock, timeout, encoding)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self._socket is not None:
            try:
                self._socket.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            self._socket.close()
            self._socket = None

    def send_bytes(self, data):
        self._socket.sendall(data)

    def send_line(self, text):
        self.send_bytes(text.encode(self.encoding) + b"\n")

    def send_envelope(self, xml):
        self.send_line(xml)

    def ask(self, question, timeout=None):
        self.send_line(question)
        return self.read_line(timeout)

    def handshake(self, timeout=None):
        return self.ask("PROTOCOL?", timeout)

    def _receive(self, deadline, waiting_for):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise TimeoutError("no %s in time; received so far: %r" % (waiting_for, self._buffer[:400]))
        self._socket.settimeout(remaining)
        try:
            data = self._socket.recv(_RECEIVE_CHUNK)
        except socket.timeout:
            raise TimeoutError("no %s in time; received so far: %r" % (waiting_for, self._buffer[:400])) from None
        if not data:
            raise ProtocolError("the client closed the connection; received so far: %r" % self._buffer[:400])
        self._buffer += data

    def _deadline(self, timeout):
        return time.monotonic() + (self._timeout if timeout is None else timeout)

    def read_line(self, timeout=None):
        deadline = self._deadline(timeout)
        while b"\n" not in self._buffer:
            self._receive(deadline, "line")
        line, self._buffer = self._buffer.split(b"\n", 1)
        return line.decode(self.encoding)

    def read_reply(self, timeout=None):
        deadline = self._deadline(timeout)
        while True:
            start, end = _complete_element(self._buffer)
            if end is not None:
                break
            self._receive(deadline, "reply element")
        text = self._buffer[start:end].decode(self.encoding)
        self._buffer = self._buffer[end:]
        try:
            return ElementTree.fromstring(text)
        except ElementTree.ParseError as error:
            raise ProtocolError("reply is not well-formed (%s): %r" % (error, text[:400])) from error

    def read_replies(self, count, timeout=None):
        deadline = self._deadline(timeout)
        return [self.read_reply(max(0.0, deadline - time.monotonic())) for _ in range(count)]

    def read_line_reply(self, timeout=None):
        line = self.read_line(timeout)
        try:
            return ElementTree.fromstring(line)
        except ElementTree.ParseError as error:
            raise ProtocolError("reply line is not one well-formed element (%s): %r" % (error, line[:400])) from error

    def read_batch(self, timeout=None):
        deadline = self._deadline(timeout)
        elements = [self.read_line_reply(max(0.0, deadline - time.monotonic()))]
        count = int(elements[0].get("MAXCNT", "1"))
        while len(elements) < count:
            elements.append(self.read_line_reply(max(0.0, deadline - time.monotonic())))
        return elements

    def expect_no_reply(self, wait=0.5):
        if self._buffer.strip():
            raise ProtocolError("unexpected bytes: %r" % self._buffer[:400])
        try:
            self._receive(time.monotonic() + wait, "reply")
        except TimeoutError:
            return
        raise ProtocolError("unexpected bytes: %r" % self._buffer[:400])

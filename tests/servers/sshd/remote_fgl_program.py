#!/usr/bin/env python3
"""A 4GL program as it runs on the application server of an SSH login, for the tunnel tests.

Connects to 127.0.0.1:$AFGLPORT (or --port), announces itself with PROGRAMSTARTUP (its DB_LOCALE decides
how the client encodes replies), asks the frontcall "ui.nyx.version" and waits for its reply, then waits
for --extra-lines more reply lines (sent by the test through the program's screen controller), runs
--frontcalls timed frontcall round trips, after --hold seconds opens the window --window (a one-field
form) when one is named, calls "ui.nyx.openhelp" for it when --open-help is given, and waits --hold-after
seconds more, sends PROGRAMSTOP and ends. Everything received is written to
--out as raw bytes; with --frontcalls the line "ROUNDTRIP <count> <seconds>" is appended to --out + ".time".

With --flood BYTES it turns into a runaway program after the version reply: once the file --go exists it
starts an envelope and sends elements into it, never closing it, until BYTES are sent or the client
closes the connection, and writes "FLOOD <bytes taken> closed|open" to --out + ".flood".

Only the standard library; the test user's own interpreter runs it.
"""

import argparse
import base64
import os
import socket
import sys
import time

VERSION_CALL = (b'<FRONTCALL MODULE="INTERNAL" NAME="ui.nyx.version" EXPECT="1">'
                b'<PARAMS/></FRONTCALL>')


WINDOW_FORM = (b'<Form name="f_remote" width="20" height="1"><Grid width="20" height="1">'
               b'<FormField name="formonly.f0" colName="f0" sqlTabName="formonly" sqlType="CHAR(10)" fieldId="0" '
               b'tabIndex="1"><Edit width="10" posX="0" posY="0" gridWidth="10"/></FormField></Grid></Form>')


def open_window(name):
    return (b'<OPENWINDOWWITHFORM WINDOW="' + name.encode() + b'" SOURCE="f_remote" ID="2"><XMLFORM>' +
            base64.b64encode(WINDOW_FORM) + b'</XMLFORM></OPENWINDOWWITHFORM><WAITFOREVENT/>')


def envelope(pid, commands):
    return b'<ENVELOPE ID="1" PID="' + str(pid).encode() + b'"><COMMANDS>' + commands + b'</COMMANDS></ENVELOPE>\n'


class Lines:
    def __init__(self, sock, sink):
        self.sock = sock
        self.sink = sink
        self.buffer = b""

    def next(self, timeout):
        self.sock.settimeout(timeout)
        while b"\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError("connection closed")
            self.sink.write(chunk)
            self.sink.flush()
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line


FLOOD_START = b'<ENVELOPE ID="2" PID="%d"><COMMANDS>\n'
FLOOD_PIECE = (b'<MESSAGE TEXT="' + b"x" * 100 + b'"/>\n') * 540
GO_POLL_SECONDS = 0.05


def flood(sock, pid, attempt, go, timeout):
    """Bytes the connection took, and whether the client closed it."""
    while not os.path.exists(go):
        time.sleep(GO_POLL_SECONDS)
    sent = 0
    try:
        for piece in [FLOOD_START % pid] + [FLOOD_PIECE] * (attempt // len(FLOOD_PIECE) + 1):
            sock.sendall(piece)
            sent += len(piece)
            if sent >= attempt:
                break
    except (BrokenPipeError, ConnectionResetError):
        return sent, True
    except socket.timeout:
        return sent, False
    # Everything was taken: the client must close now or never.
    sock.settimeout(timeout)
    try:
        while sock.recv(65536):
            pass
        return sent, True
    except ConnectionResetError:
        return sent, True
    except socket.timeout:
        return sent, False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=int(os.environ.get("AFGLPORT", "0")))
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--locale", default="de_DE.UTF8")
    parser.add_argument("--out", required=True)
    parser.add_argument("--extra-lines", type=int, default=0)
    parser.add_argument("--frontcalls", type=int, default=0)
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--hold", type=float, default=0.0)
    parser.add_argument("--window", default="")
    parser.add_argument("--hold-after", type=float, default=0.0)
    parser.add_argument("--open-help", default="", help="LANG:HELP_ID:PATH, the parameters of ui.nyx.openhelp")
    parser.add_argument("--flood", type=int, default=0)
    parser.add_argument("--go", default="")
    args = parser.parse_args()
    if args.port <= 0:
        print("remote_fgl_program: no AFGLPORT", file=sys.stderr)
        return 2

    with open(args.out, "wb") as sink, socket.create_connection(("127.0.0.1", args.port), timeout=args.timeout) as sock:
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        lines = Lines(sock, sink)
        startup = (b'<PROGRAMSTARTUP PROGRAMNAME="remote' + str(args.pid).encode() + b'">'
                   b'<ENV NAME="DB_LOCALE" VALUE="' + args.locale.encode() + b'"/></PROGRAMSTARTUP>')
        sock.sendall(envelope(args.pid, startup + VERSION_CALL))
        lines.next(args.timeout)
        for _ in range(args.extra_lines):
            lines.next(args.timeout)
        if args.flood:
            sent, closed = flood(sock, args.pid, args.flood, args.go, args.timeout)
            with open(args.out + ".flood", "w") as result:
                result.write("FLOOD %d %s\n" % (sent, "closed" if closed else "open"))
            return 0
        if args.frontcalls:
            started = time.perf_counter()
            for _ in range(args.frontcalls):
                sock.sendall(envelope(args.pid, VERSION_CALL))
                lines.next(args.timeout)
            elapsed = time.perf_counter() - started
            with open(args.out + ".time", "w") as timing:
                timing.write(f"ROUNDTRIP {args.frontcalls} {elapsed:.6f}\n")
        time.sleep(args.hold)
        if args.window:
            sock.sendall(envelope(args.pid, open_window(args.window)))
            if not args.open_help:
                time.sleep(args.hold_after)
        if args.open_help:
            # Help for the window's field, once the window stands.
            time.sleep(1.0 if args.window else 0.0)
            params = b"".join(b"<P>" + part.encode() + b"</P>" for part in args.open_help.split(":", 2))
            sock.sendall(envelope(args.pid, b'<FRONTCALL MODULE="INTERNAL" NAME="ui.nyx.openhelp" EXPECT="1">'
                                            b'<PARAMS>' + params + b'</PARAMS></FRONTCALL>'))
            time.sleep(args.hold_after)
        sock.sendall(envelope(args.pid, b'<PROGRAMSTOP EXITCODE="0"/>'))
        # Give the client the stop before the connection goes.
        time.sleep(0.2)
    return 0


if __name__ == "__main__":
    sys.exit(main())

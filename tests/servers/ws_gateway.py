#!/usr/bin/env python3
"""A WebSocket gateway of the application server, for the login tests (standard library only).

Listens on 127.0.0.1 on a free port and prints "LISTENING <port>". For one client it records every text
message as a JSON line {"message": ...} in --out. The first message is the login: with --accept the
gateway answers {"type":"auth_success"} and then plays one 4GL program over the WebSocket (an envelope
with the frontcall "ui.nyx.version", whose reply it waits for, then PROGRAMSTOP); otherwise it answers
{"type":"error","message": --reason}. With --accept and --play FILE (a JSON list of envelope texts) it plays
that program instead: the first envelope after the login's answer, each further one after the next message
of the client, and then records the client's messages until it closes. With --accept and --flood BYTES it
turns into a runaway program after the version reply: once the file --go exists it sends, never ending
it, either one envelope spread over message after message (--flood-kind envelope) or one message
(--flood-kind message), until BYTES are sent or the client closes the WebSocket, and records
"flood: <bytes taken> closed|open". Stopped by its pid; it also ends after --timeout seconds.
"""

import argparse
import base64
import hashlib
import json
import os
import socket
import struct
import sys
import time

MAGIC = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
ENVELOPE = ('<ENVELOPE ID="1" PID="5151"><COMMANDS><PROGRAMSTARTUP PROGRAMNAME="gateway">'
            '<ENV NAME="DB_LOCALE" VALUE="de_DE.UTF8"/></PROGRAMSTARTUP>'
            '<FRONTCALL MODULE="INTERNAL" NAME="ui.nyx.version" EXPECT="1"><PARAMS/></FRONTCALL>'
            '</COMMANDS></ENVELOPE>')
FLOOD_START = b'<ENVELOPE ID="2" PID="5151"><COMMANDS>\n'
FLOOD_PIECE = (b'<MESSAGE TEXT="' + b"x" * 100 + b'"/>\n') * 540
GO_POLL_SECONDS = 0.05
STOP = '<ENVELOPE ID="1" PID="5151"><COMMANDS><PROGRAMSTOP EXITCODE="0"/></COMMANDS></ENVELOPE>'


class Connection:
    def __init__(self, sock):
        self.sock = sock
        self.buffer = b""

    def read_exact(self, count):
        while len(self.buffer) < count:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError("client closed the connection")
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def handshake(self):
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError("no handshake")
            self.buffer += chunk
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        key = b""
        for line in head.split(b"\r\n")[1:]:
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"sec-websocket-key":
                key = value.strip()
        accept = base64.b64encode(hashlib.sha1(key + MAGIC).digest())
        self.sock.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          b"Sec-WebSocket-Accept: " + accept + b"\r\n\r\n")

    def send(self, opcode, payload):
        self.sock.sendall(self.header(opcode, len(payload)) + payload)

    @staticmethod
    def header(opcode, size):
        """The header of a final, unmasked frame."""
        header = bytes([0x80 | opcode])
        if size < 126:
            header += bytes([size])
        elif size < 65536:
            header += bytes([126]) + struct.pack("!H", size)
        else:
            header += bytes([127]) + struct.pack("!Q", size)
        return header

    def flood(self, kind, attempt):
        """Bytes the client took, and whether it closed the WebSocket."""
        sent = 0
        try:
            if kind == "message":
                # One text frame of attempt bytes, its payload sent piece by piece.
                self.sock.sendall(self.header(0x1, attempt))
                while sent < attempt:
                    piece = FLOOD_PIECE[:attempt - sent]
                    self.sock.sendall(piece)
                    sent += len(piece)
            else:
                self.send(0x1, FLOOD_START)
                sent += len(FLOOD_START)
                while sent < attempt:
                    self.send(0x1, FLOOD_PIECE)
                    sent += len(FLOOD_PIECE)
        except (BrokenPipeError, ConnectionResetError):
            return sent, True
        except socket.timeout:
            return sent, False
        # Everything was taken: the client must close now or never.
        try:
            while True:
                self.next_text()
        except EOFError:
            return sent, True
        except ConnectionResetError:
            return sent, True
        except socket.timeout:
            return sent, False

    def send_text(self, text):
        self.send(0x1, text.encode("utf-8"))

    def next_text(self):
        """The next text (or binary) message; pings are answered, a close ends the connection."""
        message = b""
        while True:
            first, second = self.read_exact(2)
            opcode = first & 0x0F
            size = second & 0x7F
            if size == 126:
                size = struct.unpack("!H", self.read_exact(2))[0]
            elif size == 127:
                size = struct.unpack("!Q", self.read_exact(8))[0]
            mask = self.read_exact(4) if second & 0x80 else b"\0\0\0\0"
            payload = bytes(b ^ mask[i % 4] for i, b in enumerate(self.read_exact(size)))
            if opcode == 0x8:
                self.send(0x8, payload[:2])
                raise EOFError("client closed the WebSocket")
            if opcode == 0x9:
                self.send(0xA, payload)
                continue
            if opcode in (0x0, 0x1, 0x2):
                message += payload
                if first & 0x80:
                    return message.decode("utf-8", "replace")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--accept", action="store_true")
    parser.add_argument("--reason", default="Invalid credentials")
    parser.add_argument("--play")
    parser.add_argument("--flood", type=int, default=0)
    parser.add_argument("--flood-kind", choices=("envelope", "message"), default="envelope")
    parser.add_argument("--go", default="")
    parser.add_argument("--timeout", type=float, default=60.0)
    args = parser.parse_args()

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    server.settimeout(args.timeout)
    print(f"LISTENING {server.getsockname()[1]}", flush=True)
    client, _ = server.accept()
    client.settimeout(args.timeout)
    connection = Connection(client)
    with open(args.out, "a", encoding="utf-8") as out:
        def record(message):
            out.write(json.dumps({"message": message}) + "\n")
            out.flush()

        try:
            connection.handshake()
            record(connection.next_text())
            if not args.accept:
                connection.send_text(json.dumps({"type": "error", "message": args.reason}))
                time.sleep(1.0)
            elif args.play:
                with open(args.play, encoding="utf-8") as play:
                    envelopes = json.load(play)
                connection.send_text(json.dumps({"type": "auth_success"}))
                for text in envelopes:
                    connection.send_text(text)
                    record(connection.next_text())
                while True:
                    record(connection.next_text())
            elif args.flood:
                connection.send_text(json.dumps({"type": "auth_success"}))
                connection.send_text(ENVELOPE)
                record(connection.next_text())
                while not os.path.exists(args.go):
                    time.sleep(GO_POLL_SECONDS)
                sent, closed = connection.flood(args.flood_kind, args.flood)
                record("flood: %d %s" % (sent, "closed" if closed else "open"))
            else:
                connection.send_text(json.dumps({"type": "auth_success"}))
                connection.send_text(ENVELOPE)
                record(connection.next_text())
                connection.send_text(STOP)
                time.sleep(0.5)
        except (EOFError, OSError) as problem:
            record("end: " + str(problem))
    client.close()
    server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

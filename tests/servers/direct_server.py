#!/usr/bin/env python3
"""The application server's direct-connection port, for the login tests.

Listens on HOST:PORT (default port 3490; give each test a loopback address of its own, 127.x.y.z, so that
tests never meet), prints "LISTENING <host> <port>" when ready, accepts one client, asks "USER?",
"PASSWORD?" and "PROGRAMNAME?" one at a time (each after the answer to the previous one), then plays one
4GL program: an envelope with the frontcall "ui.nyx.version" whose reply it waits for, and PROGRAMSTOP.
With --refuse the server answers the password with "AUTHFAILED" instead and ends the exchange.
Every answer and reply is appended to --out as one JSON line {"question": ..., "answer": ...}.
Stopped by its pid; it also ends on its own after the exchange or after --timeout seconds.
"""

import argparse
import json
import socket
import sys
import time

ENVELOPE = ('<ENVELOPE ID="1" PID="4242"><COMMANDS><PROGRAMSTARTUP PROGRAMNAME="direct">'
            '<ENV NAME="DB_LOCALE" VALUE="de_DE.UTF8"/></PROGRAMSTARTUP>'
            '<FRONTCALL MODULE="INTERNAL" NAME="ui.nyx.version" EXPECT="1"><PARAMS/></FRONTCALL>'
            '</COMMANDS></ENVELOPE>\n')
STOP = '<ENVELOPE ID="1" PID="4242"><COMMANDS><PROGRAMSTOP EXITCODE="0"/></COMMANDS></ENVELOPE>\n'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=3490)
    parser.add_argument("--out", required=True)
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--refuse", action="store_true", help="answer the password with AUTHFAILED")
    args = parser.parse_args()

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((args.host, args.port))
    server.listen(1)
    server.settimeout(args.timeout)
    print(f"LISTENING {args.host} {args.port}", flush=True)

    client, _ = server.accept()
    client.settimeout(args.timeout)
    buffer = b""

    def next_line():
        nonlocal buffer
        while b"\n" not in buffer:
            chunk = client.recv(65536)
            if not chunk:
                raise EOFError("client closed the connection")
            buffer += chunk
        line, buffer = buffer.split(b"\n", 1)
        return line.decode("utf-8", "replace")

    with open(args.out, "a", encoding="utf-8") as out:
        def record(question, answer):
            out.write(json.dumps({"question": question, "answer": answer}) + "\n")
            out.flush()

        try:
            for question in ("USER?", "PASSWORD?", "PROGRAMNAME?"):
                client.sendall((question + "\n").encode())
                record(question, next_line())
                if args.refuse and question == "PASSWORD?":
                    client.sendall(b"AUTHFAILED\n")
                    time.sleep(1.0)
                    raise EOFError("refused")
            client.sendall(ENVELOPE.encode())
            record("ui.nyx.version", next_line())
            client.sendall(STOP.encode())
            time.sleep(0.5)
        except (EOFError, OSError) as problem:
            record("end", str(problem))
    client.close()
    server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Loopback HTTP server for tests: records every request and answers as scripted.

Binds 127.0.0.1 on a free port and announces the port as the first line of standard output (or writes it
to --port-file). Every request is appended to --record as one JSON line:
    {"method": ..., "path": ..., "headers": [[name, value], ...], "body": <text>, "body_base64": <bytes>}
The line is written before the answer, so a test may wait for it even when the server never answers.

Answers:
    --status N        status of every answer (default 200)
    --body TEXT       body of every answer (default "OK")
    --content-type T  content type of every answer (default text/plain; charset=utf-8)
    --hang            read the request, record it and never answer
    --script FILE     lines "path status body..." ("#" starts a comment); a request whose path (without
                      the query) matches the first field gets that status and body; status "hang" never
                      answers; a status of 3xx sends the body as the Location header; a body
                      "@file:PATH" answers with the bytes of that file
    --files DIR       a GET or HEAD whose path names a file below DIR gets that file; a "Range: bytes=N-"
                      request gets 206 and the rest from byte N (Content-Range "N-END/TOTAL")
    --no-range        answer ranged file requests with 200 and the whole file
    --unknown-total   name the total of a Content-Range as "*"
    --break-after N   close the connection after N body bytes of a file answer
    --break-count K   only the first K file answers break (default: every one)
Stop it with SIGTERM or SIGKILL.
"""

import argparse
import base64
import http.server
import json
import os
import sys
import threading
import time
import urllib.parse


class Script:
    def __init__(self, default_status, default_body, hang, script_file):
        self.default = ("hang" if hang else str(default_status), default_body)
        self.routes = {}
        if script_file:
            with open(script_file, encoding="utf-8") as handle:
                for line in handle:
                    line = line.rstrip("\r\n")
                    if not line.strip() or line.lstrip().startswith("#"):
                        continue
                    parts = line.split(" ", 2)
                    path = parts[0]
                    status = parts[1] if len(parts) > 1 else "200"
                    body = parts[2] if len(parts) > 2 else ""
                    self.routes[path] = (status, body)

    def answer_for(self, path):
        bare = urllib.parse.urlsplit(path).path
        return self.routes.get(path) or self.routes.get(bare) or self.default


class Recorder:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def record(self, entry):
        if not self.path:
            return
        line = json.dumps(entry, ensure_ascii=True, separators=(",", ":")) + "\n"
        with self.lock:
            with open(self.path, "a", encoding="ascii") as handle:
                handle.write(line)
                handle.flush()

    def record_request(self, handler, body):
        """One line for a request a handler of http.server received, with its body as text and as base64."""
        self.record({
            "method": handler.command,
            "path": handler.path,
            "headers": [[name, value] for name, value in handler.headers.items()],
            "body": body.decode("utf-8", errors="replace"),
            "body_base64": base64.b64encode(body).decode("ascii"),
        })


class FileServing:
    def __init__(self, args):
        self.root = os.path.realpath(args.files) if args.files else None
        self.ranges = not args.no_range
        self.unknown_total = args.unknown_total
        self.break_after = args.break_after
        self.breaks_left = args.break_count if args.break_count > 0 else -1
        self.lock = threading.Lock()

    def file_for(self, path):
        if not self.root:
            return None
        bare = urllib.parse.unquote(urllib.parse.urlsplit(path).path).lstrip("/")
        candidate = os.path.realpath(os.path.join(self.root, bare))
        if not candidate.startswith(self.root + os.sep) or not os.path.isfile(candidate):
            return None
        return candidate

    def take_break(self):
        if self.break_after is None:
            return None
        with self.lock:
            if self.breaks_left == 0:
                return None
            if self.breaks_left > 0:
                self.breaks_left -= 1
            return self.break_after


def make_handler(script, recorder, content_type, files):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, format, *args):  # keep the test output quiet
            pass

        def read_body(self):
            if "chunked" in (self.headers.get("Transfer-Encoding") or "").lower():
                chunks = []
                while True:
                    size = int(self.rfile.readline().strip().split(b";")[0] or b"0", 16)
                    if size == 0:
                        self.rfile.readline()
                        break
                    chunks.append(self.rfile.read(size))
                    self.rfile.readline()
                return b"".join(chunks)
            length = int(self.headers.get("Content-Length") or 0)
            return self.rfile.read(length) if length > 0 else b""

        def handle_any(self):
            body = self.read_body()
            recorder.record_request(self, body)
            served = files.file_for(self.path) if self.command in ("GET", "HEAD") else None
            if served:
                self.send_file(served)
                return
            status, answer = script.answer_for(self.path)
            if status == "hang":
                while True:
                    time.sleep(3600)
            code = int(status)
            if answer.startswith("@file:"):
                with open(answer[len("@file:"):], "rb") as source:
                    payload = source.read()
            else:
                payload = answer.encode("utf-8")
            self.send_response(code)
            if 300 <= code < 400:
                self.send_header("Location", answer)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(payload)

        def send_file(self, path):
            total = os.path.getsize(path)
            start = 0
            wanted = self.headers.get("Range") or ""
            if files.ranges and wanted.startswith("bytes=") and wanted.endswith("-"):
                try:
                    start = int(wanted[len("bytes="):-1])
                except ValueError:
                    start = 0
            if start > 0 and start < total:
                self.send_response(206)
                shown_total = "*" if files.unknown_total else str(total)
                self.send_header("Content-Range", "bytes %d-%d/%s" % (start, total - 1, shown_total))
            else:
                start = 0
                self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(total - start))
            self.end_headers()
            if self.command == "HEAD":
                return
            limit = files.take_break()
            left = total - start if limit is None else min(limit, total - start)
            with open(path, "rb") as handle:
                handle.seek(start)
                while left > 0:
                    chunk = handle.read(min(65536, left))
                    if not chunk:
                        break
                    self.wfile.write(chunk)
                    left -= len(chunk)
            if limit is not None:
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(2)

        do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = do_OPTIONS = handle_any

    return Handler


def loopback_server(port, handler):
    """A threading HTTP server on 127.0.0.1. A free port (0) is bound without SO_REUSEADDR: with it, the
    kernel may hand out a port that an outgoing connection of another test holds, and listen() then fails
    with "Address already in use". A fixed port keeps the option, so that it can be bound again at once."""

    class Server(http.server.ThreadingHTTPServer):
        allow_reuse_address = port != 0

    return Server(("127.0.0.1", port), handler)


def serve(server, port_file):
    """Announces the server's port (on standard output, or in port_file) and serves until stopped."""
    server.daemon_threads = True
    port = server.server_address[1]
    if port_file:
        with open(port_file + ".part", "w", encoding="ascii") as handle:
            handle.write("%d\n" % port)
        os.replace(port_file + ".part", port_file)
    else:
        sys.stdout.write("%d\n" % port)
        sys.stdout.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--record", help="file to append one JSON line per request to")
    parser.add_argument("--port-file", help="write the port here instead of to standard output")
    parser.add_argument("--status", type=int, default=200)
    parser.add_argument("--body", default="OK")
    parser.add_argument("--content-type", default="text/plain; charset=utf-8")
    parser.add_argument("--hang", action="store_true")
    parser.add_argument("--script")
    parser.add_argument("--files")
    parser.add_argument("--no-range", action="store_true")
    parser.add_argument("--unknown-total", action="store_true")
    parser.add_argument("--break-after", type=int)
    parser.add_argument("--break-count", type=int, default=0)
    args = parser.parse_args()

    script = Script(args.status, args.body, args.hang, args.script)
    handler = make_handler(script, Recorder(args.record), args.content_type, FileServing(args))
    server = loopback_server(0, handler)
    serve(server, args.port_file)


if __name__ == "__main__":
    main()

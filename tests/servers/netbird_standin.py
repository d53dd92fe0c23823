#!/usr/bin/env python3
"""A stand-in for the NetBird agent's command line, for the VPN tests.

Run as  netbird_standin.py --dir DIR <agent arguments...>  (tests write a "netbird" wrapper that passes
their DIR). Every call appends its agent arguments to DIR/calls.jsonl as one JSON list, and to
DIR/seen.jsonl its command line as the process table shows it ("cmdline") and the setup key of its
environment ("NB_SETUP_KEY", null when unset). What it answers
is read from DIR, each file optional:

    status            the text "status" prints (on standard output)
    exit-<command>    the exit code of that command ("status", "up"; default 0)
    up-status         after "up": becomes the new DIR/status
    up-serve          after "up": "HOST OUT" starts tests/servers/direct_server.py on HOST (port 3490)
                      recording to OUT, waits for its LISTENING line and writes its pid to DIR/server.pid
"""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read(path):
    try:
        with open(path, encoding="utf-8") as handle:
            return handle.read()
    except OSError:
        return None


def serve(folder, spec):
    host, out = spec.split()
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "direct_server.py"), "--host", host,
                               "--out", out, "--timeout", "60"],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    server.stdout.readline()
    with open(os.path.join(folder, "server.pid"), "w", encoding="utf-8") as pid:
        pid.write(str(server.pid))


def main():
    if len(sys.argv) < 3 or sys.argv[1] != "--dir":
        return 2
    folder, arguments = sys.argv[2], sys.argv[3:]
    with open(os.path.join(folder, "calls.jsonl"), "a", encoding="utf-8") as calls:
        calls.write(json.dumps(arguments) + "\n")
    # What other local users see of this call: its command line as the process table shows it.
    with open("/proc/self/cmdline", "rb") as cmdline:
        shown = [part.decode("utf-8", "replace") for part in cmdline.read().split(b"\0") if part]
    with open(os.path.join(folder, "seen.jsonl"), "a", encoding="utf-8") as seen:
        seen.write(json.dumps({"cmdline": shown, "NB_SETUP_KEY": os.environ.get("NB_SETUP_KEY")}) + "\n")
    command = arguments[0] if arguments else ""
    if command == "status":
        sys.stdout.write(read(os.path.join(folder, "status")) or "")
    elif command == "up":
        spec = read(os.path.join(folder, "up-serve"))
        if spec:
            serve(folder, spec)
        new_status = read(os.path.join(folder, "up-status"))
        if new_status is not None:
            with open(os.path.join(folder, "status"), "w", encoding="utf-8") as status:
                status.write(new_status)
    code = read(os.path.join(folder, "exit-" + command))
    return int(code) if code and code.strip() else 0


if __name__ == "__main__":
    sys.exit(main())

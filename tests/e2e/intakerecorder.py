"""The loopback incident intake of end-to-end tests: tests/servers/http_recorder.py, stopped by pid."""

import json
import os
import subprocess
import sys

SERVERS_DIR = os.path.join(os.environ.get("NYX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")),
                           "tests", "servers")
INTAKE_TOKEN = "0123456789abcdef0123456789abcdef0123456789abcdef"


class HttpRecorder:
    """The loopback intake: tests/servers/http_recorder.py, stopped by pid."""

    def __init__(self, folder, arguments=(), server="http_recorder.py"):
        """arguments: more of the server's options; server: another recording stand-in of tests/servers with
        the same announcement and record (ai_gateway.py, say)."""
        self.record = os.path.join(folder, "requests.jsonl")
        self.process = subprocess.Popen([sys.executable, os.path.join(SERVERS_DIR, server),
                                         "--record", self.record, *arguments], stdout=subprocess.PIPE, text=True)
        announced = self.process.stdout.readline().strip()
        if not announced.isdigit():
            self.stop()
            raise AssertionError("%s did not start (its port taken?)" % server)
        self.port = int(announced)

    def requests(self):
        try:
            with open(self.record, encoding="utf-8") as handle:
                return [json.loads(line) for line in handle if line.strip()]
        except OSError:
            return []

    def stop(self):
        self.process.stdout.close()
        self.process.terminate()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

"""Logins with the real NYX5: the direct connection, the WebSocket gateway and SSH against a private
OpenSSH server, each started from the login panel as a user does (password typed, Return pressed)."""

import json
import os
import random
import subprocess
import sys
import time
import unittest

from nyxprocess import MAIN_WINDOW_TITLE, NyxProcess, NyxRoot, wait_until

SERVERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "servers")
PASSWORD = "e2e-Secret-7"
SSH_TEST_PASSWORD = os.environ.get("NYX_SSH_TEST_PASSWORD", "nyx-Test-4gl")  # the fixture's test account
TIMEOUT = 30.0


def write_ini(path, values):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write("[General]\n")
        for key, value in values.items():
            out.write(f"{key}={value}\n")


def store_login(root, **values):
    """The login store (QSettings of the organisation and application, native format on Linux)."""
    write_ini(os.path.join(root.config_home, "KORVEL", "NYX - Korvel Desktop Client.conf"), values)


def store_local(root, **values):
    write_ini(os.path.join(root.settings_dir, "settings-local.ini"), values)


def startup_log(root):
    try:
        with open(os.path.join(root.data_dir, "startup.log"), encoding="utf-8") as log:
            return [line.split("] ", 1)[1].rstrip("\n") for line in log if "] " in line]
    except OSError:
        return []


def read_bytes(path):
    try:
        with open(path, "rb") as handle:
            return handle.read()
    except OSError:
        return b""


def json_lines(path):
    try:
        with open(path, encoding="utf-8") as handle:
            return [json.loads(line) for line in handle if line.strip()]
    except OSError:
        return []


class Server:
    """A stand-in server process, started with its "LISTENING ..." line read and stopped by its pid."""

    def __init__(self, command):
        self.process = subprocess.Popen([sys.executable] + command, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.ready = self.process.stdout.readline().split()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=5)
        self.process.stdout.close()
        self.process.stderr.close()


class LoginTest(unittest.TestCase):
    def setUp(self):
        self.root = NyxRoot()
        self.servers = []
        self.nyx = None

    def tearDown(self):
        if self.nyx:
            self.nyx.cleanup()
        for server in self.servers:
            server.stop()
        self.root.cleanup()

    def server(self, command):
        server = Server(command)
        self.servers.append(server)
        self.assertTrue(server.ready and server.ready[0] in ("LISTENING", "PORT"), "stand-in did not start")
        return server

    def start_and_log_in(self, args=(), password=PASSWORD, binary=None, private_network=False, env=None):
        self.nyx = NyxProcess(root=self.root, args=args, binary=binary, private_network=private_network, env=env)
        self.nyx.start()
        window = self.nyx.wait_for_window(MAIN_WINDOW_TITLE)
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, capture_output=True)
        # The tab bar has the focus first; then the user field, then the password field.
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Tab", "Tab"], check=True)
        subprocess.run(["xdotool", "type", "--delay", "20", password], check=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=True)
        return window

    def wait_for_log_line(self, line, timeout=TIMEOUT):
        if not wait_until(lambda: line in startup_log(self.root), timeout):
            self.fail("%r not in startup.log:\n%s" % (line, "\n".join(startup_log(self.root))))

    def assert_password_not_stored(self):
        """No file of the client (settings, logs, temporary files) holds the password."""
        for top in (self.root.home, self.root.local_app_data, self.root.tmpdir):
            for folder, _, files in os.walk(top):
                for name in files:
                    path = os.path.join(folder, name)
                    with open(path, "rb") as handle:
                        self.assertNotIn(PASSWORD.encode(), handle.read(), path)


class DirectConnectionTest(LoginTest):
    def test_credentials_reach_the_server_and_a_program_runs(self):
        host = "127.%d.%d.%d" % (random.randint(1, 254), random.randint(1, 254), random.randint(2, 254))
        out = os.path.join(self.root.path, "direct.jsonl")
        self.server([os.path.join(SERVERS, "direct_server.py"), "--host", host, "--out", out])
        store_login(self.root, server=host, user="anna", checked="proxy", application_nyx5="erp-main")
        self.start_and_log_in()

        self.assertTrue(wait_until(lambda: len(json_lines(out)) >= 4, TIMEOUT), json_lines(out))
        answers = json_lines(out)
        self.assertEqual([(a["question"], a["answer"]) for a in answers[:3]],
                         [("USER?", "anna"), ("PASSWORD?", PASSWORD), ("PROGRAMNAME?", "erp-main")])
        self.assertIn('<TRIGGERED ID="-123">', answers[3]["answer"])
        self.assertIn("nyx5", answers[3]["answer"])
        self.wait_for_log_line("LOGIN proxy session continuing after update check")
        lines = [l for l in startup_log(self.root) if l.startswith("LOGIN proxy")]
        self.assertEqual(lines[:2], ["LOGIN proxy start user=anna server=%s port=3490 app=erp-main" % host,
                                     "LOGIN proxy connected server=%s" % host])
        self.assert_password_not_stored()

    def test_unreachable_server_is_reported(self):
        host = "127.%d.%d.%d" % (random.randint(1, 254), random.randint(1, 254), random.randint(2, 254))
        store_login(self.root, server=host, user="anna", checked="proxy")
        self.start_and_log_in()
        self.wait_for_log_line("LOGIN proxy connect failed server=%s" % host)
        self.wait_for_log_line("LOGIN error=Could not connect to Host")
        self.assertTrue(self.nyx.running())


class WebSocketTest(LoginTest):
    def test_login_message_and_protocol_traffic(self):
        out = os.path.join(self.root.path, "gateway.jsonl")
        gateway = self.server([os.path.join(SERVERS, "ws_gateway.py"), "--out", out, "--accept"])
        port = gateway.ready[1]
        store_login(self.root, server="127.0.0.1", user="anna", checked="websocket", websocket_ssl="false")
        store_local(self.root, sshport=port)
        self.start_and_log_in()

        self.assertTrue(wait_until(lambda: len(json_lines(out)) >= 2, TIMEOUT), json_lines(out))
        messages = [m["message"] for m in json_lines(out)]
        self.assertEqual(json.loads(messages[0]), {"application": "nyx5", "password": PASSWORD, "username": "anna"})
        self.assertEqual(messages[0], '{"application":"nyx5","password":"%s","username":"anna"}' % PASSWORD)
        self.assertIn('<TRIGGERED ID="-123">', messages[1])
        self.assertIn("nyx5", messages[1])
        for line in ("LOGIN websocket start user=anna server=127.0.0.1 port=%s app=nyx5 ssl=0" % port,
                     "LOGIN websocket connected server=127.0.0.1 ssl=0",
                     "LOGIN websocket authenticated user=anna app=nyx5",
                     "LOGIN websocket session continuing after update check"):
            self.wait_for_log_line(line)

    def test_refused_login_is_reported(self):
        out = os.path.join(self.root.path, "gateway.jsonl")
        gateway = self.server([os.path.join(SERVERS, "ws_gateway.py"), "--out", out, "--reason", "Unknown user"])
        store_login(self.root, server="127.0.0.1", user="anna", checked="websocket", websocket_ssl="false")
        store_local(self.root, sshport=gateway.ready[1])
        self.start_and_log_in()
        self.wait_for_log_line("LOGIN websocket auth failed user=anna reason=Unknown user")


class SshTest(LoginTest):
    def test_login_confirms_host_key_and_runs_remote_program(self):
        sshd_dir = os.path.join(self.root.path, "sshd")
        sshd = self.server([os.path.join(SERVERS, "sshd", "sshd_fixture.py"), "--dir", sshd_dir])
        port = sshd.ready[-1]
        self.assertTrue(wait_until(lambda: b"Server listening" in read_bytes(os.path.join(sshd_dir, "sshd.log")), 10))
        out = os.path.join(sshd_dir, "remote", "e2e-out")
        command = "/usr/bin/python3 %s/remote_fgl_program.py --pid 601 --out %s" % (sshd_dir, out)
        store_login(self.root, server="127.0.0.1", user="nyxtest", checked="ssh", application_nyx5=command)
        store_local(self.root, sshport=port)
        # -squish keeps the main window open when the application starts (no tray here to hide it in).
        self.start_and_log_in(args=["-squish"], password=SSH_TEST_PASSWORD)

        question = self.nyx.wait_for_window("^Unknown server$", timeout=TIMEOUT)
        known_hosts = os.path.join(self.root.home, ".ssh", "known_hosts")
        self.assertFalse(os.path.exists(known_hosts))
        subprocess.run(["xdotool", "windowactivate", "--sync", question], check=False, capture_output=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+y"], check=True)

        self.wait_for_log_line("LOGIN ssh command executed cmd=" + command)
        self.assertTrue(wait_until(lambda: b"nyx5" in read_bytes(out), TIMEOUT))
        self.assertTrue(os.path.exists(known_hosts))
        order = [l.split(" server=")[0].split(" user=")[0].split(" cmd=")[0] for l in startup_log(self.root)
                 if l.startswith("LOGIN ssh")]
        # The help chat's status probe through the forward may come at any point; nothing serves it here.
        self.assertEqual([l for l in order if not l.startswith(("LOGIN ssh host key", "LOGIN ssh help chat"))],
                         ["LOGIN ssh start", "LOGIN ssh connected", "LOGIN ssh authenticated",
                          "LOGIN ssh ready to launch", "LOGIN ssh launch continuing after update check",
                          "LOGIN ssh environment set", "LOGIN ssh command executed"])


if __name__ == "__main__":
    unittest.main()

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
from screenshots import screenshot

SERVERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "servers")
PASSWORD = "e2e-Secret-7"
SSH_TEST_PASSWORD = os.environ.get("NYX_SSH_TEST_PASSWORD", "nyx-Test-4gl")  # the fixture's test account
TIMEOUT = 30.0
# The login buttons' kinds: the accent colour fills the icon square and draws the border, the kind's
# background colour of the theme fills the rest (an unfocused button).
CONFIRM_ACCENT = (0x7a, 0xa1, 0x86)
CANCEL_ACCENT = (0x98, 0x44, 0x23)
BUTTON_BACKGROUNDS = {  # theme: (confirm, cancel)
    0: ((0xec, 0xf0, 0xee), (0xef, 0xe7, 0xe4)),
    1: ((0x3b, 0x43, 0x3d), (0x3d, 0x36, 0x35)),
}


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


def store_theme(root, theme):
    """The theme of the appearance settings: 0 light, 1 dark."""
    os.makedirs(os.path.join(root.config_home, "Korvel AG"), exist_ok=True)
    with open(os.path.join(root.config_home, "Korvel AG", "Korvel Desktop Client.conf"), "w",
              encoding="utf-8") as out:
        out.write("[appearance]\ntheme=%d\n" % theme)


def near(pixel, colour, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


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

    def test_refused_password_is_reported_and_the_login_panel_comes_back(self):
        host = "127.%d.%d.%d" % (random.randint(1, 254), random.randint(1, 254), random.randint(2, 254))
        out = os.path.join(self.root.path, "direct.jsonl")
        self.server([os.path.join(SERVERS, "direct_server.py"), "--host", host, "--out", out, "--refuse"])
        store_login(self.root, server=host, user="anna", checked="proxy")
        window = self.start_and_log_in()

        self.wait_for_log_line("SESSION handshake failed title=Authentication failed text=Wrong Username or Password")
        self.wait_for_log_line("LOGIN error=Authentication failed: Wrong Username or Password")
        # The message is shown in a box of its own, and the login window is there to try again.
        self.assertTrue(wait_until(lambda: [w for w in self.nyx.find_windows(".*")
                                            if w != window and "Splash" not in self.nyx.window_title(w)
                                            and self.nyx.window_title(w)], TIMEOUT),
                        [self.nyx.window_title(w) for w in self.nyx.find_windows(".*")])
        self.assertIn(window, self.nyx.find_windows(MAIN_WINDOW_TITLE))
        self.assertIn("Protocol message (handshake): Authentication failed - Wrong Username or Password",
                      self.nyx.read_log())
        self.assertTrue(self.nyx.running())

    def test_unreachable_server_is_reported(self):
        host = "127.%d.%d.%d" % (random.randint(1, 254), random.randint(1, 254), random.randint(2, 254))
        store_login(self.root, server=host, user="anna", checked="proxy")
        self.start_and_log_in()
        self.wait_for_log_line("LOGIN proxy connect failed server=%s" % host)
        self.wait_for_log_line("LOGIN error=Could not connect to Host")
        self.assertTrue(self.nyx.running())


class LoginPanelTest(LoginTest):
    def test_connect_keys_log_in_from_the_start(self):
        """F12 and Return log in at once after the start, while the tab bar still has the focus."""
        for key in ("F12", "Return"):
            with self.subTest(key=key):
                root = NyxRoot()
                try:
                    store_login(root, server="127.0.0.1", user="anna", checked="proxy")
                    nyx = NyxProcess(root=root)
                    nyx.start()
                    try:
                        window = nyx.wait_for_window(MAIN_WINDOW_TITLE)
                        nyx.send_key(window, key)
                        attempt = "LOGIN attempt user=anna server=127.0.0.1 port=22 app=nyx5 method=proxy"
                        self.assertTrue(wait_until(lambda: attempt in startup_log(root), TIMEOUT),
                                        "\n".join(startup_log(root)))
                    finally:
                        nyx.stop()
                finally:
                    root.cleanup()

    def test_buttons_show_their_kind_colours(self):
        """O&K is a confirm button and &Cancel a cancel button: the accent square with the white glyph, the
        accent border and the kind's background, in the light and in the dark theme; O&K left of &Cancel."""
        for theme in (0, 1):
            with self.subTest(theme=theme):
                root = NyxRoot()
                try:
                    store_theme(root, theme)
                    nyx = NyxProcess(root=root)
                    nyx.start()
                    try:
                        window = nyx.wait_for_window(MAIN_WINDOW_TITLE)
                        time.sleep(0.5)  # the first paint
                        width, height, pixels = screenshot(window, os.path.join(root.path, "login-%d.png" % theme))
                        found = {name: [] for name in ("confirm", "cancel", "confirm bg", "cancel bg")}
                        confirm_bg, cancel_bg = BUTTON_BACKGROUNDS[theme]
                        for y in range(height):
                            for x in range(width):
                                pixel = tuple(pixels[3 * (width * y + x):3 * (width * y + x) + 3])
                                for name, colour in (("confirm", CONFIRM_ACCENT), ("cancel", CANCEL_ACCENT),
                                                     ("confirm bg", confirm_bg), ("cancel bg", cancel_bg)):
                                    if near(pixel, colour):
                                        found[name].append(x)
                        counts = {name: len(xs) for name, xs in found.items()}
                        # A 40 px square less its glyph, plus the border.
                        self.assertGreater(counts["confirm"], 600, counts)
                        self.assertGreater(counts["cancel"], 600, counts)
                        self.assertGreater(counts["confirm bg"], 600, counts)
                        self.assertGreater(counts["cancel bg"], 600, counts)
                        self.assertLess(max(found["confirm"]), min(found["cancel"]), counts)
                    finally:
                        nyx.stop()
                finally:
                    root.cleanup()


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

    def test_main_window_comes_back_when_the_program_ends(self):
        """Without -squish and without a tray: the launch minimises the login window (it stays reachable),
        the program's end maps it again, and a second login works."""
        sshd_dir = os.path.join(self.root.path, "sshd")
        sshd = self.server([os.path.join(SERVERS, "sshd", "sshd_fixture.py"), "--dir", sshd_dir])
        port = sshd.ready[-1]
        self.assertTrue(wait_until(lambda: b"Server listening" in read_bytes(os.path.join(sshd_dir, "sshd.log")), 10))
        out = os.path.join(sshd_dir, "remote", "e2e-out")
        command = "/usr/bin/python3 %s/remote_fgl_program.py --pid 601 --out %s --hold 5" % (sshd_dir, out)
        store_login(self.root, server="127.0.0.1", user="nyxtest", checked="ssh", application_nyx5=command)
        store_local(self.root, sshport=port)
        window = self.start_and_log_in(password=SSH_TEST_PASSWORD)
        question = self.nyx.wait_for_window("^Unknown server$", timeout=TIMEOUT)
        subprocess.run(["xdotool", "windowactivate", "--sync", question], check=False, capture_output=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+y"], check=True)
        executed = "LOGIN ssh command executed cmd=" + command

        for attempt in (1, 2):
            self.assertTrue(wait_until(lambda: startup_log(self.root).count(executed) >= attempt, TIMEOUT),
                            "\n".join(startup_log(self.root)))
            # Handed over to the program: no longer mapped, but iconified (reachable from the task bar), not
            # withdrawn as a hidden window is.
            self.assertTrue(wait_until(lambda: window not in self.nyx.find_windows(MAIN_WINDOW_TITLE), TIMEOUT))
            state = subprocess.run(["xprop", "-id", window, "WM_STATE"], capture_output=True, text=True).stdout
            self.assertIn("Iconic", state)
            # The program ends (PROGRAMSTOP): the login window is mapped again.
            self.assertTrue(wait_until(lambda: window in self.nyx.find_windows(MAIN_WINDOW_TITLE), TIMEOUT),
                            "the main window was not shown again after the program ended")
            self.assertTrue(self.nyx.running())
            if attempt == 1:
                # The second login from the window that came back (the password is still in its field).
                self.nyx.send_key(window, "Return")


if __name__ == "__main__":
    unittest.main()

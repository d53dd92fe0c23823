"""The maintenance VPN with the real NYX5 and a stand-in agent program that records what it is given.

Set-up: a program of the user's direct-connection login asks for it ("ui.nyx.action" NETBIRD_SETUP) and
the user answers the question; a program that reached the local listener on its own is refused.
Recovery: a failed login to a server in the VPN asks the agent for its status and tells the user what
the VPN needs (the client runs in a network of its own there, so that the servers are unreachable)."""

import json
import os
import random
import socket
import stat
import subprocess
import sys
import unittest
from unittest.mock import patch

import test_login
from fakefgl import FakeFgl, element, envelope, program_startup, reply_values
from nyxprocess import wait_until

SERVERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "servers")
PASSWORD = "e2e-Vpn-Pw-3"
SETUP_KEY = "k'ey-E2E-5ec7"
URL = "https://vpn.test"
QUESTION_TITLE = "^Maintenance VPN$"
TIMEOUT = 30.0


def netbird_setup(url, key):
    return element("FRONTCALL", {"MODULE": "INTERNAL", "NAME": "ui.nyx.action", "EXPECT": 1},
                   element("PARAMS", None, *[element("P", None, text=value) for value in ("NETBIRD_SETUP", url, key)]))


class Agent:
    """The "netbird" stand-in in a folder outside the client's own folders, put on the search path."""

    def __init__(self, root):
        self.folder = os.path.join(root.path, "agent")
        os.makedirs(self.folder)
        program = os.path.join(self.folder, "netbird")
        with open(program, "w", encoding="utf-8") as out:
            out.write("#!/bin/sh\nexec '%s' '%s' --dir '%s' \"$@\"\n"
                      % (sys.executable, os.path.join(SERVERS, "netbird_standin.py"), self.folder))
        os.chmod(program, stat.S_IRWXU)

    def set_status(self, text):
        with open(os.path.join(self.folder, "status"), "w", encoding="utf-8") as out:
            out.write(text)

    def calls(self):
        return self.read_lines("calls.jsonl")

    def seen(self):
        """Per call: its command line as the process table showed it, and NB_SETUP_KEY of its environment."""
        return self.read_lines("seen.jsonl")

    def read_lines(self, name):
        try:
            with open(os.path.join(self.folder, name), encoding="utf-8") as handle:
                return [json.loads(line) for line in handle if line.strip()]
        except OSError:
            return []


class VpnTest(test_login.LoginTest):
    def setUp(self):
        super().setUp()
        self.agent = Agent(self.root)
        # The client finds the agent on its search path.
        path = patch.dict(os.environ, {"PATH": self.agent.folder + os.pathsep + os.environ.get("PATH", "")})
        path.start()
        self.addCleanup(path.stop)


class VpnRecoveryTest(VpnTest):
    def failed_login_log(self, server):
        test_login.store_login(self.root, server=server, user="anna", checked="proxy")
        self.start_and_log_in(private_network=True)
        self.wait_for_log_line("LOGIN proxy connect failed server=%s" % server)
        self.assertTrue(wait_until(lambda: "LOGIN error=" in self.startup_text(), TIMEOUT), self.startup_text())
        return self.startup_text()

    def startup_text(self):
        return test_login.read_bytes(os.path.join(self.root.data_dir, "startup.log")).decode("utf-8", "replace")

    def test_server_in_the_vpn_with_agent_needing_login(self):
        self.agent.set_status("Daemon status: NeedsLogin\n")
        log = self.failed_login_log("100.64.3.7")
        self.assertIn("LOGIN netbird NeedsLogin -> manual reconnect", log)
        self.assertIn("LOGIN error=Could not connect to Host", log)
        self.assertIn("The maintenance VPN (NetBird) is not logged in. Please reconnect it, then try again.", log)
        self.assertEqual(self.agent.calls(), [["status"]])

    def test_server_outside_the_vpn_runs_no_agent(self):
        self.agent.set_status("Daemon version: 0.30.1\nManagement: Disconnected\n")
        log = self.failed_login_log("192.168.1.10")
        self.assertNotIn("netbird", log)
        self.assertNotIn("maintenance VPN", log)
        self.assertEqual(self.agent.calls(), [])


class VpnSetupTest(VpnTest):
    def setUp(self):
        super().setUp()
        self.agent.set_status("Daemon status: NeedsLogin\n")
        self.host = "127.%d.%d.%d" % (random.randint(1, 254), random.randint(1, 254), random.randint(2, 254))
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind((self.host, 3490))
        self.server.listen(1)
        self.server.settimeout(TIMEOUT)
        self.addCleanup(self.server.close)
        test_login.store_login(self.root, server=self.host, user="anna", checked="proxy", application_nyx5="erp")

    def log_in(self):
        """Logs in on the panel and takes the direct connection at the server's end."""
        self.start_and_log_in(password=PASSWORD)
        client, _ = self.server.accept()
        program = FakeFgl(client, TIMEOUT, "utf-8")
        self.addCleanup(program.close)
        self.assertEqual([program.ask(q) for q in ("USER?", "PASSWORD?", "PROGRAMNAME?")], ["anna", PASSWORD, "erp"])
        return program

    def ask_for_setup(self, program, envelope_id, *first):
        program.send_envelope(envelope(envelope_id, 4711, *first, netbird_setup(URL, SETUP_KEY)))

    def no_question(self):
        return not self.nyx.find_windows(QUESTION_TITLE)

    def test_confirmed_setup_registers_once_and_a_listener_program_is_refused(self):
        program = self.log_in()

        # A program at the local listener, not started by the login: refused without a question.
        with FakeFgl.connect(self.nyx.port) as stranger:
            stranger.send_envelope(envelope(9, 999, program_startup("stranger"), netbird_setup(URL, SETUP_KEY)))
            self.assertEqual(reply_values(stranger.read_reply(timeout=TIMEOUT)), ["error"])
        self.assertTrue(self.no_question())
        self.assertEqual(self.agent.calls(), [])

        self.ask_for_setup(program, 1, program_startup("vpnsetup"))
        question = self.nyx.wait_for_window(QUESTION_TITLE, timeout=TIMEOUT)
        subprocess.run(["xdotool", "windowactivate", "--sync", question], check=False, capture_output=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+y"], check=True)
        self.assertEqual(reply_values(program.read_reply(timeout=TIMEOUT)), ["started"])
        # The key travels in the agent's environment; its command line, which every local user can read
        # from the process table, holds none of it.
        self.assertEqual(self.agent.calls(), [["status"], ["up", "--management-url", URL]])
        seen = self.agent.seen()
        self.assertEqual([call["NB_SETUP_KEY"] for call in seen], [None, SETUP_KEY])
        for call in seen:
            self.assertFalse(any(SETUP_KEY in part for part in call["cmdline"]), call["cmdline"])

        # Launched once per run: the next request is skipped without a question.
        self.ask_for_setup(program, 1)
        self.assertEqual(reply_values(program.read_reply(timeout=TIMEOUT)), ["skipped"])
        self.assertTrue(self.no_question())
        self.assertEqual(self.agent.calls()[2:], [["status"]])

        self.nyx.stop()
        for top in (self.root.home, self.root.local_app_data, self.root.tmpdir):
            for folder, _, files in os.walk(top):
                for name in files:
                    with open(os.path.join(folder, name), "rb") as handle:
                        self.assertNotIn(SETUP_KEY.encode(), handle.read(), os.path.join(folder, name))
        self.assertNotIn(SETUP_KEY, self.nyx.stderr())

    def test_declined_question_skips(self):
        program = self.log_in()
        self.ask_for_setup(program, 1, program_startup("vpnsetup"))
        question = self.nyx.wait_for_window(QUESTION_TITLE, timeout=TIMEOUT)
        subprocess.run(["xdotool", "windowactivate", "--sync", question], check=False, capture_output=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+n"], check=True)
        self.assertEqual(reply_values(program.read_reply(timeout=TIMEOUT)), ["skipped"])
        self.assertEqual(self.agent.calls(), [["status"]])


if __name__ == "__main__":
    unittest.main()

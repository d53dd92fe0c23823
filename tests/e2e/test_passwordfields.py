"""A password field on the real NYX5 (the INPUT carries the display attribute "invisible"): the user types
the password and leaves the field with Tab, which sends AFTER FIELD with the values and BEFORE FIELD of the
next field as one batch of two elements. The program receives the password; no protocol trace (quoted by
an incident file), log, debug-window text or other file of the client holds it. Over a program at the
local listener and over the login's WebSocket gateway."""

import glob
import json
import os
import re
import subprocess
import time
import unittest

import test_login
from fakefgl import element, envelope, program_startup
from programcase import ProgramTestCase, open_window_with_form, read_screen_fixture, xdotool
from nyxprocess import wait_until
from test_login import SERVERS, TIMEOUT, json_lines, store_local, store_login

PASSWORD = "Tab-Kennwort-4711"
INVISIBLE = 0x20000
PROGRAM_ID = 1
PROGRAM_PID = 4390
AFTER_FIELD_ID = "21"
BEFORE_FIELD_ID = "22"
SETTLE_SECONDS = 0.3
SELF_TEST_KEYS = "ctrl+alt+shift+d"
MASK = "***"
MAIN_WINDOW_NAME = "NYX - Korvel Desktop Client"


def window_size(window):
    """(width, height) of the window; None when it is gone."""
    shown = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True, check=False)
    match = re.search(r"Geometry: (\d+)x(\d+)", shown.stdout)
    return (int(match.group(1)), int(match.group(2))) if match else None


def password_program(envelope_id, pid):
    """The program's first envelope: its window with the password form and an INPUT over both fields with
    the attribute "invisible", AFTER FIELD on the password and BEFORE FIELD on the next field."""
    command = element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": INVISIBLE, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                      element("EVENTS", None,
                              element("AFTER_FIELD_EVENT", {"ID": AFTER_FIELD_ID, "FIELD": "kennwort"}),
                              element("BEFORE_FIELD_EVENT", {"ID": BEFORE_FIELD_ID, "FIELD": "ort"})),
                      element("FIELDLIST", None, element("FIELD", {"NAME": "kennwort"}),
                              element("FIELD", {"NAME": "ort"})))
    return envelope(envelope_id, pid, program_startup("p_login.42r", envelope_id=envelope_id),
                    open_window_with_form("w_login", "f_password", read_screen_fixture("password_form.xml"), 2),
                    command, element("WAITFOREVENT"))


def type_password_and_tab(window):
    xdotool("windowactivate", "--sync", window)
    time.sleep(SETTLE_SECONDS)
    xdotool("type", "--delay", "50", PASSWORD)
    xdotool("key", "Tab")


def files_holding(top, text):
    """The files below top whose bytes hold the text."""
    found = []
    for folder, _, names in os.walk(top):
        for name in names:
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as handle:
                    if text.encode() in handle.read():
                        found.append(path)
            except OSError:
                pass
    return found


class SecretChecks:
    """What a user, the maker or support can read of the client, checked for the password."""

    def debug_window_text(self, nyx):
        """The debug window's text as the user copies it: a click into its view, Ctrl+A, Ctrl+C. The window
        has no title of its own; it is the one whose copied text holds the received envelopes."""
        candidates = [window for window in nyx.find_windows(".*") if nyx.window_title(window) == MAIN_WINDOW_NAME]
        for window in candidates:
            subprocess.run(["xclip", "-i", "-selection", "clipboard"], input="", text=True, timeout=10, check=True)
            size = window_size(window)
            if not size:
                continue
            width, height = size
            # Windows that come and go meanwhile (a toast) are passed over.
            if subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True,
                              check=False).returncode != 0:
                continue
            if subprocess.run(["xdotool", "mousemove", "--window", window, str(width // 2), str(height // 3),
                               "click", "1"], capture_output=True, check=False).returncode != 0:
                continue
            time.sleep(SETTLE_SECONDS)
            xdotool("key", "--clearmodifiers", "ctrl+a", "ctrl+c")
            time.sleep(SETTLE_SECONDS)
            copied = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True,
                                    timeout=10, check=False).stdout
            if "<< <ENVELOPE" in copied:
                return copied
        self.fail("no debug window among %r" % candidates)

    def self_test_incident(self, nyx, window):
        """The incident the self-test key files: it quotes the protocol trace."""
        folder = nyx.root.pending_incident_dir
        xdotool("windowactivate", "--sync", window)
        xdotool("key", "--clearmodifiers", SELF_TEST_KEYS)
        names = wait_until(lambda: glob.glob(os.path.join(folder, "selftest_*")), TIMEOUT)
        self.assertTrue(names, "no self-test incident filed")
        with open(names[0], encoding="utf-8") as handle:
            return handle.read()

    def assert_password_stays_masked(self, nyx, window):
        incident = self.self_test_incident(nyx, window)
        # The trace holds the batch's first element with the password masked, and its second element.
        self.assertIn('FN="kennwort"', incident)
        self.assertIn(MASK, incident)
        self.assertNotIn(PASSWORD, incident)
        debug_text = self.debug_window_text(nyx)
        self.assertIn(">> ", debug_text)
        self.assertIn(MASK, debug_text)
        self.assertNotIn(PASSWORD, debug_text)
        nyx.stop()
        self.assertNotIn(PASSWORD, nyx.read_log())
        for top in (nyx.root.home, nyx.root.local_app_data, nyx.root.tmpdir):
            self.assertEqual(files_holding(top, PASSWORD), [], top)


class ListenerPasswordTest(SecretChecks, ProgramTestCase):
    NYX_ENV = {"NYX_PROTOTRACE": "1"}

    def test_tab_out_of_a_password_field_leaves_the_password_only_on_the_wire(self):
        self.fgl.send_bytes(password_program(PROGRAM_ID, PROGRAM_PID).encode("utf-8") + b"\n")
        window = self.nyx.wait_for_window("^w_login$")
        type_password_and_tab(window)
        first, second = self.fgl.read_batch(timeout=TIMEOUT)
        self.assertEqual((first.get("ID"), first.get("CNT"), first.get("MAXCNT")), (AFTER_FIELD_ID, "1", "2"))
        self.assertEqual({sv.get("FN"): sv.text for sv in first.iter("SV")}, {"kennwort": PASSWORD, "ort": None})
        self.assertEqual((second.get("ID"), second.get("CNT")), (BEFORE_FIELD_ID, "2"))
        self.assert_password_stays_masked(self.nyx, window)


class WebSocketPasswordTest(SecretChecks, test_login.LoginTest):
    def test_tab_out_of_a_password_field_over_the_gateway(self):
        play = os.path.join(self.root.path, "play.json")
        with open(play, "w", encoding="utf-8") as out:
            json.dump([password_program(PROGRAM_ID, PROGRAM_PID)], out)
        out = os.path.join(self.root.path, "gateway.jsonl")
        gateway = self.server([os.path.join(SERVERS, "ws_gateway.py"), "--out", out, "--accept", "--play", play,
                               "--timeout", "120"])
        store_login(self.root, server="127.0.0.1", user="anna", checked="websocket", websocket_ssl="false")
        store_local(self.root, sshport=gateway.ready[1])
        self.start_and_log_in(args=["-D", "-squish"])

        window = self.nyx.wait_for_window("^w_login$", timeout=TIMEOUT)
        type_password_and_tab(window)
        self.assertTrue(wait_until(lambda: len(json_lines(out)) >= 2, TIMEOUT), json_lines(out))
        batch = json_lines(out)[1]["message"].split("\n")
        self.assertEqual(len(batch), 2, batch)
        self.assertIn('<SV FN="kennwort"', batch[0])
        self.assertIn(PASSWORD, batch[0])
        self.assertIn('ID="%s"' % BEFORE_FIELD_ID, batch[1])
        # The transport's line about what it sent is in the log, with the password masked.
        self.nyx.wait_for_log("WebSocketTransport: Sent -", timeout=TIMEOUT)
        self.assert_password_stays_masked(self.nyx, window)


if __name__ == "__main__":
    unittest.main()

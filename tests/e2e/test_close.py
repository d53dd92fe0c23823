"""Closing program windows of the real NYX5: a window the user closes is never simply gone under a running
statement. In a MENU with an exit option the option is chosen for the user, in an INPUT the program gets
INTERRUPT, an Escape pressed as the window appears is refused, and quitting the client tells every
connected program to stop, once. Replies are compared as parsed XML."""

import re
import signal
import subprocess
import time
import unittest

from fakefgl import FakeFgl, ProtocolError, element, envelope, program_startup
from nyxprocess import MAIN_WINDOW_TITLE, NyxProcess, wait_until
from programcase import WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, read_screen_fixture, xdotool

PROGRAM_ID = 1
PROGRAM_PID = 4500
SEARCH_ID = "21"
EXIT_OPTION_ID = "22"
# The window manager needs a moment after the activation before the keyboard reaches the window.
SETTLE_SECONDS = 0.3
# The client refuses a close by Escape this soon after the window appeared; waiting longer than this
# makes sure a key is decided by the program's state.
GRACE_SECONDS = 0.4
QUIET_SECONDS = 0.7
# Escape reaches the close protocol as the key itself or as the form's "cancel" action.
DENIED_LINE = re.compile(r"  -> DenyClose \(reason=[02] (\d+) ms after the form appeared, grace=400 ms\)")
DENIED_PREFIX = "  -> DenyClose (reason="


def window_command(name="w_kunden"):
    return open_window_with_form(name, "f_custinput", read_screen_fixture("custinput_form.xml"), 2)


def menu_command():
    return element("MENU", {"CONTEXT": 0, "TITLE": "Kunden", "STYLE": "ring"},
                   element("MENUCOMMAND", {"ID": SEARCH_ID, "TEXT": "Suchen", "DESCRIPTION": "Suchen"}),
                   element("MENUCOMMAND", {"ID": EXIT_OPTION_ID, "TEXT": "Abbrechen", "DESCRIPTION": "Abbrechen"}))


def input_command():
    return element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                   element("EVENTS", None),
                   element("FIELDLIST", None, element("FIELD", {"NAME": "custno"}),
                           element("FIELD", {"NAME": "custname"})))


class CloseTestCase(ProgramTestCase):
    def open_window(self, statement, name="w_kunden"):
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_kunden.42r", envelope_id=PROGRAM_ID),
                  window_command(name), statement, element("WAITFOREVENT"))
        window = self.nyx.wait_for_window(name, timeout=WINDOW_TIMEOUT)
        xdotool("windowactivate", "--sync", window)
        time.sleep(SETTLE_SECONDS)
        return window

    def assert_one_reply(self, expected_id):
        root = self.fgl.read_reply(timeout=10)
        self.assertEqual((root.tag, root.get("ID"), root.get("ENVELOPEID")),
                         ("TRIGGERED", expected_id, str(PROGRAM_ID)))
        self.fgl.expect_no_reply(wait=QUIET_SECONDS)


class CloseRequestTest(CloseTestCase):
    def test_closing_a_menu_window_chooses_its_exit_option(self):
        window = self.open_window(menu_command())
        self.nyx.close_window(window)
        self.assert_one_reply(EXIT_OPTION_ID)
        # The program decides what becomes of its window; until then it stays.
        self.assertTrue(self.nyx.find_windows("w_kunden"))
        self.nyx.wait_for_log("  -> ClickCancelButton (found in menu)")

    def test_closing_an_input_window_interrupts_the_input(self):
        window = self.open_window(input_command())
        self.nyx.close_window(window)
        self.assert_one_reply("INTERRUPT")
        self.assertTrue(self.nyx.find_windows("w_kunden"))

    def test_escape_as_the_window_appears_is_refused(self):
        window = self.open_window(input_command())
        time.sleep(GRACE_SECONDS)  # the first show is long past
        xdotool("windowminimize", "--sync", window)
        self.assertTrue(wait_until(lambda: "Iconic" in window_state(window), WINDOW_TIMEOUT), window_state(window))

        # The window comes back with an Escape right behind it. The client is held while both happen, so it
        # finds them together however slow the machine: the restore shows the form again and the key that
        # follows at once is one the user typed for what was there before.
        self.nyx.signal(signal.SIGSTOP)
        try:
            xdotool("windowactivate", window)
            self.assertTrue(wait_until(lambda: keyboard_window() == window, WINDOW_TIMEOUT),
                            "the keyboard is at %s, not at %s" % (keyboard_window(), window))
            xdotool("key", "Escape")
        finally:
            self.nyx.signal(signal.SIGCONT)
        self.nyx.wait_for_log(DENIED_PREFIX, timeout=10)
        self.fgl.expect_no_reply(wait=QUIET_SECONDS)
        self.assertTrue(self.nyx.find_windows("w_kunden"))

        # Past the grace, the same key is the user's close request of the INPUT.
        xdotool("windowactivate", "--sync", window)
        time.sleep(GRACE_SECONDS)
        xdotool("key", "Escape")
        self.assert_one_reply("INTERRUPT")
        self.assertEqual(len(DENIED_LINE.findall(self.nyx.read_log())), 1, self.nyx.read_log()[-3000:])


def window_state(window):
    return subprocess.run(["xprop", "-id", window, "WM_STATE"], capture_output=True, text=True,
                          check=False).stdout


def keyboard_window():
    return subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True,
                          check=False).stdout.strip()


class QuitTest(unittest.TestCase):
    def setUp(self):
        self.nyx = NyxProcess(args=["-D"])
        self.addCleanup(self.nyx.cleanup)
        self.nyx.start()

    def start_program(self, envelope_id, pid, window):
        fgl = FakeFgl.connect(self.nyx.port)
        self.addCleanup(fgl.close)
        fgl.send_bytes(envelope(envelope_id, pid, program_startup("p_%s.42r" % window, envelope_id=envelope_id),
                                window_command(window), input_command(),
                                element("WAITFOREVENT")).encode("utf-8") + b"\n")
        self.nyx.wait_for_window(window, timeout=WINDOW_TIMEOUT)
        return fgl

    def test_quit_tells_every_connected_program_to_stop_once(self):
        programs = {1: self.start_program(1, 4601, "w_auftrag"), 2: self.start_program(2, 4602, "w_lager")}
        main = self.nyx.wait_for_window(MAIN_WINDOW_TITLE)
        self.nyx.close_window(main)
        # Program windows are open: the client asks first (a box with the client's title).
        question = wait_until(lambda: [w for w in self.nyx.find_windows(MAIN_WINDOW_TITLE) if w != main],
                              WINDOW_TIMEOUT)
        self.assertTrue(question, "the quit question did not appear")
        self.nyx.send_key(question[0], "F12")
        self.assertEqual(self.nyx.wait(timeout=15), 0)

        for envelope_id, fgl in programs.items():
            replies = []
            with self.assertRaises(ProtocolError):  # the client closed the connection
                while True:
                    replies.append(fgl.read_reply(timeout=10))
            self.assertEqual([(r.tag, dict(r.attrib)) for r in replies],
                             [("TRIGGERED", {"ID": "-999", "ENVELOPEID": str(envelope_id)})])


if __name__ == "__main__":
    unittest.main()

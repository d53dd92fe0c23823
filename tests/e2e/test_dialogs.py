"""Questions, prompts and errors on the real NYX5: a program asks WINQUESTION and PROMPT over its customer
window and the user answers with the keyboard; ERROR lands on the window's status bar, or in a toast while
no window of the program is shown. Replies are compared as parsed XML."""

import time
import unittest

from fakefgl import element, program_startup
from nyxprocess import wait_until
from programcase import WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, read_screen_fixture, xdotool

PROGRAM_ID = 1
PROGRAM_PID = 4600
# Windows of their own that the client gives no title of their own carry the application's.
UNTITLED = "NYX - Korvel Desktop Client"
# The window manager needs a moment after the activation before the keyboard reaches the window.
SETTLE_SECONDS = 0.3


def question():
    return element("WINQUESTION", {"TITLE": "Frage", "TEXT": "Speichern?", "ICON": "question", "POS": "yes,no",
                                   "DEFAULT": "no"})


def prompt(char_mode=0):
    return element("PROMPT", {"TEXT": "Nr:", "CHARMODE": char_mode, "FIELDATTRIBUTE": 0})


class DialogTestCase(ProgramTestCase):
    def open_window(self):
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_cust.42r", envelope_id=PROGRAM_ID),
                  open_window_with_form("w_cust", "f_custinput", read_screen_fixture("custinput_form.xml"), 2),
                  element("WAITFOREVENT"))
        self.nyx.wait_for_window("^w_cust$")

    def new_window(self, *commands):
        """Sends the commands and returns the one untitled window they open."""
        before = set(self.untitled_windows())
        self.send(PROGRAM_ID, PROGRAM_PID, *commands)
        found = wait_until(lambda: set(self.untitled_windows()) - before, WINDOW_TIMEOUT)
        self.assertTrue(found, "no new window")
        (window,) = found
        xdotool("windowactivate", "--sync", window)
        time.sleep(SETTLE_SECONDS)
        return window

    def untitled_windows(self):
        # xdotool's name search misses some of these windows; their names are read one by one.
        return [window for window in self.nyx.find_windows(".*") if self.nyx.window_title(window) == UNTITLED]

    def read_raw_line(self):
        return self.fgl.read_line(timeout=10).strip()


class QuestionTest(DialogTestCase):
    def test_no_is_the_default_and_yes_answers_yes(self):
        self.open_window()
        self.new_window(question())
        xdotool("key", "--clearmodifiers", "Return")
        self.assertEqual(self.read_raw_line(), '<TRIGGERED ID="NO" ENVELOPEID="%d"/>' % PROGRAM_ID)

        self.new_window(question())
        xdotool("key", "--clearmodifiers", "y")
        self.assertEqual(self.read_raw_line(), '<TRIGGERED ID="YES" ENVELOPEID="%d"/>' % PROGRAM_ID)
        self.fgl.expect_no_reply(wait=0.5)


class PromptTest(DialogTestCase):
    def test_return_accepts_the_typed_value(self):
        self.open_window()
        self.new_window(prompt())
        xdotool("type", "--delay", "50", "7")
        xdotool("key", "--clearmodifiers", "Return")
        root, values = self.read_triggered()
        self.assertEqual(root.get("ID"), "ACCEPT")
        self.assertEqual([sv.text for sv in root.iter("SV")], ["7"])
        self.fgl.expect_no_reply(wait=0.5)

    def test_escape_interrupts(self):
        self.open_window()
        self.new_window(prompt())
        xdotool("type", "--delay", "50", "7")
        xdotool("key", "--clearmodifiers", "Escape")
        root, _ = self.read_triggered()
        self.assertEqual(root.get("ID"), "INTERRUPT")
        self.assertEqual(list(root.iter("SV")), [])
        self.fgl.expect_no_reply(wait=0.5)

    def test_in_char_mode_the_first_key_answers(self):
        self.open_window()
        window = self.new_window(prompt(char_mode=1))
        xdotool("type", "--delay", "50", "j")
        root, _ = self.read_triggered()
        self.assertEqual((root.get("ID"), [sv.text for sv in root.iter("SV")]), ("ACCEPT", ["j"]))
        self.assertTrue(wait_until(lambda: window not in self.untitled_windows(), WINDOW_TIMEOUT))
        self.fgl.expect_no_reply(wait=0.5)


class ErrorTest(DialogTestCase):
    def test_error_goes_to_a_toast_while_no_window_is_shown_and_then_to_the_status_bar(self):
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_cust.42r", envelope_id=PROGRAM_ID),
                  element("ERROR", {"TEXT": "Kein <Kunde>"}))
        # The toast of type 2 (warning) for 5000 ms; the text is escaped for its rich-text label.
        self.nyx.wait_for_log("toast 2 5000 \"Kein &lt;Kunde&gt;\"")
        self.assertNotIn("StatusBar::displayError", self.nyx.read_log())

        self.open_window()
        self.send(PROGRAM_ID, PROGRAM_PID, element("ERROR", {"TEXT": "Kein Kunde"}))
        self.nyx.wait_for_log("StatusBar::displayError(QString text)")
        self.assertEqual(self.nyx.wait_for_log("toast 2 5000").count("toast 2 5000"), 1)


if __name__ == "__main__":
    unittest.main()

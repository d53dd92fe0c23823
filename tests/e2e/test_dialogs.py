"""Questions, prompts and errors on the real NYX5: a program asks WINQUESTION and PROMPT over its customer
window and the user answers with the keyboard; ERROR lands on the window's status bar, or in a toast while
no window of the program is shown. Replies are compared as parsed XML."""

import os
import time
import unittest

from fakefgl import element, program_startup
from nyxprocess import wait_until
from programcase import WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, read_screen_fixture, xdotool
from screenshots import screenshot
from screentext import screen_text, window_size

PROGRAM_ID = 1
PROGRAM_PID = 4600
# Windows of their own that the client gives no title of their own carry the application's.
UNTITLED = "NYX - Korvel Desktop Client"
# The window manager needs a moment after the activation before the keyboard reaches the window.
SETTLE_SECONDS = 0.3
# The foot of a form window that holds its status bar.
STATUS_BAR_HEIGHT = 30
ERROR_HIGHLIGHT = (0xfd, 0xb8, 0x13)


def near(colour, expected, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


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
        window = self.nyx.wait_for_window("^w_cust$")

        def status_bar():
            # The foot of the window as it is now (the form may still be fitting its size).
            width, height = window_size(window)
            return (0, height - STATUS_BAR_HEIGHT, width, STATUS_BAR_HEIGHT)

        def status_text():
            # Letters only: OCR sometimes joins words.
            return "".join(c for c in screen_text(window, status_bar()).lower() if c.isalnum())

        self.assertNotIn("keinkunde", status_text())
        self.send(PROGRAM_ID, PROGRAM_PID, element("ERROR", {"TEXT": "Kein Kunde"}))
        # The user reads the text at the foot of the window (for five seconds), on the error highlight while
        # it blinks.
        seen = {"text": False, "highlight": False}

        def text_and_highlight_seen():
            seen["text"] = seen["text"] or "keinkunde" in status_text()
            seen["highlight"] = seen["highlight"] or self.highlight_pixels(window, status_bar()) > 100
            return seen["text"] and seen["highlight"]

        self.assertTrue(wait_until(text_and_highlight_seen, WINDOW_TIMEOUT, interval=0.0), seen)
        self.assertEqual(self.nyx.wait_for_log("toast 2 5000").count("toast 2 5000"), 1)

    def highlight_pixels(self, window, region):
        """How many pixels of the region show the error highlight colour."""
        shot_width, _, pixels = screenshot(window, os.path.join(self.nyx.root.path, "status.png"))
        x0, y0, region_width, region_height = region
        count = 0
        for y in range(y0, y0 + region_height):
            row = pixels[3 * (shot_width * y + x0):3 * (shot_width * y + x0 + region_width)]
            count += sum(1 for i in range(0, len(row) - 2, 3) if near(tuple(row[i:i + 3]), ERROR_HIGHLIGHT))
        return count


if __name__ == "__main__":
    unittest.main()

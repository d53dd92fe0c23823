"""INPUT on the real NYX5: a program opens its customer window, runs an INPUT over both fields with an
AFTER FIELD block, an ON ACTION and an ON KEY, and waits; the user types and presses keys. The replies are
compared as parsed XML."""

import subprocess
import time
import unittest

from fakefgl import FakeFgl, element, program_startup
from nyxprocess import NyxProcess
from programcase import ProgramTestCase, open_window_with_form, read_screen_fixture, xdotool

PROGRAM_ID = 1
PROGRAM_PID = 4300
AFTER_FIELD_ID = "11"
ZOOM_ID = "12"
F5_ID = "13"
F5_KEY_CODE = 3004
# The window manager needs a moment after the activation before the keyboard reaches the field.
SETTLE_SECONDS = 0.3


def setUpModule():
    # A keyboard layout with the umlauts on keys of their own: typing them then needs no remapped key,
    # which the client might read after the mapping is already undone.
    subprocess.run(["setxkbmap", "de"], check=True)


def input_command(fields=("custno", "custname")):
    return element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                   element("EVENTS", None,
                           element("AFTER_FIELD_EVENT", {"ID": AFTER_FIELD_ID, "FIELD": "custno"}),
                           element("ON_ACTION_EVENT", {"ID": ZOOM_ID, "ACTION": "zoom"}),
                           element("ONKEY_EVENT", {"ID": F5_ID, "KEY": F5_KEY_CODE})),
                   element("FIELDLIST", None, *[element("FIELD", {"NAME": name}) for name in fields]))


def open_customer_window():
    return open_window_with_form("w_cust", "f_custinput", read_screen_fixture("custinput_form.xml"), 2)


class InputTestCase(ProgramTestCase):
    def start_input(self, env=None, fields=("custno", "custname")):
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_cust.42r", env, envelope_id=PROGRAM_ID),
                  open_customer_window(), input_command(fields), element("WAITFOREVENT"))
        self.window = self.nyx.wait_for_window("^w_cust$")
        xdotool("windowactivate", "--sync", self.window)
        time.sleep(SETTLE_SECONDS)

    def wait_again(self):
        self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT"))

    def assert_reply(self, key, expected_id, expected_values):
        xdotool("key", "--clearmodifiers", key)
        root, values = self.read_triggered()
        self.assertEqual((root.get("ID"), root.get("ENVELOPEID")), (expected_id, str(PROGRAM_ID)), key)
        self.assertEqual(values, expected_values, key)
        return root


class InputTest(InputTestCase):
    def test_leaving_the_first_field_reports_after_field_with_both_values(self):
        self.start_input()
        xdotool("type", "--delay", "50", "42")
        xdotool("key", "Tab")
        root, values = self.read_triggered()
        self.assertLessEqual({("ID", AFTER_FIELD_ID), ("ENVELOPEID", str(PROGRAM_ID)), ("BUFFERTOUCHED", "1"),
                              ("INFIELD", "custname")}, set(root.attrib.items()))
        self.assertEqual(values, {"custno": "42", "custname": ""})
        self.fgl.expect_no_reply(wait=0.5)

    def test_key_event_and_accept_give_their_replies_with_both_values(self):
        self.start_input()
        xdotool("type", "--delay", "50", "42")
        both = {"custno": "42", "custname": ""}
        # The program answers each event with a new wait; the client sends nothing in between.
        self.assert_reply("F5", F5_ID, both)
        self.fgl.expect_no_reply(wait=0.5)
        self.wait_again()
        # Accepting leaves the field: its AFTER FIELD goes first, the accept with the next wait.
        self.assert_reply("F12", AFTER_FIELD_ID, both)
        self.fgl.expect_no_reply(wait=0.5)
        self.wait_again()
        root, values = self.read_triggered()
        self.assertEqual((root.get("ID"), root.get("ENVELOPEID")), ("ACCEPT", str(PROGRAM_ID)))
        self.assertEqual(values, both)
        self.fgl.expect_no_reply(wait=0.5)

    # Escape asks the form's close protocol, which answers an INPUT with INTERRUPT.
    def test_escape_interrupts_with_both_values(self):
        self.start_input()
        xdotool("type", "--delay", "50", "42")
        self.assert_reply("Escape", "INTERRUPT", {"custno": "42", "custname": ""})
        self.fgl.expect_no_reply(wait=0.5)

    def assert_typed_text_arrives(self, locale, encoding):
        self.fgl.encoding = encoding
        # The cursor starts in the first field of the list.
        self.start_input({"DB_LOCALE": locale}, fields=("custname", "custno"))
        xdotool("type", "--delay", "50", "Müller")
        self.assert_reply("F12", "ACCEPT", {"custname": "Müller", "custno": ""})

    def test_non_ascii_text_arrives_in_utf8(self):
        self.assert_typed_text_arrives("de_DE.utf8", "utf-8")

    def test_non_ascii_text_arrives_in_latin1_when_the_program_says_so(self):
        self.assert_typed_text_arrives("de_DE.8859-1", "latin-1")


class NextFieldTest(InputTestCase):
    BEFORE_NAME_ID = "14"

    def test_program_moves_the_cursor_and_the_field_entered_runs_its_before_field(self):
        command = element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                          element("EVENTS", None,
                                  element("BEFORE_FIELD_EVENT", {"ID": self.BEFORE_NAME_ID, "FIELD": "custname"})),
                          element("FIELDLIST", None, *[element("FIELD", {"NAME": name})
                                                       for name in ("custno", "custname")]))
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_cust.42r", envelope_id=PROGRAM_ID),
                  open_customer_window(), command, element("NEXTFIELD", {"FIELD": "custname"}),
                  element("WAITFOREVENT"))
        root, _ = self.read_triggered()
        self.assertEqual((root.get("ID"), root.get("INFIELD")), (self.BEFORE_NAME_ID, "custname"))
        self.fgl.expect_no_reply(wait=0.5)
        self.window = self.nyx.wait_for_window("^w_cust$")
        self.wait_again()
        xdotool("windowactivate", "--sync", self.window)
        time.sleep(SETTLE_SECONDS)
        # What the user types goes where the program put the cursor.
        xdotool("type", "--delay", "50", "Bob")
        self.assert_reply("F12", "ACCEPT", {"custno": "", "custname": "Bob"})
        self.fgl.expect_no_reply(wait=0.5)


class WaitingForServerTest(InputTestCase):
    """The status text itself is checked in-process (the status bar cannot be read from outside); here the
    protocol trace shows that the reply starts the timer and the next envelope stops it."""

    STOP_LINE = "GUI: stopProtocolTimer entered"

    def setUp(self):
        self.nyx = NyxProcess(args=["-D"], env={"NYX_PROTOTRACE": "1"})
        self.addCleanup(self.nyx.cleanup)
        self.nyx.start()
        self.fgl = FakeFgl.connect(self.nyx.port)
        self.addCleanup(self.fgl.close)

    def test_next_envelope_after_a_reply_stops_the_waiting_timer(self):
        self.start_input()
        xdotool("key", "--clearmodifiers", "F5")
        root, _ = self.read_triggered()
        self.assertEqual(root.get("ID"), F5_ID)
        stops = self.nyx.read_log().count(self.STOP_LINE)
        self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT"))
        self.nyx.wait_for_log(self.STOP_LINE, count=stops + 1)


if __name__ == "__main__":
    unittest.main()

"""Form actions on the real NYX5: the program hands its action-defaults document (accelerators for its
ON ACTION commands), opens its customer window and runs an INPUT; the user presses the accelerator keys.
The replies are compared as parsed XML."""

import time
import unittest

from fakefgl import base64_text, element, program_startup
from programcase import ProgramTestCase, read_screen_fixture, open_window_with_form, xdotool

PROGRAM_ID = 3
PROGRAM_PID = 4500
DRUCK_ID = "21"
ZOOM_ID = "22"
SETTLE_SECONDS = 0.3
# The function trace's line of each wait for input (the form is armed within the same call).
WAIT_LINE = "ScreenHandler::waitForEvent()"

# "druck" and "zoom" both want F6; the later definition keeps the key while both are enabled.
ACTION_DEFAULTS = (
    '<ActionDefaultList>'
    '<ActionDefault name="druck" text="Drucken" acceleratorName="F6" acceleratorName2="Ctrl+P"/>'
    '<ActionDefault name="zoom" text="Zoom" acceleratorName="F6"/>'
    '</ActionDefaultList>')


def transferred(name, text):
    return element("FILE", {"NAME": name}, text=base64_text(text))


def input_command(actions):
    events = [element("ON_ACTION_EVENT", {"ID": event_id, "ACTION": name}) for name, event_id in actions]
    return element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                   element("EVENTS", None, *events),
                   element("FIELDLIST", None, element("FIELD", {"NAME": "custno"}),
                           element("FIELD", {"NAME": "custname"})))


class ActionsTest(ProgramTestCase):
    # With a trace switch on, the log is written line by line, so a wait can be seen as it happens.
    NYX_ENV = {"NYX_PROTOTRACE": "1"}

    def send_and_wait_for_input(self, *commands):
        waits = self.nyx.read_log().count(WAIT_LINE)
        self.send(PROGRAM_ID, PROGRAM_PID, *commands, element("WAITFOREVENT"))
        self.nyx.wait_for_log(WAIT_LINE, count=waits + 1)

    def start_input(self, actions):
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_actions.42r", envelope_id=PROGRAM_ID),
                  transferred("p_actions.4ad", ACTION_DEFAULTS),
                  open_window_with_form("w_cust", "f_custinput", read_screen_fixture("custinput_form.xml"), 2),
                  input_command(actions), element("WAITFOREVENT"))
        window = self.nyx.wait_for_window("^w_cust$")
        xdotool("windowactivate", "--sync", window)
        time.sleep(SETTLE_SECONDS)

    def press(self, key):
        xdotool("key", "--clearmodifiers", key)
        root, _ = self.read_triggered()
        self.assertEqual(root.get("ENVELOPEID"), str(PROGRAM_ID))
        return root.get("ID")

    def test_accelerators_fire_the_programs_actions_and_the_later_one_keeps_a_shared_key(self):
        self.start_input([("druck", DRUCK_ID), ("zoom", ZOOM_ID)])
        self.assertEqual(self.press("F6"), ZOOM_ID)
        self.send_and_wait_for_input()
        self.assertEqual(self.press("ctrl+p"), DRUCK_ID)
        self.fgl.expect_no_reply(wait=0.5)

    def test_a_shared_key_comes_back_when_the_later_action_is_no_longer_enabled(self):
        self.start_input([("druck", DRUCK_ID), ("zoom", ZOOM_ID)])
        self.assertEqual(self.press("F6"), ZOOM_ID)
        # The program ends that INPUT; its next one registers only "druck": F6 is its key again.
        self.send_and_wait_for_input(element("FREE", {"TYPE": "INPUT", "CONTEXT": 0}),
                                     input_command([("druck", DRUCK_ID)]))
        self.assertEqual(self.press("F6"), DRUCK_ID)
        self.fgl.expect_no_reply(wait=0.5)

if __name__ == "__main__":
    unittest.main()

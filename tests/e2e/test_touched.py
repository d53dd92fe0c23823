"""Touched flags on the real NYX5: the program reads T of each SV to learn which fields the user changed.
Defaults and values the program put in are no change; typing, a list pick and a check-box click are; FREE
and a new statement start from nothing changed. Replies are compared as parsed XML."""

import subprocess
import time
import unittest
import xml.etree.ElementTree as ElementTree

from fakefgl import element, program_startup
from programcase import ProgramTestCase, open_window_with_form, read_screen_fixture, xdotool
from test_input import AFTER_FIELD_ID, F5_ID, F5_KEY_CODE, SETTLE_SECONDS

PROGRAM_ID = 1
PROGRAM_PID = 4340


def setUpModule():
    subprocess.run(["setxkbmap", "us"], check=True)


def form_with_defaults():
    """The customer form of two fields, each with a default value."""
    form = read_screen_fixture("custinput_form.xml")
    form = form.replace('fieldId="0"', 'fieldId="0" defaultValue="4711"')
    return form.replace('fieldId="1"', 'fieldId="1" defaultValue="Meier"')


def field_list(fields):
    return element("FIELDLIST", None, *[element("FIELD", {"NAME": name}) for name in fields])


def input_command(fields=("custno", "custname"), without_defaults=0):
    return element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": without_defaults, "WRAP": 0},
                   element("EVENTS", None,
                           element("AFTER_FIELD_EVENT", {"ID": AFTER_FIELD_ID, "FIELD": "custno"}),
                           element("ONKEY_EVENT", {"ID": F5_ID, "KEY": F5_KEY_CODE})),
                   field_list(fields))


class TouchedTestCase(ProgramTestCase):
    def start(self, form_name, form_text, statement):
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_touch.42r", envelope_id=PROGRAM_ID),
                  open_window_with_form("w_touch", form_name, form_text, 2), statement, element("WAITFOREVENT"))
        window = self.nyx.wait_for_window("^w_touch$")
        xdotool("windowactivate", "--sync", window)
        time.sleep(SETTLE_SECONDS)

    def wait_again(self, *commands):
        self.send(PROGRAM_ID, PROGRAM_PID, *commands, element("WAITFOREVENT"))

    def reply(self, key=None):
        """Presses the key (none: the reply already due); the reply's id, BUFFERTOUCHED, and per field
        (value, T)."""
        if key:
            xdotool("key", "--clearmodifiers", key)
        root = ElementTree.fromstring(self.fgl.read_line(timeout=10.0))
        self.assertEqual((root.tag, root.get("ENVELOPEID")), ("TRIGGERED", str(PROGRAM_ID)))
        fields = {sv.get("FN"): (sv.text or "", sv.get("T")) for sv in root.iter("SV")}
        return root.get("ID"), root.get("BUFFERTOUCHED"), fields


class InputTouchedTest(TouchedTestCase):
    def test_defaults_are_untouched_and_only_the_typed_field_is_touched_until_free(self):
        self.start("f_custinput", form_with_defaults(), input_command())
        # F12 at once: the defaults are in, nobody typed. Accepting leaves the field first (its AFTER
        # FIELD), ACCEPT follows at the next wait.
        defaults = {"custno": ("4711", "0"), "custname": ("Meier", "0")}
        self.assertEqual(self.reply("F12"), (AFTER_FIELD_ID, "0", defaults))
        self.wait_again()
        self.assertEqual(self.reply(), ("ACCEPT", "0", defaults))
        self.fgl.expect_no_reply(wait=0.3)

        # The next INPUT, without defaults, over the values left in the fields.
        self.wait_again(element("FREE", {"TYPE": "INPUT", "CONTEXT": 0}), input_command(without_defaults=1))
        time.sleep(SETTLE_SECONDS)
        xdotool("key", "--clearmodifiers", "ctrl+a")
        xdotool("type", "--delay", "50", "42")
        typed = {"custno": ("42", "1"), "custname": ("Meier", "0")}
        self.assertEqual(self.reply("F5"), (F5_ID, "1", typed))
        self.wait_again()
        # Leaving the field: its AFTER FIELD; then ACCEPT from the second field, the flags unchanged.
        self.assertEqual(self.reply("Tab"), (AFTER_FIELD_ID, "1", typed))
        self.wait_again()
        self.assertEqual(self.reply("F12")[0::2], ("ACCEPT", typed))
        self.fgl.expect_no_reply(wait=0.3)

        # After FREE a new INPUT starts with nothing touched again.
        self.wait_again(element("FREE", {"TYPE": "INPUT", "CONTEXT": 0}), input_command(without_defaults=1))
        time.sleep(SETTLE_SECONDS)
        self.assertEqual(self.reply("F12"),
                         (AFTER_FIELD_ID, "0", {"custno": ("42", "0"), "custname": ("Meier", "0")}))

    def test_a_list_pick_and_a_check_box_click_are_touched(self):
        self.start("f_kinds", read_screen_fixture("fieldkinds_form.xml"),
                   element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                           field_list(("country", "active", "custno"))))
        # The cursor starts in the list: its first letter picks an entry; Space clicks the check box.
        xdotool("type", "--delay", "50", "s")
        xdotool("key", "--clearmodifiers", "Tab")
        xdotool("key", "--clearmodifiers", "space")
        _, _, fields = self.reply("F12")
        self.assertEqual(fields, {"country": ("CH", "1"), "active": ("Y", "1"), "custno": ("", "0")})


class ConstructTouchedTest(TouchedTestCase):
    def test_only_the_field_given_a_criterion_is_touched(self):
        self.start("f_custinput", read_screen_fixture("custinput_form.xml"),
                   element("CONSTRUCT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WRAP": 0}, field_list(("custno", "custname"))))
        self.assertEqual(self.reply("F12")[2], {"custno": ("", "0"), "custname": ("", "0")})
        self.wait_again(element("FREE", {"TYPE": "CONSTRUCT", "CONTEXT": 0}),
                        element("CONSTRUCT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WRAP": 0},
                                field_list(("custno", "custname"))))
        time.sleep(SETTLE_SECONDS)
        xdotool("type", "--delay", "50", ">40")
        self.assertEqual(self.reply("F12")[2], {"custno": (">40", "1"), "custname": ("", "0")})


if __name__ == "__main__":
    unittest.main()

"""CONSTRUCT on the real NYX5: the program opens its customer window and lets the user enter query
criteria; the accept key sends them back as typed, whatever the field's type, each under its field name."""

import subprocess
import time

from fakefgl import element, program_startup
from programcase import ProgramTestCase, open_window_with_form, read_screen_fixture, xdotool

PROGRAM_ID = 1
PROGRAM_PID = 4310
# The window manager needs a moment after the activation before the keyboard reaches the field.
SETTLE_SECONDS = 0.3


def setUpModule():
    # A keyboard layout with the umlauts on keys of their own: typing them then needs no remapped key,
    # which the client might read after the mapping is already undone.
    subprocess.run(["setxkbmap", "de"], check=True)


def construct_command(fields):
    return element("CONSTRUCT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WRAP": 0},
                   element("FIELDLIST", None, *[element("FIELD", {"NAME": name}) for name in fields]))


class ConstructTest(ProgramTestCase):
    def start_construct(self, fields, env=None):
        form = read_screen_fixture("custinput_form.xml")
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_custq.42r", env, envelope_id=PROGRAM_ID),
                  open_window_with_form("w_custq", "f_custinput", form, 2), construct_command(fields),
                  element("WAITFOREVENT"))
        window = self.nyx.wait_for_window("^w_custq$")
        xdotool("windowactivate", "--sync", window)
        time.sleep(SETTLE_SECONDS)

    def accept_criteria(self, typed):
        xdotool("type", "--delay", "50", typed)
        xdotool("key", "--clearmodifiers", "F12")
        root, values = self.read_triggered()
        self.assertEqual((root.get("ID"), root.get("ENVELOPEID")), ("ACCEPT", str(PROGRAM_ID)))
        return values

    def test_criteria_in_a_number_field_are_sent_as_typed(self):
        # The cursor starts in the first field of the list; an INTEGER field takes any criteria text.
        self.start_construct(("custno", "custname"))
        self.assertEqual(self.accept_criteria(">40"), {"custno": ">40", "custname": ""})
        self.fgl.expect_no_reply(wait=0.5)

    def test_criteria_with_wildcards_and_umlauts_arrive_in_the_program_code_set(self):
        self.fgl.encoding = "latin-1"
        self.start_construct(("custname", "custno"), env={"DB_LOCALE": "de_DE.8859-1"})
        self.assertEqual(self.accept_criteria("Mü*"), {"custname": "Mü*", "custno": ""})

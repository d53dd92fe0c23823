"""INPUT on the real NYX5: a program opens its customer window, runs an INPUT over both fields with an
AFTER FIELD block and key and action events, and waits; the user types into the first field. The replies
are compared as parsed XML."""

import os
import subprocess
import time
import unittest
import xml.etree.ElementTree as ET

from fakefgl import FakeFgl, base64_text, element, envelope, program_startup
from nyxprocess import NyxProcess

FIXTURES_DIR = os.path.join(os.environ.get("NYX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")),
                            "tests", "fixtures", "screen")
WINDOW_TIMEOUT = 15.0
REPLY_TIMEOUT = 10.0
PROGRAM_ID = 1
PROGRAM_PID = 4300


def read_fixture(name):
    with open(os.path.join(FIXTURES_DIR, name), encoding="utf-8") as handle:
        return handle.read()


def input_command():
    return element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                   element("EVENTS", None,
                           element("AFTER_FIELD_EVENT", {"ID": 11, "FIELD": "cust_no"}),
                           element("ONKEY_EVENT", {"ID": 12, "KEY": 3005}),
                           element("ON_ACTION_EVENT", {"ID": 13, "ACTION": "zoom"})),
                   element("FIELDLIST", None,
                           element("FIELD", {"NAME": "cust_no"}),
                           element("FIELD", {"NAME": "cust_name"})))


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


class InputTest(unittest.TestCase):
    def setUp(self):
        self.nyx = NyxProcess(args=["-D"])
        self.addCleanup(self.nyx.cleanup)
        self.nyx.start()
        self.fgl = FakeFgl.connect(self.nyx.port)
        self.addCleanup(self.fgl.close)
        form = read_fixture("customer_form.xml")
        self.send(program_startup("p_cust.42r", envelope_id=PROGRAM_ID),
                  element("OPENWINDOWWITHFORM", {"WINDOW": "w_cust", "SOURCE": "f_cust", "ID": 2},
                          element("XMLFORM", None, text=base64_text(form))),
                  input_command(),
                  element("WAITFOREVENT"))
        self.window = self.nyx.wait_for_window("^w_cust$", timeout=WINDOW_TIMEOUT)
        xdotool("windowactivate", "--sync", self.window)
        time.sleep(0.3)

    def send(self, *commands):
        self.fgl.send_bytes(envelope(PROGRAM_ID, PROGRAM_PID, *commands).encode("utf-8") + b"\n")

    def read_triggered(self):
        # One reply is one line.
        root = ET.fromstring(self.fgl.read_line(timeout=REPLY_TIMEOUT))
        self.assertEqual(root.tag, "TRIGGERED")
        values = {sv.get("FN"): (sv.text or "") for sv in root.iter("SV")}
        return root, values

    # The keyboard does not reach the event queue yet: leaving a field by Tab raises no AFTER FIELD and
    # the accept key's form action routes nowhere. Drop the marks once both are there.
    @unittest.expectedFailure
    def test_leaving_the_first_field_reports_after_field_with_both_values(self):
        xdotool("type", "--delay", "50", "42")
        xdotool("key", "Tab")
        root, values = self.read_triggered()
        self.assertLessEqual({("ID", "11"), ("ENVELOPEID", str(PROGRAM_ID)), ("BUFFERTOUCHED", "1"),
                              ("INFIELD", "cust_name")}, set(root.attrib.items()))
        self.assertEqual(values, {"cust_no": "42", "cust_name": ""})
        self.fgl.expect_no_reply(wait=0.5)

    def test_accept_key_reports_accept_with_both_values(self):
        xdotool("type", "--delay", "50", "42")
        xdotool("key", "F12")
        root, values = self.read_triggered()
        self.assertEqual(root.get("ID"), "ACCEPT")
        self.assertEqual(root.get("ENVELOPEID"), str(PROGRAM_ID))
        self.assertEqual(values, {"cust_no": "42", "cust_name": ""})


if __name__ == "__main__":
    unittest.main()

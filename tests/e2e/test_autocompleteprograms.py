"""Autocomplete fields of the real NYX5 in module containers (MDI mode, the first-run default) and with two
programs connected at once: the keys that choose in the list are the list's, ahead of the container that
takes Escape as a close request, and a field's background requests and their answers travel on the
connection of the field's own program, whichever program sent the last envelope. Replies are parsed as
XML; the proposal list is found as the client's one untitled top-level window that comes and goes."""

import json
import subprocess
import time
import unittest
import xml.etree.ElementTree as ElementTree

from fakefgl import element, program_startup
from nyxprocess import NyxProcess, wait_until
from programcase import WINDOW_TIMEOUT, Program, open_window_with_form, xdotool
from test_overlays import AUTOCOMPLETE_FORM, UNTITLED

A_ID, A_PID = 1, 5600
B_ID, B_PID = 2, 5700
COMPANY = "01"
SETTLE_SECONDS = 0.3
# Long enough for anything the client would send on its own (a reply, a request) to arrive.
QUIET_SECONDS = 1.5
OTHER_FORM = """<?xml version="1.0" encoding="UTF-8"?>
<Form name="f_artikel" width="30" height="1">
  <Grid width="30" height="1">
    <FormField name="formonly.artikel" colName="artikel" sqlTabName="formonly" sqlType="CHAR(10)" fieldId="0" tabIndex="1">
      <Edit width="10" posX="14" posY="0" gridWidth="10"/>
    </FormField>
  </Grid>
</Form>
"""


def kunde_input():
    return element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                   element("FIELDLIST", None, element("FIELD", {"NAME": "kunde"}), element("FIELD", {"NAME": "name"})))


def records():
    return [{"id": "K1", "display": "Anna Berg", "secondary": "4711"}, {"id": "K2", "display": "Kunde 2"}]


class AutocompleteProgramTestCase(unittest.TestCase):
    def setUp(self):
        self.nyx = NyxProcess(args=["-D"], mdi=True)
        self.addCleanup(self.nyx.cleanup)
        self.nyx.start()

    def program(self, envelope_id, pid, name):
        program = Program(self.nyx, envelope_id, pid)
        self.addCleanup(program.close)
        program.send(program_startup(name, envelope_id=envelope_id))
        return program

    def open_kunde_input(self, program, module):
        program.send(open_window_with_form("w_kunde", "f_kunde", AUTOCOMPLETE_FORM, 2, MODULE_CONTEXT=module,
                                           COMPANY_ID=COMPANY),
                     kunde_input(), element("WAITFOREVENT"))
        return self.nyx.wait_for_window("^%s$" % module, timeout=WINDOW_TIMEOUT)

    def activate(self, window):
        xdotool("windowactivate", "--sync", window)
        time.sleep(SETTLE_SECONDS)

    def active_window(self):
        result = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True)
        return result.stdout.strip()

    def activate_for_good(self, window):
        """Activates the window until it stays active for a moment: a container of a program that just
        opened a window may still take the activation back once."""
        def settled():
            xdotool("windowactivate", "--sync", window)
            time.sleep(1.0)
            return self.active_window() == window
        self.assertTrue(wait_until(settled, WINDOW_TIMEOUT), "the window never stayed active")
        time.sleep(SETTLE_SECONDS)

    def untitled_windows(self):
        return {window for window in self.nyx.find_windows(".*") if self.nyx.window_title(window) == UNTITLED}

    def read_request(self, program):
        root = ElementTree.fromstring(program.fgl.read_line(timeout=10))
        self.assertEqual(root.tag, "BACKGROUNDREQUEST")
        return root.get("ID"), json.loads(root.get("PARAMS"))

    def answer(self, program, data):
        program.send(element("BACKGROUNDRESPONSE", {"TYPE": "autocomplete", "STATUS": "OK"}, text=json.dumps(data)))

    def show_list(self, program, typed, search=None, with_id=True):
        """Types into the focused field, answers its request on the program's connection and waits for the
        list; the untitled windows from before the list."""
        before = self.untitled_windows()
        xdotool("type", "--delay", "60", typed)
        request_id, params = self.read_request(program)
        self.assertEqual(params["search"], search or typed)
        data = {"results": records()}
        if with_id:
            data["id"] = request_id
        self.answer(program, data)
        self.assertTrue(wait_until(lambda: self.untitled_windows() - before, WINDOW_TIMEOUT), "no proposals shown")
        return before

    def accepted(self, program):
        xdotool("key", "--clearmodifiers", "F12")
        root = ElementTree.fromstring(program.fgl.read_line(timeout=10))
        self.assertEqual((root.tag, root.get("ID")), ("TRIGGERED", "ACCEPT"))
        return {sv.get("FN"): (sv.text or "") for sv in root.iter("SV")}


class ListKeysInAContainerTest(AutocompleteProgramTestCase):
    def test_escape_over_the_list_sends_nothing_and_hides_the_list(self):
        a = self.program(A_ID, A_PID, "p_kunde.42r")
        container = self.open_kunde_input(a, "Kunden")
        self.activate(container)
        before = self.show_list(a, "Ber")

        xdotool("key", "--clearmodifiers", "Escape")
        self.assertTrue(wait_until(lambda: not (self.untitled_windows() - before), WINDOW_TIMEOUT),
                        "the list stays up after Escape")
        # No INTERRUPT, no close request: the program hears nothing of the key.
        a.fgl.expect_no_reply(wait=QUIET_SECONDS)
        self.assertNotIn("ESC-KeyRelease", self.nyx.read_log())

        # The INPUT goes on as typed; with the list closed, Down and Return are the form's own keys.
        self.show_list(a, "x", search="Berx")
        xdotool("key", "--clearmodifiers", "Down", "Return")
        self.assertEqual(self.accepted(a)["kunde"], "Kunde 2")


class ProgramConnectionTest(AutocompleteProgramTestCase):
    def test_a_fields_requests_and_answers_stay_on_its_own_programs_connection(self):
        a = self.program(A_ID, A_PID, "p_kunde.42r")
        a_container = self.open_kunde_input(a, "Kunden")
        # The second program sends its envelopes after the first: the last one before the user types.
        b = self.program(B_ID, B_PID, "p_artikel.42r")
        b.send(open_window_with_form("w_artikel", "f_artikel", OTHER_FORM, 2, MODULE_CONTEXT="Artikel",
                                     COMPANY_ID=COMPANY),
               element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                       element("FIELDLIST", None, element("FIELD", {"NAME": "artikel"}))),
               element("WAITFOREVENT"))
        self.nyx.wait_for_window("^Artikel$", timeout=WINDOW_TIMEOUT)
        b.fgl.expect_no_reply(wait=0.5)

        self.activate_for_good(a_container)
        # The answer carries no id: it goes to the newest request of the program it came from.
        before = self.show_list(a, "Ann", with_id=False)
        b.fgl.expect_no_reply(wait=QUIET_SECONDS)

        # An answer on the other program's connection is not the field's: the list stays as it is.
        b.send(element("BACKGROUNDRESPONSE", {"TYPE": "autocomplete", "STATUS": "OK"},
                       text=json.dumps({"results": [{"id": "X", "display": "Fremd", "secondary": "999"}]})))
        time.sleep(0.5)
        self.assertTrue(self.untitled_windows() - before)
        xdotool("key", "--clearmodifiers", "Return")
        self.assertEqual(self.accepted(a)["kunde"], "4711")
        b.fgl.expect_no_reply(wait=0.5)


if __name__ == "__main__":
    unittest.main()

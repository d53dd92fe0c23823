"""Type-ahead on the real NYX5: the program answers a key, then holds back its next WAITFOREVENT while the
user goes on typing. What was typed must end up in the fields in order; keys that wait for the program
stay held, and a keyboard left wedged that way recovers by itself."""

import os
import time
import unittest

from fakefgl import base64_text, element, program_startup
from nyxprocess import wait_until
from programcase import WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, read_screen_fixture, xdotool
from test_dispatch import frontcall, frontcall_values
from test_documents import CLOSE_REPLY_VALUES, EDITOR_TITLE
from test_menus import menu_command
from test_navigation import form_with_attributes

PROGRAM_ID = 1
PROGRAM_PID = 4400
F5_ID = "13"
F5_KEY_CODE = 3004
SETTLE_SECONDS = 0.3
# How long the program stays busy while the user types.
BUSY_SECONDS = 2.0
WATCHDOG_TIMEOUT = 30.0

WARNING_TOAST = "Bitte warten Sie mit der weiteren Eingabe"
RECOVERED_TOAST = "Eingabe wiederhergestellt"
WATCHDOG_LINE = "[INPUT-WATCHDOG] recovered wedged keyboard (stuck "


def input_command():
    return element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                   element("EVENTS", None, element("ONKEY_EVENT", {"ID": F5_ID, "KEY": F5_KEY_CODE})),
                   element("FIELDLIST", None, element("FIELD", {"NAME": "ordref"}),
                           element("FIELD", {"NAME": "remark"})))


class BusyProgramTestCase(ProgramTestCase):
    """A program whose window is open in INPUT: F5 makes it busy until release_program."""

    def activate_window(self, title):
        self.window = self.nyx.wait_for_window("^%s$" % title)
        xdotool("windowactivate", "--sync", self.window)
        time.sleep(SETTLE_SECONDS)

    def make_program_busy(self):
        # F5 goes to the program, which is now busy: the form is disarmed until the next WAITFOREVENT.
        xdotool("key", "--clearmodifiers", "F5")
        root, _ = self.read_triggered()
        self.assertEqual(root.get("ID"), F5_ID)

    def release_program(self):
        time.sleep(BUSY_SECONDS)
        self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT"))


class TypeAheadTest(BusyProgramTestCase):
    def setUp(self):
        super().setUp()
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_order.42r", envelope_id=PROGRAM_ID),
                  open_window_with_form("w_order", "f_order", read_screen_fixture("typeahead_form.xml"), 2),
                  input_command(), element("WAITFOREVENT"))
        self.activate_window("w_order")
        self.make_program_busy()

    def test_letters_typed_while_busy_land_in_the_focused_field(self):
        xdotool("type", "--delay", "50", "abc")
        self.release_program()
        self.assertEqual(self.accepted_values(), {"ordref": "abc", "remark": ""})

    def test_tab_typed_while_busy_moves_at_the_next_wait_and_the_rest_follows(self):
        xdotool("type", "--delay", "50", "a")
        xdotool("key", "--delay", "50", "Tab")
        xdotool("type", "--delay", "50", "bc")
        self.release_program()
        self.assertEqual(self.accepted_values(), {"ordref": "a", "remark": "bc"})

    def test_accept_typed_while_busy_waits_for_the_keys_before_it(self):
        # F12 is pressed before the program waits again: it accepts only once "bc" reached the second field.
        xdotool("type", "--delay", "50", "a")
        xdotool("key", "--delay", "50", "Tab")
        xdotool("type", "--delay", "50", "bc")
        xdotool("key", "--clearmodifiers", "F12")
        self.fgl.expect_no_reply(wait=0.5)
        self.release_program()
        root, values = self.read_triggered()
        self.assertEqual(root.get("ID"), "ACCEPT")
        self.assertEqual(values, {"ordref": "a", "remark": "bc"})

    def test_wedged_keyboard_warns_then_recovers_and_files_an_incident(self):
        # Tab waits for the program, and so does everything after it; the program never waits again.
        xdotool("key", "--delay", "50", "Tab")
        xdotool("type", "--delay", "50", "xy")
        log = self.nyx.wait_for_log(RECOVERED_TOAST, timeout=WATCHDOG_TIMEOUT)
        self.assertIn(WATCHDOG_LINE, log)
        self.assertIn(", 3 keys held)", log)
        warning = log.index(WARNING_TOAST)
        self.assertLess(warning, log.index(WATCHDOG_LINE))
        self.assertLess(log.index(WATCHDOG_LINE), log.index(RECOVERED_TOAST))

        folder = self.nyx.root.pending_incident_dir
        found = wait_until(lambda: [name for name in os.listdir(folder) if name.startswith("inputfreeze_")]
                           if os.path.isdir(folder) else None, 5.0)
        self.assertTrue(found, "no inputfreeze incident in %s" % folder)
        with open(os.path.join(folder, found[0]), encoding="utf-8") as handle:
            report = handle.read()
        self.assertTrue(report.startswith("NYX5 INPUT WATCHDOG INCIDENT\n"), report)
        self.assertIn("\nform         : f_order\n", report)
        self.assertIn("\nkeybuffer    : 3 keys held\n", report)
        self.assertNotIn("keys held [", report)

        # The repaired form takes input again: F12 reaches the program.
        self.assertEqual(self.accepted_values(), {"ordref": "", "remark": ""})


class EditorOpenTest(ProgramTestCase):
    """A program that answered a menu command by opening a text editor waits for the editor's close answer
    however long the user keeps it open: its window stays disarmed all that time, and that is no wedged
    keyboard."""

    # Longer than the watchdog's limit for a user action that the program has not answered (60 s).
    EDITOR_OPEN_SECONDS = 70

    def test_a_text_editor_open_for_70_seconds_is_no_freeze_and_its_close_answer_follows(self):
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_cust.42r", envelope_id=PROGRAM_ID),
                  open_window_with_form("w_cust", "f_custinput", read_screen_fixture("custinput_form.xml"), 2),
                  menu_command(), element("WAITFOREVENT"))
        self.activate_window_of("w_cust")
        # F6 chooses "Neu": the menu command goes to the program, which is busy from now on.
        xdotool("key", "--clearmodifiers", "F6")
        root, _ = self.read_triggered()
        self.assertEqual(root.get("ID"), "1")

        self.send(PROGRAM_ID, PROGRAM_PID, element("FILE", {"NAME": "notiz.txt"}, text=base64_text(b"Notiz")),
                  frontcall("ui.nyx.texteditor", 1, parameters=["notiz.txt", "", "0"]))
        editor = self.nyx.wait_for_window(EDITOR_TITLE, timeout=WINDOW_TIMEOUT)
        # The user reads and writes in the editor; the client says nothing to the program meanwhile.
        self.fgl.expect_no_reply(wait=self.EDITOR_OPEN_SECONDS)
        log = self.nyx.read_log()
        self.assertNotIn(WATCHDOG_LINE, log)
        self.assertNotIn(RECOVERED_TOAST, log)
        folder = self.nyx.root.pending_incident_dir
        incidents = [name for name in os.listdir(folder) if name.startswith("inputfreeze")] \
            if os.path.isdir(folder) else []
        self.assertEqual(incidents, [])

        # Closed, the editor gives the program the answer it waits for, and nothing else.
        self.nyx.send_key(editor, "Escape")
        self.assertEqual(frontcall_values(self.fgl.read_reply()), CLOSE_REPLY_VALUES)
        self.fgl.expect_no_reply(wait=0.5)

    def activate_window_of(self, title):
        window = self.nyx.wait_for_window("^%s$" % title)
        xdotool("windowactivate", "--sync", window)
        time.sleep(SETTLE_SECONDS)


class FieldAttributeTypeAheadTest(BusyProgramTestCase):
    """Typed ahead into fields with auto-next and in overwrite mode: every key lands where it would have
    landed had the program been waiting."""

    def start_input(self, fields, *events):
        names = [field[0] for field in fields]
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_typ.42r", envelope_id=PROGRAM_ID),
                  open_window_with_form("w_typ", "f_typ", form_with_attributes("f_typ", fields), 2),
                  element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                          element("EVENTS", None, element("ONKEY_EVENT", {"ID": F5_ID, "KEY": F5_KEY_CODE}),
                                  *events),
                          element("FIELDLIST", None, *[element("FIELD", {"NAME": name}) for name in names])),
                  element("WAITFOREVENT"))
        self.activate_window("w_typ")

    def release_program(self):
        super().release_program()
        # The replay of what was held runs when the form is armed.
        time.sleep(SETTLE_SECONDS)

    def test_autonext_field_filled_while_busy_passes_the_rest_to_the_next_field(self):
        self.start_input([("f_code", "CHAR(3)", "Edit", 'autoNext="1"'), ("f_name", "CHAR(10)", "Edit", "")])
        self.make_program_busy()
        xdotool("type", "--delay", "50", "abcxyz")
        self.release_program()
        self.assertEqual(self.accepted_values(), {"f_code": "abc", "f_name": "xyz"})

    def test_autonext_move_with_after_field_asks_the_program_and_the_rest_follows(self):
        after_code = "31"
        self.start_input([("f_code", "CHAR(3)", "Edit", 'autoNext="1"'), ("f_name", "CHAR(10)", "Edit", "")],
                         element("AFTER_FIELD_EVENT", {"ID": after_code, "FIELD": "f_code"}))
        self.make_program_busy()
        xdotool("type", "--delay", "50", "abcxyz")
        time.sleep(BUSY_SECONDS)
        self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT"))
        # The held move leaves the full field: its AFTER FIELD goes to the program first.
        root, values = self.read_triggered()
        self.assertEqual((root.get("ID"), values), (after_code, {"f_code": "abc", "f_name": ""}))
        self.release_program()
        self.assertEqual(self.accepted_values(), {"f_code": "abc", "f_name": "xyz"})

    def test_overwrite_mode_replaces_letters_typed_while_busy(self):
        self.start_input([("f_text", "CHAR(10)", "Edit", ""), ("f_more", "CHAR(10)", "Edit", "")])
        xdotool("type", "--delay", "20", "abcd")
        xdotool("key", "--delay", "50", "Home", "Insert")
        self.make_program_busy()
        xdotool("type", "--delay", "50", "xy")
        self.release_program()
        self.assertEqual(self.accepted_values(), {"f_text": "xycd", "f_more": ""})

    def test_insert_typed_while_busy_switches_overwrite_before_the_letters_after_it(self):
        self.start_input([("f_text", "CHAR(10)", "Edit", ""), ("f_more", "CHAR(10)", "Edit", "")])
        xdotool("type", "--delay", "20", "abcd")
        xdotool("key", "--delay", "50", "Home")
        self.make_program_busy()
        xdotool("key", "--delay", "50", "Insert")
        xdotool("type", "--delay", "50", "xy")
        self.release_program()
        self.assertEqual(self.accepted_values(), {"f_text": "xycd", "f_more": ""})


if __name__ == "__main__":
    unittest.main()

"""The editor, help, notification, document, ring-menu and progress frontcalls in the real NYX5: each one
reaches the slot of the real screen controller or main window it names (a slot that does not take the
arguments would only leave a warning in the stderr log), and the program gets exactly the replies it
waits for."""

import unittest

from fakefgl import element, program_startup
from programcase import WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, read_screen_fixture
from test_dispatch import frontcall, frontcall_values

PID = 4700

# (name, parameters, the values of the reply or None for no reply, a line the call leaves in the log)
CALLS = [
    ("ui.nyx.toast", ["Fehler beim Export", "1", "8000"], ["0"], 'toast 1 8000 "Fehler beim Export"'),
    ("ui.nyx.systraymessage", ["NYX", "Export fertig"], ["0"], None),
    ("ui.nyx.fieldhelp", ["Kunde", "Nummer des Kunden"], ["0"], ">>> ui.nyx.fieldhelp called"),
    ("ui.nyx.mdi", [], ["0"], None),
    ("ui.nyx.history_add", ["01", "u7", "kunden", "kunde", "42", "K-42", "Meier"], ["1"], None),
    ("ui.nyx.openhelp", ["de", "m_kunde", "https://help.example/m_kunde"], ["0"], None),
    ("ui.nyx.openhelp", ["en", "m_kunde"], ["-1"], None),
    ("ui.nyx.openhelpeditor", ["de", "m_kunde", "Kunden"], ["0"], None),
    ("ui.interface.settext", ["Auftrag 4711"], [], None),
    ("ui.nyx.setclipboard", ["4711"], [], None),
    ("ui.nyx.getopenwithprogram", ["ods"], ["libreoffice"], None),
    ("ui.nyx.ignoreofficeversion", ["ods"], ["1"], None),
    ("ui.nyx.odftopdf", [], ["0", ""], None),
    ("ui.nyx.getbasename", ["/srv/data/liste.ods"], ["liste.ods"], None),
    ("ui.nyx.getstdocumentprog", [], ["1"], ">>> Office: No stdDocumentProg stored, defaulting to 1"),
    ("ui.menu.showhide", ["Neu", "Y", "Löschen", "N"], [], None),
    ("ui.nyx.progress_start", ["Export"], ["0"], ">>> ui.nyx.progress_start received"),
    ("ui.nyx.progress_update", ["40", "Zeile 40"], ["0"], None),
    ("ui.nyx.progress_stop", [], ["0"], None),
    ("ui.form.progress.start", ["Import"], [], None),
    ("ui.form.progress.update", ["10"], [], None),
    ("ui.form.progress.stop", [], [], None),
    ("ui.progress.create", [], ["0"], None),
    ("ui.progress.show", ["1"], [], None),
    ("ui.progress.settitle", ["1", "Export"], [], None),
    ("ui.progress.settext", ["1", "Zeile 3", "40"], [], None),
    ("ui.progress.hide", ["1"], [], None),
    ("ui.progress.close", ["1"], [], None),
]


class DesktopFrontcallTest(ProgramTestCase):
    def test_every_call_reaches_its_slot_and_the_program_gets_its_replies(self):
        self.send(1, PID, program_startup("p_arr.42r", envelope_id=1),
                  open_window_with_form("w_arr", "f_arr", read_screen_fixture("array_form.xml"), 2),
                  element("DISPLAYARRAY", {"CONTEXT": 0, "ARRCOUNT": 0, "MAXARRSIZE": 10, "ARRVARIABLES": 3},
                          element("FIELDLIST", None, element("FIELD", {"NAME": "s_cust.*"}))),
                  element("WAITFOREVENT"))
        self.nyx.wait_for_window("^w_arr$", timeout=WINDOW_TIMEOUT)

        # One at a time, as a 4GL program waits for each answer before it goes on.
        for envelope_id, (name, parameters, values, _) in enumerate(CALLS, 2):
            self.send(envelope_id, PID, frontcall(name, 1, parameters=parameters))
            if values is None:
                self.fgl.expect_no_reply(wait=0.3)
            else:
                self.assertEqual(frontcall_values(self.fgl.read_reply()), values, name)

        # The progress window is answered by the screen controller whatever EXPECT says; its answer also
        # says that the slots of every call before it have run.
        self.send(len(CALLS) + 2, PID, frontcall("ui.progress.create", 0))
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["0"])
        self.fgl.expect_no_reply()

        for name, _, _, fragment in CALLS:
            if fragment:
                self.assertIn(fragment, self.nyx.wait_for_log(fragment), name)
        log = self.nyx.read_log()
        self.assertNotIn("has no slot", log)
        self.assertNotIn("No such method", log)


if __name__ == "__main__":
    unittest.main()

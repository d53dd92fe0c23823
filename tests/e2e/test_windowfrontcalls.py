"""Window, form, browser and dashboard frontcalls in the real NYX5: which names the dispatcher answers by
EXPECT and which the screen controller answers itself (once, whatever EXPECT says), the slots' own log
lines, the window title a program sets, and a 4GL error report filed as an incident and posted to a
loopback intake."""

import json
import os
import re
import unittest

from fakefgl import base64_text, element, program_startup
from nyxprocess import MAIN_WINDOW_TITLE, wait_until
from programcase import SOURCE_DIR, WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form
from intakerecorder import INTAKE_TOKEN, HttpRecorder

REPLY_BOUND = 5.0
# The answer of this frontcall closes each step: a table never sorted.
MARKER = ("ui.nyx.get_last_sort", ["never_sorted"])
MARKER_VALUES = ["1 DESC"]


def frontcall(name, expect, parameters=()):
    return element("FRONTCALL", {"MODULE": "INTERNAL", "NAME": name, "EXPECT": expect},
                   element("PARAMS", None, *[element("P", None, text=value) for value in parameters]))


def read_fixture(relative):
    with open(os.path.join(SOURCE_DIR, "tests", "fixtures", relative), encoding="utf-8") as handle:
        return handle.read()


def values_of(reply):
    assert reply.tag == "TRIGGERED" and reply.attrib == {"ID": "-123"}, reply.attrib
    assert reply.find("SVS") is not None
    return [sv.text or "" for sv in reply.findall("SVS/SV")]


# Names the dispatcher answers when EXPECT is above 0, with their parameters and values.
BY_EXPECT = [
    ("ui.window.settext", ["x", "Kunden"], []),
    ("ui.form.setelementhidden", ["x", "s_kunde.ort", "1"], []),
    ("ui.form.setpagetitle", ["Allgemein", "Adresse"], []),
    ("ui.form.setattributes", ["s_kunde.name", "noentry", "1"], []),
    ("ui.form.setfieldhidden", ["x", "s_kunde.nr", "0"], []),
    ("ui.table.setcolumnlabel", ["s_kunde.name", "Kundenname"], []),
    ("ui.browser.close", ["0"], []),
    ("ui.dashboard.additem", ["umsatz", "chart.svg", "Umsatz", "run umsatz", "01", "demo", "1", "[1,2]",
                              "sparkline", "EUR"], []),
    ("ui.dashboard.removeitem", ["umsatz", "01", "demo"], []),
    ("ui.nyx.dial", ["0301234567"], []),
    ("ui.nyx.reportincident", ["step", "details"], ["1"]),
    ("ui.nyx.printpdf", ["x.pdf"], []),
]

# Names the screen controller answers itself, with the answer of each call in order.
OWN_REPLY = [
    ("ui.browser.create", [], [["0"], ["1"]]),
    ("ui.browser.openurl", ["7", "https://example.invalid/"], [["408"], ["408"]]),
    ("ui.dashboard.getabonnements", ["100", "01"], [[""], [""]]),
    ("ui.dashboard.getabonnements", ["100"], [[""], [""]]),
    ("ui.nyx.playsound", ["ding.wav"], [["0"], ["0"]]),
    ("ui.nyx.openchartwindow", ["bar", "{}"], [["1"], ["1"]]),
]

SLOT_LOG_LINES = [
    "[TAPI3LIB] Debug: call number: 0301234567",
    "DEBUG addDashboardItem: dashboard not ready, queued 'umsatz' (1 pending)\n",
    "DEBUG setColumnLabel: applied to TABLE column",
    "DEBUG clienttcp: ui.dashboard.additem received, params.count=10\n  param[0]=umsatz\n",
    "DEBUG clienttcp: subscribed=1 historyJson=[1,2] widgetType=sparkline secondary=EUR\n",
    "DEBUG: No dashboard found for firma=01 db=demo, using p_currScreenHandler\n",
    "DEBUG clienttcp: ui.form.setattributes received, field=s_kunde.name attr=noentry value=1",
    "DEBUG clienttcp: invoking setAttributes on screenhandler form=kundenliste\n",
    "DEBUG clienttcp: ui.form.setfieldhidden received, field='s_kunde.nr' hidden=0\n",
    "DEBUG clienttcp: ui.table.setcolumnlabel received, field='s_kunde.name' label='Kundenname'\n",
]


class WindowFrontcallTest(ProgramTestCase):
    def open_program_window(self, pid):
        self.send(1, pid, program_startup("p_kunden.42r", envelope_id=1),
                  open_window_with_form("w_kunden", "kundenliste", read_fixture("forms/table_headers.xml"), 2),
                  element("WAITFOREVENT"))
        return self.nyx.wait_for_window("^w_kunden$", timeout=WINDOW_TIMEOUT)

    def replies_until_marker(self, count):
        """The next count replies (the marker's among them) as lists of values, the marker's taken out."""
        replies = [values_of(reply) for reply in self.fgl.read_replies(count, timeout=REPLY_BOUND)]
        self.assertIn(MARKER_VALUES, replies)
        replies.remove(MARKER_VALUES)
        return replies

    def test_each_name_replies_by_expect_or_once_by_itself(self):
        self.open_program_window(5100)
        envelope_id = 10
        for name, parameters, values in BY_EXPECT:
            with self.subTest(name=name):
                envelope_id += 1
                self.send(envelope_id, 5100, frontcall(name, 1, parameters), frontcall(name, 0, parameters),
                          frontcall(MARKER[0], 1, MARKER[1]))
                # The two calls run in order: EXPECT 1 answers, EXPECT 0 does not, then the marker.
                self.assertEqual(values_of(self.fgl.read_reply(REPLY_BOUND)), values)
                self.assertEqual(values_of(self.fgl.read_reply(REPLY_BOUND)), MARKER_VALUES)
        for name, parameters, answers in OWN_REPLY:
            with self.subTest(name=name, parameters=parameters):
                envelope_id += 1
                self.send(envelope_id, 5100, frontcall(name, 1, parameters), frontcall(name, 0, parameters),
                          frontcall(MARKER[0], 1, MARKER[1]))
                # The controller's answers travel from the GUI thread, the marker's from the worker.
                self.assertEqual(self.replies_until_marker(3), answers)
        # Nothing came twice.
        self.fgl.expect_no_reply(1.0)

        log = self.nyx.read_log()
        for line in SLOT_LOG_LINES:
            self.assertIn(line, log)

    def test_settext_titles_the_window_and_one_parameter_empties_it(self):
        window = self.open_program_window(5200)
        self.send(3, 5200, frontcall("ui.window.settext", 0, ["x", "Kunden"]), frontcall(MARKER[0], 1, MARKER[1]))
        self.fgl.read_reply(REPLY_BOUND)
        self.assertTrue(wait_until(lambda: self.nyx.window_title(window) == "Kunden", 5),
                        self.nyx.window_title(window))
        self.send(4, 5200, frontcall("ui.window.settext", 0, ["x"]), frontcall(MARKER[0], 1, MARKER[1]))
        self.fgl.read_reply(REPLY_BOUND)
        # An empty title: the window system shows the application's name (the main window's title) instead.
        self.assertTrue(wait_until(lambda: re.match(MAIN_WINDOW_TITLE, self.nyx.window_title(window)), 5),
                        self.nyx.window_title(window))


class ErrorReportTest(ProgramTestCase):
    def setUp(self):
        self.intake = HttpRecorder(os.environ.get("TMPDIR") or "/tmp")
        self.addCleanup(self.intake.stop)
        self.NYX_ENV = {"NYX_INCIDENT_URLS": "http://127.0.0.1:%d/" % self.intake.port,
                        "NYX_INCIDENT_TOKEN": INTAKE_TOKEN}
        super().setUp()

    def test_report_of_the_program_is_filed_and_posted(self):
        version = ("<VERSION><KORVEL_VERSIONSNR>24.1</KORVEL_VERSIONSNR><PACKAGE_DATE>15.12.2025</PACKAGE_DATE>"
                   "</VERSION>")
        self.send(1, 5300, program_startup("p_report.42r", envelope_id=1),
                  element("FILE", {"NAME": "version.xml"}, text=base64_text(version)),
                  frontcall("ui.nyx.reportincident", 1, ["E|NL|x|QT|y", "at line 12|NL|password=geheim"]))
        self.assertEqual(values_of(self.fgl.read_reply(REPLY_BOUND)), ["1"])

        folder = self.nyx.root.pending_incident_dir
        names = wait_until(lambda: [name for name in os.listdir(folder) if name.startswith("4glerror_")]
                           if os.path.isdir(folder) else None, 10)
        self.assertEqual(len(names or []), 1)
        self.assertRegex(names[0], r"^4glerror_\d{8}_\d{6}\.log$")
        with open(os.path.join(folder, names[0]), encoding="utf-8") as handle:
            report = handle.read()
        expected = ('NYX 4GL ERROR\nsignature : E\nx"y\nbuild     : 2025-12-15\ngenerated : unknown\n'
                    "at line 12\npassword=***")
        # The template alone: no protocol trace follows it.
        self.assertEqual(report, expected)

        posted = wait_until(lambda: [r for r in self.intake.requests() if r["path"].endswith("incident.php")], 20)
        self.assertTrue(posted, "no incident posted")
        incident = json.loads(posted[0]["body"])
        self.assertEqual(incident["kind"], "4glerror")
        self.assertEqual(incident["detail"], expected)
        self.assertNotIn("geheim", self.nyx.read_log())


if __name__ == "__main__":
    unittest.main()

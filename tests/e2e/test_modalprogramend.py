"""A program that ends while its modal dialogs wait for the user, in the real NYX5: PROGRAMSTOP or a dropped
connection while the world-clock settings of its dashboard or the print dialog of its browser window is
open, with a file dialog the program asked for on top. The dialogs go with the program's windows, the
client stays up and the next program is answered."""

import os
import time
import unittest

from fakefgl import FakeFgl, base64_text, element, envelope, program_startup, program_stop
from nyxprocess import NyxProcess, wait_until
from programcase import WINDOW_TIMEOUT, open_window_with_form, read_screen_fixture, xdotool
from test_dashboards import REMOVE_RED, discs_of_colour, frontcall, write_file
from test_dispatch import frontcall_values

PID = 7300
WORLD_CLOCK_TITLE = "^Weltzeit - Städte auswählen$"
PRINT_TITLE = "^Print$"
FILE_TITLE = "^Pick a template$"
BROWSER_TITLE = "^Seite zum Drucken$"
# The dashboard asks for fresh figures this rarely: no refresh request comes in between.
REFRESH_SEC = 3600
# The browser's tool bar is scanned along this row (window coordinates) for its Print button.
TOOL_BAR_ROW_Y = 20
TOOL_BAR_SCAN_FROM = 8
TOOL_BAR_SCAN_TO = 400
TOOL_BAR_SCAN_STEP = 12
# Right of the first tile's remove button, the world-clock tile is looked for in steps of this many pixels,
# on a row this far above the button.
CLOCK_SCAN_STEPS = range(40, 480, 30)
CLOCK_ROW_ABOVE_REMOVE = 40
CLICK_TIMEOUT = 3.0
# The window's tab bar ends above this row (window coordinates).
TAB_BAR_BOTTOM = 40


class ModalProgramEndTest(unittest.TestCase):
    def setUp(self):
        self.nyx = NyxProcess(args=["-D"])
        self.addCleanup(self.nyx.cleanup)
        write_file(os.path.join(self.nyx.root.config_home, "KORVEL", "NYX.conf"),
                   "[Dashboard]\nperiodicRefreshSec=%d\n" % REFRESH_SEC)
        # Not a first start, which would empty settings.ini.
        write_file(os.path.join(self.nyx.root.settings_dir, "settings-local.ini"),
                   "[General]\nfirstStartWithNewDesign=1\n")
        self.nyx.start()

    def connect(self, pid):
        fgl = FakeFgl.connect(self.nyx.port)
        self.addCleanup(fgl.close)

        def send(envelope_id, *commands):
            fgl.send_bytes(envelope(envelope_id, pid, *commands).encode("utf-8") + b"\n")

        return fgl, send

    # The dialogs -------------------------------------------------------------------------------------

    def open_world_clock(self, fgl, send):
        """The program's window with a dashboard of one tile and the world clock; a click on the clock opens
        its settings."""
        send(2, open_window_with_form("w_cust", "w_cust", read_screen_fixture("customer_form.xml"), 2),
             element("WAITFOREVENT"))
        window = self.nyx.wait_for_window("^w_cust$", timeout=WINDOW_TIMEOUT)
        xdotool("windowsize", "--sync", window, "1200", "700")
        send(3, frontcall("ui.form.setattributes", 0, ["", "dashboard", "01|demo|MASTER|"]),
             frontcall("ui.dashboard.additem", 0, ["UMSATZ", "verkaufs_modul", "Umsatz", "fglgo p_umsatz", "01",
                                                   "demo", "1", "", "kpi", ""]),
             frontcall("ui.dashboard.additem", 0, ["WORLDCLOCK", "clock_icon", "Weltzeit", "x y", "01", "demo",
                                                   "1", "CH", "", ""]),
             element("WAITFOREVENT"))
        self.nyx.wait_for_log("DEBUG WORLDCLOCK: cities=NYC,LON,SHA,TYO,DXB,HKG\n")
        shot = os.path.join(self.nyx.root.path, "tiles.png")
        xdotool("windowactivate", "--sync", window)
        # The tab of the window has a red close button too, above the dashboard.
        discs = wait_until(lambda: [disc for disc in discs_of_colour(window, shot, REMOVE_RED)
                                    if disc[1] > TAB_BAR_BOTTOM], WINDOW_TIMEOUT)
        self.assertTrue(discs, "the tile before the world clock is not shown")
        x, y = discs[0]
        for step in CLOCK_SCAN_STEPS:
            xdotool("windowactivate", "--sync", window)
            xdotool("mousemove", "--window", window, str(x + step), str(y - CLOCK_ROW_ABOVE_REMOVE))
            xdotool("click", "1")
            if wait_until(lambda: self.nyx.find_windows(WORLD_CLOCK_TITLE), CLICK_TIMEOUT):
                return WORLD_CLOCK_TITLE
        self.fail("no click right of the tile at %s opened the world-clock settings; windows %s; log:\n%s"
                  % ((x, y), [self.nyx.window_title(w) for w in self.nyx.find_windows(".*")],
                     "\n".join(line for line in self.nyx.read_log().splitlines()
                               if "WORLDCLOCK" in line or "Dashboard" in line or "PROGRAM" in line)[-3000:]))

    def open_print_dialog(self, fgl, send):
        """The program's browser window on a page it sent; its Print button opens the print dialog."""
        page = b"<html><head><title>Seite zum Drucken</title></head><body>Rechnung</body></html>"
        send(2, element("FILE", {"NAME": "druck.html"}, text=base64_text(page)))
        path = os.path.join(self.nyx.root.tmp, "druck.html")
        self.assertTrue(wait_until(lambda: os.path.exists(path) and os.path.getsize(path) == len(page), 10))
        send(3, frontcall("ui.browser.create", 1))
        browser = frontcall_values(fgl.read_reply())[0]
        send(4, frontcall("ui.browser.openurl", 1, parameters=[browser, "druck.html"]))
        self.assertEqual(frontcall_values(fgl.read_reply()), ["0"])
        window = self.nyx.wait_for_window(BROWSER_TITLE, timeout=30)
        for x in range(TOOL_BAR_SCAN_FROM, TOOL_BAR_SCAN_TO, TOOL_BAR_SCAN_STEP):
            xdotool("windowactivate", "--sync", window)
            xdotool("mousemove", "--window", window, str(x), str(TOOL_BAR_ROW_Y))
            xdotool("click", "1")
            if wait_until(lambda: self.nyx.find_windows(PRINT_TITLE), CLICK_TIMEOUT):
                return PRINT_TITLE
        self.fail("no button of the browser's tool bar opened the print dialog")

    def open_file_dialog(self, send):
        """CALL openfile: the file dialog the program waits on, over the dialog already open."""
        send(5, element("CALL", None, element("FUNCTION", None, text="openfile"),
                        element("PATH", None, text=self.nyx.root.tmp), element("NAMES", None, text=""),
                        element("TYPES", None, text="*.ott"), element("CAPTION", None, text="Pick a template")))
        self.nyx.wait_for_window(FILE_TITLE, timeout=WINDOW_TIMEOUT)

    # The scenario ------------------------------------------------------------------------------------

    def assert_next_program_answered(self, pid):
        fgl, send = self.connect(pid)
        send(1, program_startup("p_next.42r", envelope_id=1), frontcall("ui.nyx.nosuchfunction", 1, ["1"]))
        self.assertEqual(frontcall_values(fgl.read_reply()), [])
        fgl.close()

    def test_program_end_while_its_modal_dialogs_are_open(self):
        cases = [
            ("world clock", self.open_world_clock, "PROGRAMSTOP"),
            ("print dialog", self.open_print_dialog, "dropped connection"),
            ("world clock", self.open_world_clock, "dropped connection"),
            ("print dialog", self.open_print_dialog, "PROGRAMSTOP"),
        ]
        for index, (dialog, open_dialog, ending) in enumerate(cases):
            with self.subTest(dialog=dialog, ending=ending):
                pid = PID + 2 * index
                fgl, send = self.connect(pid)
                send(1, program_startup("p_dialogs.42r", envelope_id=1))
                title = open_dialog(fgl, send)
                self.open_file_dialog(send)
                self.assertTrue(self.nyx.find_windows(title), "%s closed under the file dialog" % dialog)

                if ending == "PROGRAMSTOP":
                    send(6, program_stop(0))
                else:
                    fgl.close()
                self.assertTrue(wait_until(lambda: not self.nyx.find_windows(FILE_TITLE)
                                           and not self.nyx.find_windows(title), WINDOW_TIMEOUT),
                                "the dialogs outlived their program")
                # Long enough for anything left of the program to run and fail.
                time.sleep(1.0)
                self.assertTrue(self.nyx.running(), "the client died:\n" + self.nyx.read_log()[-3000:])
                self.assert_next_program_answered(pid + 1)
                fgl.close()


if __name__ == "__main__":
    unittest.main()

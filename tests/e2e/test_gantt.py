"""The Gantt board on the real NYX5: the program shows its plan s_plan_gantt (DBDATE "DMY4.") in a DISPLAY
ARRAY with ON ACTION "dragdrop". A click on a bar (found by its colour) moves the program to the bar's row,
the bar dragged to 9:30 on line M2 raises "dragdrop" and DRAGZEIT answers the drop place; the
"Arbeitszeit" switch is stored in settings.ini and comes back after a restart."""

import os
import time
import xml.etree.ElementTree as ElementTree

from fakefgl import element, program_startup
from nyxprocess import read_text, wait_until
from programcase import REPLY_TIMEOUT, WINDOW_TIMEOUT, ProgramTestCase, drag, open_window_with_form, \
    read_screen_fixture, xdotool
from screenshots import screenshot
from test_dispatch import frontcall, frontcall_values

PROGRAM_ID = 1
PROGRAM_PID = 4700
DRAGDROP_ID = "51"
COLUMNS = ["art", "linie", "text", "tag", "von", "bis", "farbe", "rahmen", "tip", "fest", "start", "tage",
           "tagesbeginn", "baender", "band_std"]
# Fourteen days from 6 o'clock: the board scrolls at its 8 pixels per hour, so hours land on whole pixels.
PIXELS_PER_HOUR = 8
LINE_HEIGHT = 28


def plan_row(**cells):
    return [cells.get(name, "") for name in COLUMNS]


PLAN = [
    plan_row(art="L", linie="M1", text="M1", start="01.03.2025", tage="14", tagesbeginn="6"),
    plan_row(art="L", linie="M2", text="M2"),
    plan_row(art="B", linie="M1", tag="01.03.2025", von="8", bis="12", farbe="#ff0000"),
]


def reddish(pixel):
    """The pale red of the bar's fill (red blended over the board), not the tan of the header bar."""
    red, green, blue = pixel
    return red >= 240 and green >= 150 and red - green >= 30 and abs(green - blue) <= 4


class GanttBoardTest(ProgramTestCase):

    def open_plan(self):
        rows = [element("ROW", {"SUBSCRIPT": n}, element("VS", None, *[element("V", None, text=v) for v in row]))
                for n, row in enumerate(PLAN, 1)]
        self.send(PROGRAM_ID, PROGRAM_PID,
                  program_startup("p_plan.42r", {"DBDATE": "DMY4."}, envelope_id=PROGRAM_ID),
                  open_window_with_form("w_plan", "f_plan", read_screen_fixture("gantt_form.xml"), 2),
                  element("DISPLAYARRAY", {"CONTEXT": 0, "ARRCOUNT": len(PLAN), "MAXARRSIZE": 10,
                                           "ARRVARIABLES": len(COLUMNS)},
                          element("EVENTS", None, element("ON_ACTION_EVENT", {"ID": DRAGDROP_ID, "ACTION": "dragdrop"})),
                          element("FIELDLIST", None, element("FIELD", {"NAME": "s_plan_gantt.*"})),
                          element("ROWS", None, *rows)),
                  element("WAITFOREVENT"))
        self.window = self.nyx.wait_for_window("^w_plan$", timeout=WINDOW_TIMEOUT)
        xdotool("windowactivate", "--sync", self.window)
        self.bar = self.wait_for_bar()
        left, top, _, _ = self.bar
        # The bar runs from board hour 2 (8 o'clock) on line M1 and starts 4 pixels below the line's top.
        self.origin = (left - 2 * PIXELS_PER_HOUR, top - 4)

    def wait_for_bar(self):
        """(left, top, right, bottom) of the red bar in window coordinates."""
        found = []

        def bar_drawn():
            width, height, pixels = screenshot(self.window, os.path.join(self.nyx.root.path, "plan.png"))
            points = [(x, y) for y in range(height) for x in range(0, width)
                      if reddish(tuple(pixels[3 * (width * y + x):3 * (width * y + x) + 3]))]
            if len(points) < 100:
                return False
            xs = [x for x, _ in points]
            ys = [y for _, y in points]
            found[:] = [min(xs), min(ys), max(xs), max(ys)]
            return True

        self.assertTrue(wait_until(bar_drawn, WINDOW_TIMEOUT), "no red bar on the board")
        return found

    def board_point(self, hours, line):
        return self.origin[0] + int(hours * PIXELS_PER_HOUR), self.origin[1] + line * LINE_HEIGHT + LINE_HEIGHT // 2

    def drag(self, start, end):
        drag(self.window, start, end)

    def test_bar_click_and_drop_reach_the_program(self):
        self.open_plan()
        left, top, right, bottom = self.bar
        self.assertEqual(right - left + 1, 4 * PIXELS_PER_HOUR - 1)
        self.assertEqual(bottom - top + 1, 20)
        # The press on the bar makes row 3 current; dragged to 9:30 on M2 it raises "dragdrop".
        self.drag(((left + right) // 2, (top + bottom) // 2), self.board_point(3.5, 1))
        root, _ = self.read_triggered()
        self.assertEqual((root.get("ID"), root.get("ARRLINE")), (DRAGDROP_ID, "3"))
        self.send(PROGRAM_ID, PROGRAM_PID, frontcall("ui.nyx.action", 1, parameters=["DRAGZEIT"]))
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["M2", "01.03.2025", "9.50"])
        self.assertTrue(wait_until(lambda: ">>> Gantt: drop on line M2, 2025-03-01 9.50" in
                                   read_text(self.nyx.root.stderr_log), REPLY_TIMEOUT))

    def test_working_time_switch_is_kept_after_a_restart(self):
        self.open_plan()
        # The switch sits at the top left of the board, over the header column.
        xdotool("mousemove", "--window", self.window, str(self.origin[0] - 10), str(self.origin[1] - 28))
        xdotool("click", "1")
        settings = os.path.join(self.nyx.root.settings_dir, "settings.ini")
        self.assertTrue(wait_until(lambda: os.path.exists(settings) and
                                   "ganttHideNonWorking=1" in read_text(settings), REPLY_TIMEOUT))
        self.restart()
        self.open_plan()
        self.assertTrue(wait_until(lambda: ">>> Gantt: hide non-working time 1" in
                                   read_text(self.nyx.root.stderr_log), REPLY_TIMEOUT))

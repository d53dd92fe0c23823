"""The chart of a screen array on the real NYX5: the program runs a DISPLAY ARRAY into s_umsatz_graph (jahr,
monat, umsatz, marge); the client finds the columns' roles and the chart page draws the revenue as bars
and the margin as a line in their colours."""

import os
import re

from fakefgl import element, program_startup
from nyxprocess import read_text, wait_until
from programcase import WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, read_screen_fixture, xdotool
from screenshots import screenshot

PROGRAM_ID = 1
PROGRAM_PID = 4800
ROWS = [["2024", "7", "100", "40"], ["2024", "8", "80", "60"], ["2025", "1", "120", "30"]]
BAR = (0x39, 0x87, 0xE5)
LINE = (0x19, 0x9E, 0x70)


def chart_form():
    """The fixture's form without its presets column."""
    text = read_screen_fixture("umsatz_form.xml")
    text = re.sub(r'\s*<TableColumn name="s_umsatz_graph.u_presets".*?</TableColumn>', "", text, flags=re.S)
    return re.sub(r'\s*<Link colName="u_presets"[^>]*/>', "", text)


def near(pixel, colour, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


class ChartTest(ProgramTestCase):
    NYX_ENV = {"QTWEBENGINE_DISABLE_SANDBOX": "1", "QTWEBENGINE_CHROMIUM_FLAGS": "--disable-gpu"}

    def test_display_array_draws_bars_and_a_line(self):
        rows = [element("ROW", {"SUBSCRIPT": n}, element("VS", None, *[element("V", None, text=v) for v in row]))
                for n, row in enumerate(ROWS, 1)]
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_umsatz.42r", envelope_id=PROGRAM_ID),
                  open_window_with_form("w_umsatz", "f_umsatz", chart_form(), 2),
                  element("DISPLAYARRAY", {"CONTEXT": 0, "ARRCOUNT": len(ROWS), "MAXARRSIZE": 10, "ARRVARIABLES": 4},
                          element("EVENTS", None),
                          element("FIELDLIST", None, element("FIELD", {"NAME": "s_umsatz_graph.*"})),
                          element("ROWS", None, *rows)),
                  element("WAITFOREVENT"))
        window = self.nyx.wait_for_window("^w_umsatz$", timeout=WINDOW_TIMEOUT)
        xdotool("windowactivate", "--sync", window)
        self.assertTrue(wait_until(
            lambda: ">>> Chart(graph): datum=-1 jahr=0 monat=1 values=2 label=-1/-1/-1 presets=-1" in
            read_text(self.nyx.root.stderr_log), WINDOW_TIMEOUT))
        path = os.path.join(self.nyx.root.path, "chart.png")
        counts = {}

        def drawn():
            width, height, pixels = screenshot(window, path)
            triples = [tuple(pixels[i:i + 3]) for i in range(0, 3 * width * height, 3)]
            counts["bar"] = sum(1 for p in triples if near(p, BAR))
            counts["line"] = sum(1 for p in triples if near(p, LINE))
            return counts["bar"] > 500 and counts["line"] > 100

        self.assertTrue(wait_until(drawn, WINDOW_TIMEOUT, interval=0.5), counts)

"""The chart window of the real NYX5: a program opens it from a data file in the temporary folder with
ui.nyx.openchartwindow and gets 0 for a drawn chart, 1 for a file that is missing or lies outside the
folder. Without MDI the chart is a window of its own ("Chart", 600 x 400, bars in the chart colour; a kind
the page does not draw gives an empty one);
with MDI on it becomes a sub-window of the program's module container, and a new chart replaces it."""

import os
import subprocess
import unittest

from fakefgl import element, program_startup
from nyxprocess import NyxProcess, read_text, wait_until
from programcase import WINDOW_TIMEOUT, Program, ProgramTestCase, open_window_with_form, read_screen_fixture
from screenshots import screenshot
from test_dispatch import frontcall, frontcall_values

PID = 5600
CHART_DATA = "Umsatz\nJan|1200,5\nFeb|7\nMär\n"
BAR = (0x39, 0x87, 0xE5)
WEB_ENV = {"QTWEBENGINE_DISABLE_SANDBOX": "1", "QTWEBENGINE_CHROMIUM_FLAGS": "--disable-gpu"}
MODULE = "Auftrag 1"
COMPANY = "01"


def window_geometry(window):
    result = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                            check=True)
    values = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
    return int(values["WIDTH"]), int(values["HEIGHT"])


def near(pixel, colour, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def write_chart_file(tmp, name="chart1.txt"):
    with open(os.path.join(tmp, name), "w", encoding="utf-8") as out:
        out.write(CHART_DATA)


def open_chart(kind, name):
    return frontcall("ui.nyx.openchartwindow", 1, parameters=[kind, name])


class ChartWindowTest(ProgramTestCase):
    NYX_ENV = WEB_ENV

    def test_chart_window_of_a_data_file(self):
        write_chart_file(self.nyx.root.tmp)
        # The folder's parent holds a file of the same name: a path never reaches it.
        write_chart_file(os.path.dirname(self.nyx.root.tmp))
        self.send(1, PID, program_startup("p_chart.42r", envelope_id=1))
        for envelope_id, name in ((2, "fehlt.txt"), (3, "../chart1.txt")):
            with self.subTest(name=name):
                self.send(envelope_id, PID, open_chart("bar", name))
                self.assertEqual(frontcall_values(self.fgl.read_reply()), ["1"])
                self.nyx.wait_for_log("Failed to read file: " + name)
        self.assertFalse(self.nyx.find_windows("^Chart$"))

        self.send(4, PID, open_chart("bar", "chart1.txt"))
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["0"])
        window = self.nyx.wait_for_window("^Chart$", timeout=WINDOW_TIMEOUT)
        self.assertEqual(window_geometry(window), (600, 400))
        self.nyx.wait_for_log("openChartWindow: Showing chart as standalone window")
        path = os.path.join(self.nyx.root.path, "chart.png")
        counts = {}

        def drawn():
            width, height, pixels = screenshot(window, path)
            counts["bar"] = sum(1 for i in range(0, 3 * width * height, 3) if near(pixels[i:i + 3], BAR))
            return counts["bar"] > 500

        self.assertTrue(wait_until(drawn, WINDOW_TIMEOUT, interval=0.5), counts)

        # A kind the page does not draw: an empty chart window beside the first, answered 0.
        self.send(5, PID, open_chart("torte", "chart1.txt"))
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["0"])
        self.assertTrue(wait_until(lambda: len(self.nyx.find_windows("^Chart$")) == 2, WINDOW_TIMEOUT))


class ChartInContainerTest(unittest.TestCase):
    def test_chart_goes_into_the_module_container_and_a_new_one_replaces_it(self):
        nyx = NyxProcess(args=["-D"], env=WEB_ENV, mdi=True)
        self.addCleanup(nyx.cleanup)
        nyx.start()
        write_chart_file(nyx.root.tmp)
        program = Program(nyx, 1, PID)
        self.addCleanup(program.close)
        program.send(program_startup("p_chart.42r", envelope_id=1),
                     open_window_with_form("w_a1", "f_a1", read_screen_fixture("customer_form.xml"), 2,
                                           MODULE_CONTEXT=MODULE, COMPANY_ID=COMPANY),
                     element("WAITFOREVENT"))
        mdi_log = os.path.join(nyx.root.data_dir, "mdi.log")
        read_mdi = lambda: read_text(mdi_log)
        self.assertTrue(wait_until(lambda: "ADDWINDOW title=w_a1 " in read_mdi(), WINDOW_TIMEOUT), read_mdi())
        nyx.wait_for_window("^Auftrag 1$", timeout=WINDOW_TIMEOUT)

        for kind in ("line", "pie"):
            program.send(open_chart(kind, "chart1.txt"))
            self.assertEqual(frontcall_values(program.fgl.read_reply()), ["0"])
        nyx.wait_for_log("openChartWindow: Added chart to MDI container (on top)", timeout=WINDOW_TIMEOUT, count=2)
        nyx.wait_for_log("openChartWindow: Closing previous chart window")
        nyx.wait_for_log("title=Chart (utility)", count=2)
        self.assertIn("PICK-AUX step=0-FORM-PARENT", read_mdi())
        # No window of its own.
        self.assertFalse(nyx.find_windows("^Chart$"))


if __name__ == "__main__":
    unittest.main()

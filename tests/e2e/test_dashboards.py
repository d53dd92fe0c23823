"""A program's dashboard in the real NYX5: a tile that arrives before the dashboard waits for it, the
dashboard attribute asks the server to fill it, the view asks for fresh figures on its timer, an answer
updates the tile, the world clock picks its default cities, and the program learns the subscribed
tiles."""

import os
import re
import time
import unittest

from fakefgl import FakeFgl, element, program_startup
from nyxprocess import NyxProcess
from programcase import WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, read_screen_fixture

PID = 6100
REFRESH_SEC = 2
PARAMS = "{&quot;db&quot;:&quot;demo&quot;,&quot;firma&quot;:&quot;01&quot;}"
INIT = re.compile(r'^<BACKGROUNDREQUEST TYPE="dashboard_init" ID="init_\d{13}" PARAMS="%s"/>$' % re.escape(PARAMS))
REFRESH = re.compile(r'^<BACKGROUNDREQUEST TYPE="dashboard_refresh" ID="refresh_(\d{13})" PARAMS="%s"/>$'
                     % re.escape(PARAMS))
UPDATE = '{"widgets":[{"id":"UMSATZ","title":"Umsatz","value":1260000,"unit":"EUR","trend":5}]}'


def frontcall(name, expect, parameters=()):
    return element("FRONTCALL", {"MODULE": "INTERNAL", "NAME": name, "EXPECT": expect},
                   element("PARAMS", None, *[element("P", None, text=value) for value in parameters]))


def write_file(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


class DashboardTest(ProgramTestCase):
    def setUp(self):
        # The refresh interval and the subscribed tiles are in place before the client starts.
        self.nyx = NyxProcess(args=list(self.NYX_ARGS), env=dict(self.NYX_ENV))
        self.addCleanup(self.nyx.cleanup)
        write_file(os.path.join(self.nyx.root.config_home, "KORVEL", "NYX.conf"),
                   "[Dashboard]\nperiodicRefreshSec=%d\n" % REFRESH_SEC)
        write_file(os.path.join(self.nyx.root.settings_dir, "settings.ini"), "[Dashboard0101]\nA=1\nB=1\n")
        # Not a first start, which would empty settings.ini.
        write_file(os.path.join(self.nyx.root.settings_dir, "settings-local.ini"),
                   "[General]\nfirstStartWithNewDesign=1\n")
        self.nyx.start()
        self.fgl = FakeFgl.connect(self.nyx.port)
        self.addCleanup(self.fgl.close)

    def next_line(self, skip_refresh=False, timeout=10.0):
        """The next reply line; with skip_refresh the periodic refresh requests are passed over."""
        deadline = time.monotonic() + timeout
        while True:
            line = self.fgl.read_line(timeout=max(0.1, deadline - time.monotonic()))
            if not (skip_refresh and REFRESH.match(line)):
                return line

    def test_tiles_wait_fill_refresh_update_and_subscriptions(self):
        self.send(1, PID, program_startup("p_master.42r", envelope_id=1),
                  frontcall("ui.dashboard.additem", 0, ["UMSATZ", "verkaufs_modul", "Umsatz", "fglgo p_umsatz", "01",
                                                        "demo", "1", "[100,90,120]", "kpi", ""]))
        self.nyx.wait_for_log("DEBUG addDashboardItem: dashboard not ready, queued 'UMSATZ' (1 pending)\n")

        self.send(2, PID, open_window_with_form("w_cust", "w_cust", read_screen_fixture("customer_form.xml"), 2),
                  element("WAITFOREVENT"))
        self.nyx.wait_for_window("^w_cust$", timeout=WINDOW_TIMEOUT)
        self.send(3, PID, frontcall("ui.form.setattributes", 0, ["", "dashboard", "01|demo|MASTER|"]))
        self.nyx.wait_for_log("DEBUG dashboard: flushing 1 queued item(s)\n")
        self.assertRegex(self.next_line(), INIT)
        self.nyx.wait_for_log("DEBUG addDashboardItem: widget=UMSATZ ADDING TO SCENE\n")

        # Two refreshes, one interval apart.
        first = REFRESH.match(self.next_line(timeout=REFRESH_SEC + 5))
        second = REFRESH.match(self.next_line(timeout=REFRESH_SEC + 5))
        self.assertTrue(first and second)
        gap_ms = int(second.group(1)) - int(first.group(1))
        self.assertGreater(gap_ms, REFRESH_SEC * 1000 - 500)
        self.assertLess(gap_ms, REFRESH_SEC * 1000 + 1500)

        self.send(4, PID, element("BACKGROUNDRESPONSE", {"TYPE": "dashboard", "STATUS": "ok"}, text=UPDATE))
        self.nyx.wait_for_log("DashboardView: Updated widget")
        self.assertIn('DashboardView: Updated widget "UMSATZ" with value', self.nyx.read_log())

        self.send(5, PID, frontcall("ui.dashboard.additem", 0, ["WORLDCLOCK", "clock_icon", "Weltzeit", "x y", "01",
                                                                "demo", "1", "CH", "", ""]))
        self.nyx.wait_for_log("DEBUG WORLDCLOCK: using 6 default cities (country=CH)\n")
        self.assertIn("DEBUG WORLDCLOCK: cities=NYC,LON,SHA,TYO,DXB,HKG\n", self.nyx.read_log())

        self.send(6, PID, frontcall("ui.dashboard.getabonnements", 1, ["01", "01"]))
        self.assertEqual(self.next_line(skip_refresh=True), '<TRIGGERED ID="-123"><SVS><SV>A|B|</SV></SVS></TRIGGERED>')


if __name__ == "__main__":
    unittest.main()

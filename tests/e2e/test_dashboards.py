"""A program's dashboard in the real NYX5: a tile that arrives before the dashboard waits for it, the
dashboard attribute asks the server to fill it, the view asks for fresh figures on its timer, an answer
updates the tile, the world clock picks its default cities, and the program learns the subscribed
tiles. With the mouse: a click starts a tile's program, a drag reorders the tiles (kept over a restart),
the remove button unsubscribes and the tile chooser subscribes."""

import json
import os
import re
import subprocess
import time
import unittest
import xml.etree.ElementTree as ElementTree

from fakefgl import FakeFgl, element, program_startup
from nyxprocess import NyxProcess, wait_until
from programcase import WINDOW_TIMEOUT, ProgramTestCase, mouse_drag, open_window_with_form, read_screen_fixture, xdotool
from screenshots import screenshot

PID = 6100
REFRESH_SEC = 2
PARAMS = "{&quot;db&quot;:&quot;demo&quot;,&quot;firma&quot;:&quot;01&quot;}"
INIT = re.compile(r'^<BACKGROUNDREQUEST TYPE="dashboard_init" ID="init_\d{13}" PARAMS="%s"/>$' % re.escape(PARAMS))
REFRESH = re.compile(r'^<BACKGROUNDREQUEST TYPE="dashboard_refresh" ID="refresh_(\d{13})" PARAMS="%s"/>$'
                     % re.escape(PARAMS))
UPDATE = '{"widgets":[{"id":"UMSATZ","title":"Umsatz","value":1260000,"unit":"EUR","trend":5}]}'
# The remove button of a tile is a red disc in its lower right corner; a point well inside the tile lies
# this far up and left of the disc's centre.
REMOVE_RED = (0xe7, 0x4c, 0x3c)
# The special tile that opens the chooser carries green discs instead.
NEW_TILE_GREEN = (0x27, 0xae, 0x60)
INSIDE_FROM_REMOVE = (100, 15)
ORDER = re.compile(r'^<BACKGROUNDREQUEST TYPE="dashboard_order" ID="reorder_\d+" PARAMS="(.*)"/>$')
# The text of a tile at scale 1 lies in this box, given from the centre of its remove button: left, top,
# right and bottom offsets (the text label is 128 pixels wide from x 10; the button's centre is at 163, 92).
TEXT_FROM_REMOVE = (-153, -76, -25, -22)


def frontcall(name, expect, parameters=()):
    return element("FRONTCALL", {"MODULE": "INTERNAL", "NAME": name, "EXPECT": expect},
                   element("PARAMS", None, *[element("P", None, text=value) for value in parameters]))


def exec_reply(program):
    return '<TRIGGERED ID="EXEC" PROGRAMNAME="%s 01 demo"/>' % program


def discs_of_colour(window, path, colour):
    """Centres of the discs of that colour in the window, in reading order (rows top down, then left to right)."""
    width, height, pixels = screenshot(window, path)
    red = set()
    for y in range(height):
        row = 3 * width * y
        for x in range(width):
            pixel = pixels[row + 3 * x:row + 3 * x + 3]
            if all(abs(pixel[i] - colour[i]) <= 24 for i in range(3)):
                red.add((x, y))
    discs = []
    while red:
        stack = [red.pop()]
        blob = []
        while stack:
            x, y = stack.pop()
            blob.append((x, y))
            for dx in (-2, -1, 0, 1, 2):
                for dy in (-2, -1, 0, 1, 2):
                    if (x + dx, y + dy) in red:
                        red.remove((x + dx, y + dy))
                        stack.append((x + dx, y + dy))
        if len(blob) >= 40:
            discs.append((sum(x for x, _ in blob) // len(blob), sum(y for _, y in blob) // len(blob)))
    rows = {}
    for x, y in discs:
        key = next((k for k in rows if abs(k - y) <= 10), y)
        rows.setdefault(key, []).append((x, y))
    return [disc for key in sorted(rows) for disc in sorted(rows[key])]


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
        self.nyx.wait_for_log('DashboardView: Updated widget "UMSATZ" with value')

        self.send(5, PID, frontcall("ui.dashboard.additem", 0, ["WORLDCLOCK", "clock_icon", "Weltzeit", "x y", "01",
                                                                "demo", "1", "CH", "", ""]))
        self.nyx.wait_for_log("DEBUG WORLDCLOCK: using 6 default cities (country=CH)\n")
        self.nyx.wait_for_log("DEBUG WORLDCLOCK: cities=NYC,LON,SHA,TYO,DXB,HKG\n")

        self.send(6, PID, frontcall("ui.dashboard.getabonnements", 1, ["01", "01"]))
        self.assertEqual(self.next_line(skip_refresh=True), '<TRIGGERED ID="-123"><SVS><SV>A|B|</SV></SVS></TRIGGERED>')


    # Mouse work on the tiles -----------------------------------------------------------------------

    def open_tiles(self, names, envelope_id=1):
        """The program's window with a dashboard and KPI tiles of these names, then the special tile that
        opens the chooser and one tile left unsubscribed; the program waits for an event."""
        self.send(envelope_id, PID, program_startup("p_master.42r", envelope_id=envelope_id),
                  open_window_with_form("w_cust", "w_cust", read_screen_fixture("customer_form.xml"), 2),
                  element("WAITFOREVENT"))
        self.window = self.nyx.wait_for_window("^w_cust$", timeout=WINDOW_TIMEOUT)
        # Room for all tiles in one row.
        xdotool("windowsize", "--sync", self.window, "1200", "700")
        commands = [frontcall("ui.form.setattributes", 0, ["", "dashboard", "01|demo|MASTER|"])]
        for name in names:
            commands.append(frontcall("ui.dashboard.additem", 0, [name, "verkaufs_modul", "Kennzahl " + name,
                                                                  "fglgo p_" + name.lower(), "01", "demo", "1", "",
                                                                  "kpi", ""]))
        commands.append(frontcall("ui.dashboard.additem", 0, ["NEU", "neue-aufgabe", "Neue Kachel", "neue-aufgabe",
                                                              "01", "demo", "1", "", "", ""]))
        commands.append(frontcall("ui.dashboard.additem", 0, ["KUNDEN", "verkaufs_modul", "Kunden", "fglgo p_kunden",
                                                              "01", "demo", "0", "", "kpi", ""]))
        commands.append(element("WAITFOREVENT"))
        self.send(envelope_id + 1, PID, *commands)
        self.assertRegex(self.next_line(skip_refresh=True), INIT)
        xdotool("windowactivate", "--sync", self.window)
        self.assertTrue(wait_until(lambda: len(self.discs()) == len(names), WINDOW_TIMEOUT),
                        "%d remove buttons shown for %d tiles" % (len(self.discs()), len(names)))

    def discs(self, colour=REMOVE_RED):
        return discs_of_colour(self.window, os.path.join(self.nyx.root.path, "tiles.png"), colour)

    def inside(self, disc):
        return disc[0] - INSIDE_FROM_REMOVE[0], disc[1] - INSIDE_FROM_REMOVE[1]

    def active_window(self):
        active = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip()
        return active if active in self.nyx.find_windows(".*") else ""

    def click(self, point):
        xdotool("mousemove", "--window", self.window, str(point[0]), str(point[1]))
        xdotool("click", "1")

    def assert_nothing_but_refreshes(self, seconds=1.5):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                line = self.fgl.read_line(timeout=max(0.1, deadline - time.monotonic()))
            except TimeoutError:
                # The wait ran out with the connection open: nothing came, not even part of a line. A closed
                # connection raises ProtocolError and fails the test.
                self.fgl.expect_no_reply(wait=0.0)
                break
            self.assertRegex(line, REFRESH)
        self.assertTrue(self.nyx.running(), "the client is gone")

    def tile_text_pixels(self, disc):
        """The pixels of the text box of the tile whose remove button has this centre."""
        width, _, pixels = screenshot(self.window, os.path.join(self.nyx.root.path, "text.png"))
        left, top, right, bottom = (disc[i % 2] + offset for i, offset in enumerate(TEXT_FROM_REMOVE))
        return [pixels[3 * (width * y + x):3 * (width * y + x) + 3] for y in range(top, bottom)
                for x in range(left, right)]

    def subscribe_request(self):
        """The next dashboard_subscribe request as the program reads it: its ID and its parameters."""
        while True:
            line = self.next_line(skip_refresh=True)
            request = ElementTree.fromstring(line)
            if request.tag == "BACKGROUNDREQUEST" and request.get("TYPE") == "dashboard_subscribe":
                return request.get("ID"), json.loads(request.get("PARAMS"))

    def open_chooser(self):
        """Clicks the special tile (the lowest of its discs) and waits for the chooser, a window that was not
        shown before, to hold the keyboard: the window manager names a window active before the X server's
        input focus goes over to it, and keys typed in between would reach the form behind it."""
        xdotool("windowactivate", "--sync", self.window)
        shown_before = set(self.nyx.find_windows(".*"))
        self.click(self.inside(max(self.discs(NEW_TILE_GREEN), key=lambda disc: disc[1])))
        chooser = wait_until(lambda: next((window for window in self.nyx.find_windows(".*")
                                           if window not in shown_before), None), WINDOW_TIMEOUT)
        self.assertTrue(chooser, "no chooser window")
        xdotool("windowactivate", "--sync", chooser)
        self.assertTrue(wait_until(lambda: self.input_focus() == chooser, WINDOW_TIMEOUT),
                        "the chooser did not get the keyboard")
        return chooser

    def input_focus(self):
        return subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True).stdout.strip()

    def test_updated_tile_removed_and_chosen_again_keeps_its_name_and_title(self):
        self.send(1, PID, program_startup("p_master.42r", envelope_id=1),
                  open_window_with_form("w_cust", "w_cust", read_screen_fixture("customer_form.xml"), 2),
                  element("WAITFOREVENT"))
        self.window = self.nyx.wait_for_window("^w_cust$", timeout=WINDOW_TIMEOUT)
        xdotool("windowsize", "--sync", self.window, "1200", "700")
        # A plain tile (no KPI layout) and the special tile.
        self.send(2, PID, frontcall("ui.form.setattributes", 0, ["", "dashboard", "01|demo|MASTER|"]),
                  frontcall("ui.dashboard.additem", 0, ["UMSATZ", "verkaufs_modul", "Umsatz", "fglgo p_umsatz",
                                                        "01", "demo", "1", "", "", ""]),
                  frontcall("ui.dashboard.additem", 0, ["NEU", "neue-aufgabe", "Neue Kachel", "neue-aufgabe",
                                                        "01", "demo", "1", "", "", ""]),
                  element("WAITFOREVENT"))
        self.assertRegex(self.next_line(skip_refresh=True), INIT)
        xdotool("windowactivate", "--sync", self.window)
        self.assertTrue(wait_until(lambda: len(self.discs()) == 1, WINDOW_TIMEOUT), "no remove button")
        first = self.tile_text_pixels(self.discs()[0])

        # The update writes title, value and unit into the tile's text.
        self.send(3, PID, element("BACKGROUNDRESPONSE", {"TYPE": "dashboard", "STATUS": "ok"},
                                  text='{"widgets":[{"id":"UMSATZ","title":"Umsatz","value":1260,"unit":"EUR"}]}'))
        self.nyx.wait_for_log('DashboardView: Updated widget "UMSATZ" with value')
        self.assertTrue(wait_until(lambda: self.tile_text_pixels(self.discs()[0]) != first, WINDOW_TIMEOUT),
                        "the update did not change the tile's text")

        self.click(self.discs()[0])
        ident, params = self.subscribe_request()
        self.assertEqual((ident, params["action"], params["widget"]), ("unsub_UMSATZ", "UNSUBSCRIBE", "UMSATZ"))
        self.assertTrue(wait_until(lambda: not self.discs(), WINDOW_TIMEOUT))

        # Ticked again in the chooser: subscribed by its name, shown with the title it came with.
        self.open_chooser()
        xdotool("key", "--clearmodifiers", "Tab", "space", "F12")
        ident, params = self.subscribe_request()
        self.assertEqual(ident, "sub_UMSATZ")
        self.assertEqual(params, {"action": "SUBSCRIBE", "db": "demo", "firma": "01", "widget": "UMSATZ"})
        self.assertTrue(wait_until(lambda: len(self.discs()) == 1, WINDOW_TIMEOUT), "the tile did not come back")
        self.assertTrue(wait_until(lambda: self.tile_text_pixels(self.discs()[0]) == first, WINDOW_TIMEOUT),
                        "the tile came back with another text")

    def test_click_drag_remove_and_chooser(self):
        self.open_tiles(["A", "B", "C", "D"])
        discs = self.discs()

        self.click(self.inside(discs[0]))
        self.assertEqual(self.next_line(skip_refresh=True), exec_reply("fglgo p_a"))
        self.send(3, PID, element("WAITFOREVENT"))

        # The third tile dragged onto the first slot: one order request, stored order C A B D (and the special tile).
        mouse_drag(self.window, self.inside(discs[2]), self.inside(discs[0]))
        order = ORDER.match(self.next_line(skip_refresh=True))
        self.assertTrue(order)
        params = order.group(1).replace("&quot;", '"')
        self.assertIn('"action":"REORDER"', params)
        self.assertIn('{"order":1,"widget":"C"},{"order":2,"widget":"A"},{"order":3,"widget":"B"},'
                      '{"order":4,"widget":"D"}', params)
        with open(os.path.join(self.nyx.root.settings_dir, "settings.ini"), encoding="utf-8") as stored:
            self.assertIn("[TileOrder_MASTER_01_demo]\norder=C A B D NEU\n", stored.read())
        self.assert_nothing_but_refreshes()

        # The fourth tile's remove button unsubscribes it.
        self.assertTrue(wait_until(lambda: len(self.discs()) == 4, WINDOW_TIMEOUT))
        self.click(self.discs()[3])
        self.assertRegex(self.next_line(skip_refresh=True), r'^<BACKGROUNDREQUEST TYPE="dashboard_subscribe" '
                                                             r'ID="unsub_D" PARAMS=".*UNSUBSCRIBE.*"/>$')
        self.assertTrue(wait_until(lambda: len(self.discs()) == 3, WINDOW_TIMEOUT))

        # The special tile opens the chooser, which offers D and KUNDEN: the first one ticked and F12
        # subscribe it and show it; opened again, "Abbruch" (Escape) sends nothing.
        for confirm in ("F12", "Escape"):
            # The tile shown from the chooser goes before the special tile, which moves on.
            self.open_chooser()
            xdotool("key", "--clearmodifiers", "Tab", "space", confirm)
            if confirm == "F12":
                self.assertRegex(self.next_line(skip_refresh=True),
                                 r'^<BACKGROUNDREQUEST TYPE="dashboard_subscribe" ID="sub_(D|KUNDEN)" '
                                 r'PARAMS=".*SUBSCRIBE.*"/>$')
                self.assertTrue(wait_until(lambda: len(self.discs()) == 4, WINDOW_TIMEOUT))
            else:
                self.assert_nothing_but_refreshes()
                self.assertEqual(len(self.discs()), 4)

        # After a restart the stored order puts C first again, though the program adds it last.
        self.restart()
        self.open_tiles(["A", "B", "D", "C"])
        self.click(self.inside(self.discs()[0]))
        self.assertEqual(self.next_line(skip_refresh=True), exec_reply("fglgo p_c"))


if __name__ == "__main__":
    unittest.main()

"""The main window under Xvfb + openbox: its title bar lies on the screen's work area on a first start, and a
window the user moved comes back with its frame where it was left. It carries the client's icon, and its
Help menu's About box shows the maker's logo."""

import os
import subprocess
import time
import unittest

from nyxprocess import MAIN_WINDOW_TITLE, NyxProcess, NyxRoot, wait_until
from screenshots import screenshot

MOVED_TO = (300, 200)
# How far into the title bar the user grabs it.
GRAB_OFFSET_X = 80
# The window manager may place a dragged window a pixel off.
TOLERANCE = 2
SETTLE_TIMEOUT = 5.0
KEY_PAUSE = 0.4
# The About box's logo stands in the top-left corner of its header, inside the header's margins.
ABOUT_LOGO_PLACE = (20, 20, 170, 70)
GOLD = (0xc8, 0xa8, 0x62)
GOLD_TOLERANCE = 40
# Bytes of the window icon property xprop reads at the most: a 256 x 256 icon and the smaller ones.
ICON_PROPERTY_BYTES = 4 * 1024 * 1024
# The share of the icon the gold mark covers at the least.
ICON_GOLD_SHARE = 0.1
# Gold pixels the logo's word mark shows at the least.
LOGO_GOLD_PIXELS = 300


def xprop_numbers(*args):
    output = subprocess.run(["xprop", *args], capture_output=True, text=True, check=True).stdout
    values = output.split("=", 1)[1] if "=" in output else ""
    return [int(value) for value in values.replace(",", " ").split()]


def client_position(window):
    """The client area's top-left corner on the screen."""
    output = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, check=True).stdout
    values = dict(line.strip().split(":", 1) for line in output.splitlines() if ":" in line)
    return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])


def frame_extents(window):
    """(left, right, top, bottom) of the frame openbox draws, once it has framed the window."""
    return wait_until(lambda: xprop_numbers("-id", window, "_NET_FRAME_EXTENTS") or None, SETTLE_TIMEOUT)


def frame_position(window):
    left, _, top, _ = frame_extents(window)
    x, y = client_position(window)
    return x - left, y - top


def work_area():
    x, y, width, height = xprop_numbers("-root", "_NET_WORKAREA")[:4]
    return x, y, width, height


class MainWindowPlacementTest(unittest.TestCase):
    def setUp(self):
        self.root = NyxRoot()
        self.addCleanup(self.root.cleanup)

    def start(self):
        nyx = NyxProcess(args=["-D"], root=self.root)
        self.addCleanup(nyx.cleanup)
        nyx.start()
        return nyx, nyx.wait_for_window("^%s$" % MAIN_WINDOW_TITLE)

    def settled_frame_position(self, window):
        """The frame position once it stopped changing (the client puts the frame in place after mapping)."""
        last = [None]

        def settled():
            now = frame_position(window)
            steady = now == last[0]
            last[0] = now
            return now if steady else None

        return wait_until(settled, SETTLE_TIMEOUT, interval=0.3)

    def test_first_start_shows_the_title_bar_on_the_work_area(self):
        _, window = self.start()
        x, y = self.settled_frame_position(window)
        area_x, area_y, _, _ = work_area()
        self.assertGreaterEqual(y, area_y)
        self.assertGreaterEqual(x, area_x)

    def test_a_window_moved_by_the_user_comes_back_with_its_frame_where_it_was_left(self):
        nyx, window = self.start()
        x, y = self.settled_frame_position(window)
        top = frame_extents(window)[2]
        # The user drags the window by its title bar.
        grab = (x + GRAB_OFFSET_X, y + top // 2)
        subprocess.run(["xdotool", "mousemove", str(grab[0]), str(grab[1]), "mousedown", "1"], check=True)
        for step in range(1, 6):
            subprocess.run(["xdotool", "mousemove",
                            str(grab[0] + (MOVED_TO[0] - x) * step // 5),
                            str(grab[1] + (MOVED_TO[1] - y) * step // 5)], check=True)
            time.sleep(0.05)
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
        moved = self.settled_frame_position(window)
        self.assertLessEqual(abs(moved[0] - MOVED_TO[0]) + abs(moved[1] - MOVED_TO[1]), TOLERANCE, moved)

        # Closing the main window quits (no tray here) and saves where it is.
        self.assertEqual(nyx.close_by_user(window, 15), 0)
        _, window = self.start()
        self.assertEqual(self.settled_frame_position(window), moved)


def near_gold(pixel):
    return sum(abs(value - gold) for value, gold in zip(pixel, GOLD)) <= GOLD_TOLERANCE


class MainWindowPicturesTest(unittest.TestCase):
    def setUp(self):
        self.root = NyxRoot()
        self.addCleanup(self.root.cleanup)
        self.nyx = NyxProcess(args=["-D"], root=self.root)
        self.addCleanup(self.nyx.cleanup)
        self.nyx.start()
        self.window = self.nyx.wait_for_window("^%s$" % MAIN_WINDOW_TITLE)

    def test_the_main_window_carries_the_client_icon(self):
        # The whole property: xprop cuts long values short by default.
        icon = wait_until(lambda: xprop_numbers("-id", self.window, "-len", str(ICON_PROPERTY_BYTES), "-f",
                                                "_NET_WM_ICON", "32c", "_NET_WM_ICON") or None, SETTLE_TIMEOUT)
        self.assertTrue(icon, "no _NET_WM_ICON")
        width, height = icon[:2]
        self.assertGreater(width * height, 0)
        argb = icon[2:2 + width * height]
        self.assertEqual(len(argb), width * height)
        # The client's own mark, not a stand-in of the platform: its ring and letter in the header's gold.
        gold = sum(1 for value in argb
                   if value >> 24 == 0xff and near_gold(((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff)))
        self.assertGreater(gold, width * height * ICON_GOLD_SHARE, "the icon is not the client's")

    def test_the_about_box_shows_the_logo(self):
        subprocess.run(["xdotool", "windowactivate", "--sync", self.window], check=True)
        time.sleep(KEY_PAUSE)
        for key in ("alt+h", "a"):
            subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)
            time.sleep(KEY_PAUSE)
        about = self.nyx.wait_for_window("^About NYX5$")
        left, top, right, bottom = ABOUT_LOGO_PLACE
        path = os.path.join(self.root.path, "about.png")

        def gold_pixels():
            width, _, pixels = screenshot(about, path)
            return sum(1 for y in range(top, bottom) for x in range(left, right)
                       if near_gold(tuple(pixels[3 * (width * y + x):3 * (width * y + x) + 3])))

        shown = wait_until(lambda: gold_pixels() >= LOGO_GOLD_PIXELS, SETTLE_TIMEOUT, interval=0.3)
        self.assertTrue(shown, "no logo in the About box (%d gold pixels)" % gold_pixels())


if __name__ == "__main__":
    unittest.main()

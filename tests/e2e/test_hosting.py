"""Hosting windows of the real NYX5 with module containers off (the default): a program's windows and those
of the program it starts with RUN become tabs of one window, the parent is blocked while its child runs,
Ctrl+Tab walks the tabs, the server closing a tab hands over to the right neighbour, and the window's
geometry survives a restart. The hosting window's title is its current tab's title, so the tabs are
followed by title with xdotool; placement decisions are read from mdi.log."""

import configparser
import os
import re
import subprocess
import time
import unittest

from fakefgl import element, program_startup
from nyxprocess import NyxProcess, NyxRoot, read_text, wait_for_texts, wait_until
from programcase import WINDOW_TIMEOUT, Program, open_window_with_form, read_screen_fixture, runinfo, xdotool
from test_mainwindow import frame_position

PARENT_ID, PARENT_PID = 1, 5100
CHILD_ID, CHILD_PID = 2, 5200
F5_ID = "13"
F5_KEY_CODE = 3004
# The window manager needs a moment after an activation before keys reach the window.
SETTLE_SECONDS = 0.3
PROGRAM_WINDOWS = "^w_(a|b)[0-9]$"
MOVED_TO = (130, 90, 700, 520)


def input_with_f5():
    return element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                   element("EVENTS", None, element("ONKEY_EVENT", {"ID": F5_ID, "KEY": F5_KEY_CODE})),
                   element("FIELDLIST", None, *[element("FIELD", {"NAME": name}) for name in ("custno", "custname")]))


def window_geometry(window):
    result = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                            check=True)
    values = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


class HostingTestCase(unittest.TestCase):
    def start_nyx(self, root=None):
        nyx = NyxProcess(args=["-D"], root=root)
        self.addCleanup(nyx.cleanup)
        nyx.start()
        return nyx

    def program(self, nyx, envelope_id, pid):
        program = Program(nyx, envelope_id, pid)
        self.addCleanup(program.close)
        return program

    def mdi_log(self, nyx):
        path = os.path.join(nyx.root.data_dir, "mdi.log")
        try:
            with open(path, encoding="utf-8") as handle:
                return handle.read()
        except OSError:
            return ""

    def wait_for_title(self, nyx, title, family=PROGRAM_WINDOWS):
        window = nyx.wait_for_window("^%s$" % re.escape(title), timeout=WINDOW_TIMEOUT)
        self.assertEqual(len(nyx.find_windows(family)), 1, "one hosting window for the family")
        return window

    def activate(self, window):
        xdotool("windowactivate", "--sync", window)
        time.sleep(SETTLE_SECONDS)

    def press(self, window, key):
        self.activate(window)
        xdotool("key", "--clearmodifiers", key)


class RunFamilyTest(HostingTestCase):
    def test_parent_and_child_share_one_window_and_the_parent_waits(self):
        nyx = self.start_nyx()
        parent = self.program(nyx, PARENT_ID, PARENT_PID)
        parent.send(program_startup("p_a.42r", envelope_id=PARENT_ID),
                    open_window_with_form("w_a1", "f_a1", read_screen_fixture("customer_form.xml"), 2),
                    element("WAITFOREVENT"))
        self.wait_for_title(nyx, "w_a1")
        parent.send(open_window_with_form("w_a2", "f_a2", read_screen_fixture("custinput_form.xml"), 3),
                    input_with_f5(), element("WAITFOREVENT"))
        window = self.wait_for_title(nyx, "w_a2")

        # The child's first envelope may be handled before the parent's RUNINFO reaches the screen; the
        # link is then made when the child's first window is placed.
        child = self.program(nyx, CHILD_ID, CHILD_PID)
        child.send(program_startup("p_b.42r", envelope_id=CHILD_ID))
        created = r"REQUEST new handler=\S+ pid=%d processPid=%d" % (CHILD_ID, CHILD_PID)
        self.assertTrue(wait_until(lambda: re.search(created, self.mdi_log(nyx)), 10))

        # RUN start: the parent's window is blocked, its keys go nowhere.
        parent.send(runinfo(True))
        nyx.wait_for_log("ScreenHandler::setRuninfo(mode=0 start=1 form=w_a2 enabled=0)")
        self.press(window, "F5")
        parent.fgl.expect_no_reply(wait=1.0)

        child.send(open_window_with_form("w_b1", "f_b1", read_screen_fixture("customer_form.xml"), 2),
                   element("WAITFOREVENT"))
        self.assertEqual(self.wait_for_title(nyx, "w_b1"), window)

        # The log is written a moment after the windows appear: read once it tells of the last one.
        log = wait_for_texts(lambda: self.mdi_log(nyx),
                             "SETUP linked childProcessPid=%d parentProcessPid=%d mode=0 source=pendingRunParent"
                             % (CHILD_PID, PARENT_PID), "TAB route window=w_b1 ", timeout=WINDOW_TIMEOUT)
        self.assertRegex(log, r"TAB route window=w_a1 childPid=%d ancestorPid=0 fallback=0 host=0 -> new window"
                         % PARENT_PID)
        hosts = {}
        for name, pid in (("w_a2", PARENT_PID), ("w_b1", CHILD_PID)):
            match = re.search(r"TAB route window=%s childPid=%d ancestorPid=%d fallback=0 host=([0-9a-f]+)$"
                              % (name, pid, PARENT_PID), log, re.MULTILINE)
            self.assertIsNotNone(match, "%s in mdi.log:\n%s" % (name, log))
            hosts[name] = match.group(1)
        self.assertEqual(hosts["w_a2"], hosts["w_b1"])

        # Three tabs: Ctrl+Tab on the last one goes round to the first.
        self.press(window, "ctrl+Tab")
        self.wait_for_title(nyx, "w_a1")
        self.press(window, "ctrl+Tab")
        self.wait_for_title(nyx, "w_a2")

        # RUN end: the parent's window takes keys again. The key pressed while it was blocked is gone.
        parent.send(runinfo(False))
        nyx.wait_for_log("ScreenHandler::setRuninfo(mode=0 start=0 form=w_a2 enabled=1)")
        parent.send(element("WAITFOREVENT"))
        parent.fgl.expect_no_reply(wait=0.7)
        self.press(window, "F5")
        reply = parent.fgl.read_reply(timeout=10)
        self.assertEqual((reply.tag, reply.get("ID"), reply.get("ENVELOPEID")), ("TRIGGERED", F5_ID, str(PARENT_ID)))

        # The server closes the current tab: the program's other tab follows, not the tab to its right.
        parent.send(element("CLOSEWINDOW", {"WINDOW": "w_a2"}))
        self.wait_for_title(nyx, "w_a1")
        self.assertEqual(nyx.find_windows("^w_a2$"), [])


class TabTitleTest(HostingTestCase):
    # Two titles far wider than any screen; their parts before " - " fit side by side in any window.
    CUSTOMERS = ("Kunden - Stammdatenpflege der Musterfirma Gesellschaft mit beschraenkter Haftung und Compagnie "
                 "Kommanditgesellschaft in der Niederlassung Nord mit allen Filialen und Aussenlagern - Benutzer meier")
    ORDERS = ("Auftragsliste anzeigen - Auftragsbearbeitung der Musterfirma Gesellschaft mit beschraenkter Haftung "
              "und Compagnie Kommanditgesellschaft in der Niederlassung Nord mit allen Filialen - Benutzer meier")
    FAMILY = "^(Kunden|Auftragsliste anzeigen) - "
    # Inside the second tab once the first one reads "Kunden"; inside the first tab while it shows its
    # whole title. Relative to the window: the tab strip is its top 32 pixels.
    SECOND_TAB_SPOT = (165, 20)

    def test_titles_wider_than_the_strip_are_shortened_to_their_first_part(self):
        nyx = self.start_nyx()
        program = self.program(nyx, PARENT_ID, PARENT_PID)
        program.send(program_startup("p_titel.42r", envelope_id=PARENT_ID),
                     open_window_with_form("w_t1", "f_t1", read_screen_fixture("customer_form.xml"), 2),
                     element("SETWINDOWTITLE", {"WINDOW": "w_t1", "TEXT": self.CUSTOMERS}), element("WAITFOREVENT"))
        self.wait_for_title(nyx, self.CUSTOMERS, family=self.FAMILY)
        program.send(open_window_with_form("w_t2", "f_t2", read_screen_fixture("customer_form.xml"), 3),
                     element("SETWINDOWTITLE", {"WINDOW": "w_t2", "TEXT": self.ORDERS}), element("WAITFOREVENT"))
        window = self.wait_for_title(nyx, self.ORDERS, family=self.FAMILY)
        self.press(window, "ctrl+Tab")
        self.wait_for_title(nyx, self.CUSTOMERS, family=self.FAMILY)

        # The window's title stays whole; the tabs are short enough that the second one sits where the
        # first one's whole title would reach.
        self.activate(window)
        xdotool("mousemove", "--window", window, *[str(value) for value in self.SECOND_TAB_SPOT])
        xdotool("click", "1")
        self.wait_for_title(nyx, self.ORDERS, family=self.FAMILY)


class GeometryTest(HostingTestCase):
    def open_window(self, nyx):
        program = self.program(nyx, PARENT_ID, PARENT_PID)
        program.send(program_startup("p_geo.42r", envelope_id=PARENT_ID),
                     open_window_with_form("w_geo", "f_geo", read_screen_fixture("customer_form.xml"), 2),
                     element("WAITFOREVENT"))
        return program, self.wait_for_title(nyx, "w_geo", family="^w_geo$")

    def test_geometry_is_kept_in_settings_and_restored_after_a_restart(self):
        root = NyxRoot()
        self.addCleanup(root.cleanup)
        nyx = self.start_nyx(root)
        program, window = self.open_window(nyx)
        xdotool("windowsize", "--sync", window, str(MOVED_TO[2]), str(MOVED_TO[3]))
        xdotool("windowmove", "--sync", window, str(MOVED_TO[0]), str(MOVED_TO[1]))
        time.sleep(SETTLE_SECONDS)
        placed = window_geometry(window)
        self.assertEqual(placed[2:], MOVED_TO[2:])
        frame = frame_position(window)

        # Closing the tab saves the window's geometry.
        program.send(element("CLOSEWINDOW", {"WINDOW": "w_geo"}))
        self.assertTrue(wait_until(lambda: not nyx.find_windows("^w_geo$"), WINDOW_TIMEOUT))
        settings = configparser.ConfigParser(interpolation=None)
        settings.optionxform = str
        settings.read(os.path.join(root.settings_dir, "settings.ini"), encoding="utf-8")
        self.assertIn("f_geo--HostingWindow", settings.sections())
        group = settings["f_geo--HostingWindow"]
        # The frame's position (where the title bar starts) with the client size.
        self.assertEqual((int(group["posX"]), int(group["posY"]), int(group["width"]), int(group["height"])),
                         frame + MOVED_TO[2:])
        # The log line is written a moment after the settings.
        saved = re.compile(r"HOSTING save key=f_geo--HostingWindow pos=\d+,\d+ size=700x520 maximized=0")
        self.assertTrue(wait_until(lambda: saved.search(read_text(os.path.join(root.data_dir, "settings.log"))),
                                   WINDOW_TIMEOUT), read_text(os.path.join(root.data_dir, "settings.log")))
        program.close()
        nyx.stop()

        restarted = self.start_nyx(root)
        _, window = self.open_window(restarted)
        self.assertTrue(wait_until(lambda: window_geometry(window) == placed, WINDOW_TIMEOUT),
                        "restored %s, saved %s" % (window_geometry(window), placed))


if __name__ == "__main__":
    unittest.main()

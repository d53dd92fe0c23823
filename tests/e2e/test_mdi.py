"""Module containers of the real NYX5 with MDI mode on (the first-run default): a module's program windows
are sub-windows of one container window, a RUN child opens beside its parent and takes the activation from
it, Escape and Alt+F4 go through the 4GL close protocol, maximising fills the screen's work area, and the
container's client geometry survives a restart. The sub-windows are not windows of the window manager:
what happens inside a container is read from mdi.log, settings.log and the stderr log."""

import configparser
import os
import re
import subprocess
import time
import unittest

from fakefgl import base64_text, element, program_startup, program_stop
from nyxprocess import NyxProcess, NyxRoot, wait_until
from programcase import (WINDOW_TIMEOUT, Program, mouse_drag, open_window_with_form, read_screen_fixture, runinfo,
                         xdotool)
from screenshots import screenshot
from screentext import screen_text

A_ID, A_PID = 1, 5100
B_ID, B_PID = 2, 5200
C_ID, C_PID = 3, 5300
MODULE = "Auftrag 1"
COMPANY = "01"
CONTAINER_KEY = "Container_Auftrag_1_01"
CONTAINER_TITLE = "^Auftrag 1$"
SETTLE_SECONDS = 0.3
# A close by Escape this soon after a window appeared is refused by the close protocol.
CLOSE_GRACE_SECONDS = 0.6
HEADER_HEIGHT = 55
# How far below a sub-window's top its left edge is looked at: below the title bar.
ACTIVE_EDGE_DOWN = 60
# Longer than the pause (1.5 s) after which the container no longer takes geometry changes for a loop.
LOOP_GUARD_PAUSE = 2.0
SUB_WINDOW_TITLE_HEIGHT = 26


def letters(text):
    """The letters and digits of a text read from the screen, in lower case: OCR reads "_" and blanks
    unreliably."""
    return "".join(c for c in text.lower() if c.isalnum())
BRAND_ACCENT = (0xC8, 0xA8, 0x62)


def module_window(window, form_name, fixture, command_id):
    return open_window_with_form(window, form_name, read_screen_fixture(fixture), command_id,
                                 MODULE_CONTEXT=MODULE, COMPANY_ID=COMPANY)


def field_input():
    return element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                   element("FIELDLIST", None, *[element("FIELD", {"NAME": name}) for name in ("custno", "custname")]))


def client_geometry(window):
    """The client area of the window on the screen (x, y, width, height), as the X server has it."""
    output = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, check=True).stdout
    value = lambda label: int(re.search(label + r":\s+(-?\d+)", output).group(1))
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))


def frame_extents(window):
    """_NET_FRAME_EXTENTS of the window: left, right, top, bottom."""
    output = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], capture_output=True, text=True,
                            check=True).stdout
    return tuple(int(part) for part in re.findall(r"-?\d+", output.split("=", 1)[1])[:4])


def work_area():
    output = subprocess.run(["xprop", "-root", "_NET_WORKAREA"], capture_output=True, text=True, check=True).stdout
    return tuple(int(part) for part in re.findall(r"\d+", output.split("=", 1)[1])[:4])


def maximize(window, on=True):
    subprocess.run(["wmctrl", "-i", "-r", window, "-b", ("add" if on else "remove") +
                    ",maximized_vert,maximized_horz"], check=True)


def pixel(window, x, y):
    """The colour of one pixel of the window's client area ("root": of the screen), as (r, g, b)."""
    output = subprocess.run(["import", "-window", window, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                            capture_output=True, text=True, check=True).stdout
    match = re.search(r"#([0-9A-Fa-f]{6})", output)
    return tuple(int(match.group(1)[i:i + 2], 16) for i in (0, 2, 4))


def sub_window_size(container, path, row, column):
    """The size of the active sub-window at the top left of the container's area, read from the last pixels
    of its gold border to the right on the row and downwards on the column (container coordinates)."""
    width, height, pixels = screenshot(container, path)
    at = lambda x, y: tuple(pixels[3 * (width * y + x):3 * (width * y + x) + 3])
    right = max((x for x in range(width) if at(x, row) == BRAND_ACCENT), default=-1)
    bottom = max((y for y in range(height) if at(column, y) == BRAND_ACCENT), default=-1)
    return right + 1, bottom + 1 - HEADER_HEIGHT


class MdiTestCase(unittest.TestCase):
    def start_nyx(self, root=None):
        nyx = NyxProcess(args=["-D"], root=root, mdi=True)
        self.addCleanup(nyx.cleanup)
        nyx.start()
        return nyx

    def program(self, nyx, envelope_id, pid, name):
        program = Program(nyx, envelope_id, pid)
        self.addCleanup(program.close)
        program.send(program_startup(name, envelope_id=envelope_id))
        return program

    def read(self, nyx, name):
        try:
            with open(os.path.join(nyx.root.data_dir, name), encoding="utf-8") as handle:
                return handle.read()
        except OSError:
            return ""

    def wait_in(self, nyx, name, pattern, timeout=WINDOW_TIMEOUT):
        found = wait_until(lambda: re.search(pattern, self.read(nyx, name), re.MULTILINE), timeout)
        self.assertIsNotNone(found, "%r not in %s:\n%s" % (pattern, name, self.read(nyx, name)[-4000:]))
        return found

    def wait_in_log(self, nyx, fragment, count=1):
        return nyx.wait_for_log(fragment, timeout=WINDOW_TIMEOUT, count=count)

    def settings_group(self, root, group):
        settings = configparser.ConfigParser(interpolation=None)
        settings.optionxform = str
        settings.read(os.path.join(root.settings_dir, "settings.ini"), encoding="utf-8")
        return dict(settings[group]) if group in settings else {}

    def open_parent(self, nyx):
        a = self.program(nyx, A_ID, A_PID, "p_a.42r")
        a.send(module_window("w_a1", "f_a1", "customer_form.xml", 2), element("WAITFOREVENT"))
        self.wait_in(nyx, "mdi.log", r"ADDWINDOW title=w_a1 ")
        return a, nyx.wait_for_window(CONTAINER_TITLE, timeout=WINDOW_TIMEOUT)

    def activate(self, window):
        xdotool("windowactivate", "--sync", window)
        time.sleep(SETTLE_SECONDS)


class RoutingTest(MdiTestCase):
    # Saved places of the later windows, away from w_a1's title bar at the top left of the area.
    SAVED_PLACES = {"f_a2": (420, 160), "f_b1": (460, 220)}
    W_A1_TITLE = (60, HEADER_HEIGHT + 12)
    W_B1_AT = SAVED_PLACES["f_b1"]

    def assert_active_border(self, container, active, inactive):
        """The sub-window at the area place active wears the gold border of the active window down its left
        edge; the one at inactive does not."""
        edge = lambda place: (place[0] + 1, HEADER_HEIGHT + place[1] + ACTIVE_EDGE_DOWN)
        self.assertTrue(wait_until(lambda: pixel(container, *edge(active)) == BRAND_ACCENT, WINDOW_TIMEOUT),
                        "no active border at %s: %s" % (edge(active), pixel(container, *edge(active))))
        self.assertNotEqual(pixel(container, *edge(inactive)), BRAND_ACCENT,
                            "the window at %s still looks active" % (inactive,))

    def test_a_module_and_its_run_child_share_one_container(self):
        nyx = self.start_nyx()
        a, container = self.open_parent(nyx)
        with open(os.path.join(nyx.root.settings_dir, "settings.ini"), "a", encoding="utf-8") as out:
            for form, (x, y) in self.SAVED_PLACES.items():
                out.write("\n[Auftrag_1--%s]\nposX=%d\nposY=%d\n" % (form, x, y))
        a.send(module_window("w_a2", "f_a2", "custinput_form.xml", 3), field_input(), element("WAITFOREVENT"))
        self.wait_in(nyx, "mdi.log", r"FOCUS container context=Auftrag 1 reason=route-immediate subWindow=w_a2$")
        self.assertIn("ROUTE create/get module childPid=%d parentPid=0 context=%s company=%s" % (A_PID, MODULE, COMPANY),
                      self.read(nyx, "mdi.log"))
        self.assertEqual(nyx.find_windows(CONTAINER_TITLE), [container])

        # The RUN child opens its window in the parent's container.
        b = self.program(nyx, B_ID, B_PID, "p_b.42r")
        self.wait_in(nyx, "mdi.log", r"REQUEST new handler=\S+ pid=%d processPid=%d" % (B_ID, B_PID))
        a.send(runinfo(True))
        self.wait_in_log(nyx, "ScreenHandler::setRuninfo(mode=0 start=1 form=w_a2 enabled=0)")
        b.send(module_window("w_b1", "f_b1", "custinput_form.xml", 2), field_input(), element("WAITFOREVENT"))
        self.wait_in(nyx, "mdi.log", r"ROUTE child via runParentHandler childPid=%d parentPid=%d mode=0 " % (B_PID, A_PID))
        self.wait_in_log(nyx, "addWindow title='w_b1' pid=%d parentPid=%d isRelated=1 groupId=%d" % (B_PID, A_PID, A_PID))
        self.assertEqual(nyx.find_windows(CONTAINER_TITLE), [container])

        # A click on the parent's first window gives the activation to the child's topmost window; so does
        # Ctrl+Tab.
        self.activate(container)
        time.sleep(0.4)
        xdotool("mousemove", "--window", container, *[str(value) for value in self.W_A1_TITLE])
        xdotool("click", "1")
        self.wait_in_log(nyx, "Z-ORDER: findTopmostRelatedChild for 'w_a1'", count=2)
        self.wait_in_log(nyx, "=> topmost child: 'w_b1'")
        self.assert_active_border(container, active=self.W_B1_AT, inactive=(0, 0))
        xdotool("key", "--clearmodifiers", "ctrl+Tab")
        self.wait_in_log(nyx, "=> topmost child: 'w_b1'", count=2)
        self.assert_active_border(container, active=self.W_B1_AT, inactive=(0, 0))

        # Escape, released over the child's INPUT, is the child's INTERRUPT.
        time.sleep(CLOSE_GRACE_SECONDS)
        self.activate(container)
        xdotool("key", "--clearmodifiers", "Escape")
        reply = b.fgl.read_reply(timeout=10)
        self.assertEqual((reply.tag, reply.get("ID"), reply.get("ENVELOPEID")), ("TRIGGERED", "INTERRUPT", str(B_ID)))
        a.fgl.expect_no_reply(wait=0.3)

        # The child closes its window: the parent's newest window becomes active.
        b.send(element("CLOSEWINDOW", {"WINDOW": "w_b1"}))
        self.wait_in_log(nyx, "closeSuccessor closing='w_b1' wasActive=1 -> 'w_a2'")
        a.send(runinfo(False))
        self.wait_in_log(nyx, "ScreenHandler::setRuninfo(mode=0 start=0 form=w_a2 enabled=1)")
        a.send(element("WAITFOREVENT"))

        # Closing the container asks the newest form only; the container stays while the program decides.
        time.sleep(CLOSE_GRACE_SECONDS)
        nyx.close_window(container)
        self.wait_in_log(nyx, "Close deferred - 2 windows waiting for 4GL")
        reply = a.fgl.read_reply(timeout=10)
        self.assertEqual((reply.tag, reply.get("ID")), ("TRIGGERED", "INTERRUPT"))
        self.assertEqual(nyx.find_windows(CONTAINER_TITLE), [container])

        # A program of the same module started on its own gets a container of its own.
        c = self.program(nyx, C_ID, C_PID, "p_c.42r")
        c.send(module_window("w_c1", "f_c1", "customer_form.xml", 2), element("WAITFOREVENT"))
        self.wait_in(nyx, "mdi.log", r"ROUTE create/get module childPid=%d parentPid=0 context=%s" % (C_PID, MODULE))
        self.assertTrue(wait_until(lambda: len(nyx.find_windows(CONTAINER_TITLE)) == 2, WINDOW_TIMEOUT),
                        nyx.find_windows(CONTAINER_TITLE))


class EscapeTest(MdiTestCase):
    """Escape on a form in a container is the container's key: its release asks the form's close protocol
    once, and the form never acts on the key itself (its own Escape handling, its "cancel" action)."""

    CLOSE_REQUEST = re.compile(r"FormLifecycleManager::requestClose form=.*? reason=(\d+) origin=(\S+)")
    EXIT_OPTION_ID = "22"

    def escape_in_container(self, statement):
        nyx = self.start_nyx()
        a = self.program(nyx, A_ID, A_PID, "p_a.42r")
        a.send(module_window("w_a1", "f_a1", "custinput_form.xml", 2), statement, element("WAITFOREVENT"))
        self.wait_in(nyx, "mdi.log", r"FOCUS container context=Auftrag 1 reason=\S+ subWindow=w_a1$")
        container = nyx.wait_for_window(CONTAINER_TITLE, timeout=WINDOW_TIMEOUT)
        time.sleep(CLOSE_GRACE_SECONDS)
        self.activate(container)
        xdotool("key", "--clearmodifiers", "Escape")
        reply = a.fgl.read_line_reply(timeout=10)
        a.fgl.expect_no_reply(wait=0.7)
        self.assertEqual(self.CLOSE_REQUEST.findall(nyx.read_log()),
                         [("0", "ModuleContainer::eventFilter/ESC-KeyRelease")])
        self.assertEqual((reply.tag, reply.get("ENVELOPEID")), ("TRIGGERED", str(A_ID)))
        return reply.get("ID")

    def test_escape_interrupts_an_input_once(self):
        self.assertEqual(self.escape_in_container(field_input()), "INTERRUPT")

    def test_escape_chooses_the_exit_option_of_a_menu_once(self):
        menu = element("MENU", {"CONTEXT": 0, "TITLE": "Kunden", "STYLE": "ring"},
                       element("MENUCOMMAND", {"ID": "21", "TEXT": "Suchen", "DESCRIPTION": "Suchen"}),
                       element("MENUCOMMAND", {"ID": self.EXIT_OPTION_ID, "TEXT": "Abbrechen",
                                               "DESCRIPTION": "Abbrechen"}))
        self.assertEqual(self.escape_in_container(menu), self.EXIT_OPTION_ID)


class HelpBrowserTest(MdiTestCase):
    """The program's help browser lives in its container as a sub-window and is reused for every page."""

    PAGE = '<html><head><title>%s</title></head><body style="background:%s"><h1>%s</h1></body></html>'
    PAGE_COLOURS = {"hilfe_a": "#0000ff", "hilfe_b": "#00ff00"}

    def show_help(self, program, envelope_id, name):
        program.send(element("FILE", {"NAME": name + ".html"},
                             text=base64_text(self.PAGE % (name, self.PAGE_COLOURS[name], name))))
        program.send(element("FRONTCALL", {"MODULE": "INTERNAL", "NAME": "ui.nyx.openhelp", "EXPECT": 1},
                             element("PARAMS", None, *[element("P", None, text=value)
                                                       for value in ("de", "", name + ".html")])))
        reply = program.fgl.read_reply(timeout=10)
        self.assertEqual(reply.get("ID"), "-123")

    def page_pixels(self, container, name):
        """How many pixels of the container show the page's background colour."""
        colour = tuple(int(self.PAGE_COLOURS[name][i:i + 2], 16) for i in (1, 3, 5))
        width, height, pixels = screenshot(container, os.path.join(self.nyx.root.path, "help.png"))
        return sum(1 for i in range(0, len(pixels) - 2, 3) if tuple(pixels[i:i + 3]) == colour)

    def test_next_page_restores_activates_and_titles_the_minimised_help_window(self):
        self.nyx = self.start_nyx()
        a, container = self.open_parent(self.nyx)
        self.show_help(a, A_ID, "hilfe_a")
        self.wait_in_log(self.nyx, "addWindow title='hilfe_a'")
        self.activate(container)
        self.assertTrue(wait_until(lambda: self.page_pixels(container, "hilfe_a") > 10000, 30),
                        "the first help page is not shown")

        # The user minimises the help window through its title bar's menu.
        placed = wait_until(lambda: re.search(r"Related window: centered at (-?\d+),(-?\d+)", self.nyx.read_log()),
                            WINDOW_TIMEOUT)
        self.assertIsNotNone(placed, "the help window's place is not in the log")
        x, y = int(placed.group(1)), int(placed.group(2))
        before = set(self.nyx.find_windows(".*"))
        xdotool("mousemove", "--window", container, str(x + 60), str(HEADER_HEIGHT + y + 10))
        xdotool("click", "3")
        self.assertTrue(wait_until(lambda: set(self.nyx.find_windows(".*")) - before, 5),
                        "the title bar's menu did not open")
        xdotool("key", "n")
        self.assertTrue(wait_until(lambda: self.page_pixels(container, "hilfe_a") == 0, 10),
                        "the help window was not minimised")

        # The user goes back to the program's window.
        xdotool("mousemove", "--window", container, *[str(value) for value in RoutingTest.W_A1_TITLE])
        xdotool("click", "1")
        self.wait_in_log(self.nyx, "Z-ORDER: findTopmostRelatedChild for 'w_a1'", count=2)

        # The next page comes into that window: restored, active and titled after the page.
        self.show_help(a, A_ID, "hilfe_b")
        self.assertTrue(wait_until(lambda: self.page_pixels(container, "hilfe_b") > 10000, 30),
                        "the second help page is not shown")
        # The window's title bar, where it was placed, reads the new page's title.
        title_bar = (x, HEADER_HEIGHT + y, client_geometry(container)[2] - x, SUB_WINDOW_TITLE_HEIGHT)
        self.assertTrue(wait_until(lambda: "hilfeb" in letters(screen_text(container, title_bar)), WINDOW_TIMEOUT),
                        screen_text(container, title_bar))
        # It is the active window: the gold border runs down its left edge.
        edge = (x + 1, HEADER_HEIGHT + y + ACTIVE_EDGE_DOWN)
        self.assertTrue(wait_until(lambda: pixel(container, *edge) == BRAND_ACCENT, WINDOW_TIMEOUT),
                        "the help window is not active: %s at %s" % (pixel(container, *edge), edge))
        # No second help window: nothing on the screen tells of the first page any more (the minimised
        # window's bar at the foot of the area is gone with it).
        self.assertNotIn("hilfea", letters(screen_text(container)))
        self.assertEqual(self.nyx.read_log().count("addWindow title="), 2, "a second help window was opened")


class MaximizeTest(MdiTestCase):
    PLACED = (140, 110, 760, 540)

    def test_maximising_fills_the_work_area_inside_the_frame(self):
        nyx = self.start_nyx()
        a, container = self.open_parent(nyx)
        self.activate(container)
        # The user places the window first: the container keeps that rectangle as its normal one.
        time.sleep(0.6)
        xdotool("windowsize", "--sync", container, str(self.PLACED[2]), str(self.PLACED[3]))
        xdotool("windowmove", "--sync", container, str(self.PLACED[0]), str(self.PLACED[1]))
        self.wait_in(nyx, "settings.log", r"CONTAINER save key=%s pos=\d+,\d+ size=%dx%d"
                     % (CONTAINER_KEY, self.PLACED[2], self.PLACED[3]))
        normal = client_geometry(container)
        maximize(container)
        self.wait_in(nyx, "settings.log", r"container/applyVisualMaximize applied")
        area_x, area_y, area_w, area_h = work_area()
        # The frame of the window once it is no longer in the window manager's maximised state.
        wanted = lambda: (lambda l, r, t, b: (area_x + l, area_y + t, area_w - l - r - 1, area_h - t - b - 1))(
            *frame_extents(container))
        self.assertTrue(wait_until(lambda: client_geometry(container) == wanted(), 5),
                        "client %s, wanted %s; settings.log:\n%s" % (client_geometry(container), wanted(),
                                                                    self.read(nyx, "settings.log")[-3000:]))
        self.assertTrue(wait_until(lambda: self.settings_group(nyx.root, CONTAINER_KEY).get("windowIsMaximized") == "1",
                                   5), self.settings_group(nyx.root, CONTAINER_KEY))

        filled = client_geometry(container)

        # A second maximise at once is ignored; one after half a second restores.
        maximize(container)
        self.wait_in(nyx, "settings.log", r"event=maximized \(suppressed, already visual-max\)")
        # The window still covers the work area as it did.
        covers = lambda now: (now[0] <= filled[0] and now[1] <= filled[1] and now[0] + now[2] >= filled[0] + filled[2]
                              and now[1] + now[3] >= filled[1] + filled[3])
        self.assertTrue(covers(client_geometry(container)),
                        "%s after the ignored maximise, filled %s" % (client_geometry(container), filled))
        # The window manager may drop a state request that comes while it is still busy with the last one:
        # the click is repeated a few times at most. The clicks are a user's, not a feedback loop: each comes
        # after a pause the container's loop guard resets on, or it freezes the size for four seconds.
        restored = r"event=maximized \(second click, restore\)"
        for _ in range(3):
            time.sleep(LOOP_GUARD_PAUSE)
            maximize(container, on=False)
            time.sleep(LOOP_GUARD_PAUSE)
            maximize(container)
            if wait_until(lambda: re.search(restored, self.read(nyx, "settings.log")), 3):
                break
        self.wait_in(nyx, "settings.log", restored)
        # The window is back in the rectangle the user gave it, and stays there.
        self.assertTrue(wait_until(lambda: client_geometry(container) == normal, 5),
                        "restored to %s, placed at %s; %s; settings.log:\n%s"
                        % (client_geometry(container), normal,
                           [line for line in nyx.read_log().splitlines() if "checkGeometryLoop" in line],
                           self.read(nyx, "settings.log")[-3000:]))
        time.sleep(1)
        self.assertEqual(client_geometry(container), normal)

        # A double click on a sub-window's title bar fills the area; a second one gives the old rectangle back.
        self.activate(container)
        shot = os.path.join(nyx.root.path, "container.png")
        size = lambda: sub_window_size(container, shot, HEADER_HEIGHT + ACTIVE_EDGE_DOWN, ACTIVE_EDGE_DOWN)
        before = wait_until(lambda: (lambda found: found if found[0] > 0 and found[1] > 0 else None)(size()),
                            WINDOW_TIMEOUT)
        self.assertIsNotNone(before, "the active sub-window's border is not on the screen")
        area = (normal[2], normal[3] - HEADER_HEIGHT)
        time.sleep(0.5)
        xdotool("mousemove", "--window", container, "150", str(HEADER_HEIGHT + 10))
        xdotool("click", "--repeat", "2", "--delay", "80", "1")
        grown = wait_until(lambda: (lambda found: found if found[0] > before[0] and found[1] > before[1] else None)(
            size()), WINDOW_TIMEOUT)
        self.assertIsNotNone(grown, "the sub-window did not fill the area: %s, was %s" % (size(), before))
        self.assertGreater(grown[0], area[0] * 0.9, (grown, area))
        time.sleep(0.3)
        xdotool("click", "--repeat", "2", "--delay", "80", "1")
        self.assertTrue(wait_until(lambda: size() == before, WINDOW_TIMEOUT),
                        "the sub-window is %s after the second double click, was %s" % (size(), before))

        # The program ends: its window goes, and with the last one the container.
        a.send(program_stop())
        self.assertTrue(wait_until(lambda: not nyx.find_windows(CONTAINER_TITLE), WINDOW_TIMEOUT))
        self.assertTrue(nyx.running())


class GeometryTest(MdiTestCase):
    MOVED_TO = (140, 110, 760, 540)
    FORM_AT = (60, 40)

    def test_the_client_geometry_and_a_forms_place_survive_a_restart(self):
        root = NyxRoot()
        self.addCleanup(root.cleanup)
        nyx = self.start_nyx(root)
        a, container = self.open_parent(nyx)
        time.sleep(0.6)
        xdotool("windowsize", "--sync", container, str(self.MOVED_TO[2]), str(self.MOVED_TO[3]))
        xdotool("windowmove", "--sync", container, str(self.MOVED_TO[0]), str(self.MOVED_TO[1]))
        self.wait_in(nyx, "settings.log", r"CONTAINER save key=%s pos=\d+,\d+ size=760x540" % CONTAINER_KEY)
        placed = client_geometry(container)
        group = self.settings_group(root, CONTAINER_KEY)
        self.assertEqual((int(group["posX"]), int(group["posY"]), int(group["width"]), int(group["height"])), placed)
        a.close()
        nyx.stop()

        # Where the form's own geometry code keeps the place its sub-window was dragged to.
        with open(os.path.join(root.settings_dir, "settings.ini"), "a", encoding="utf-8") as out:
            out.write("\n[Auftrag_1--f_a1]\nposX=%d\nposY=%d\n" % self.FORM_AT)

        restarted = self.start_nyx(root)
        _, container = self.open_parent(restarted)
        self.wait_in(restarted, "settings.log", r"CONTAINER restore apply-pos key=%s pos=%d,%d"
                     % (CONTAINER_KEY, placed[0], placed[1]))
        self.assertTrue(wait_until(lambda: client_geometry(container) == placed, WINDOW_TIMEOUT),
                        "restored %s, saved %s" % (client_geometry(container), placed))
        # The active sub-window's gold border runs down its left edge at the saved place.
        border = (self.FORM_AT[0] + 1, HEADER_HEIGHT + self.FORM_AT[1] + 60)
        self.assertTrue(wait_until(lambda: pixel(container, *border) == BRAND_ACCENT, 5),
                        "pixel %s at %s" % (pixel(container, *border), border))

        # Dragging the left edge 100 px to the left: the sub-window keeps its place on the screen.
        x, y, width, height = client_geometry(container)
        on_screen = (x + border[0], y + border[1])
        xdotool("windowmove", "--sync", container, str(x - 100), str(y))
        xdotool("windowsize", "--sync", container, str(width + 100), str(height))
        self.assertTrue(wait_until(lambda: client_geometry(container)[0] == x - 100, 5), client_geometry(container))
        self.assertTrue(wait_until(lambda: pixel("root", *on_screen) == BRAND_ACCENT, 5),
                        "pixel %s at %s on the screen" % (pixel("root", *on_screen), on_screen))


class SubWindowSizeTest(MdiTestCase):
    FORM_KEY = "Auftrag_1--f_a1"
    GROWN_BY = (150, 90)
    # A row and a column that cross the first sub-window (at the area's top left) but no other gold.
    ROW, COLUMN = HEADER_HEIGHT + 150, 100

    def sub_window_size(self, container):
        return sub_window_size(container, os.path.join(self.root.path, "container.png"), self.ROW, self.COLUMN)

    def open_first_window(self):
        nyx = self.start_nyx(self.root)
        a, container = self.open_parent(nyx)
        self.activate(container)
        return nyx, a, container

    def test_a_sub_window_dragged_larger_keeps_that_size_after_a_restart(self):
        self.root = NyxRoot()
        self.addCleanup(self.root.cleanup)
        nyx, a, container = self.open_first_window()
        content = self.wait_in(nyx, "settings.log",
                               r"FORM restore apply-size key=%s size=(\d+)x(\d+) source=content" % self.FORM_KEY)
        first = (int(content.group(1)), int(content.group(2)))
        self.assertTrue(wait_until(lambda: self.sub_window_size(container) == first, 5),
                        "sub-window %s, sized from the content %s" % (self.sub_window_size(container), first))

        # The user drags the bottom right corner with the mouse; the sub-window grows with it.
        grab = (first[0] - 2, HEADER_HEIGHT + first[1] - 2)
        mouse_drag(container, grab, (grab[0] + self.GROWN_BY[0], grab[1] + self.GROWN_BY[1]), steps=12)
        grown = (first[0] + self.GROWN_BY[0], first[1] + self.GROWN_BY[1])
        self.assertTrue(wait_until(lambda: self.sub_window_size(container) == grown, 5),
                        "sub-window %s after the drag, wanted %s" % (self.sub_window_size(container), grown))

        # The user closes the container, the program closes its window, and the form is saved: its size
        # is the user's now.
        time.sleep(CLOSE_GRACE_SECONDS)
        nyx.close_window(container)
        reply = a.fgl.read_reply(timeout=10)
        self.assertEqual((reply.tag, reply.get("ID")), ("TRIGGERED", "INTERRUPT"))
        a.send(element("CLOSEWINDOW", {"WINDOW": "w_a1"}))
        saved = self.wait_in(nyx, "settings.log", r"FORM save key=%s mdi=1 maximized=0 pos=-?\d+,-?\d+ "
                             r"size=(\d+)x(\d+) sizeOwner=(\w+)$" % self.FORM_KEY)
        self.assertEqual(((int(saved.group(1)), int(saved.group(2))), saved.group(3)), (grown, "user"))
        group = self.settings_group(self.root, self.FORM_KEY)
        self.assertEqual((int(group["width"]), int(group["height"])), grown)
        a.close()
        nyx.stop()

        # After a restart the sub-window opens at the dragged size.
        restarted, _, container = self.open_first_window()
        self.wait_in(restarted, "settings.log", r"FORM restore key=%s mdi=1 savedSize=%dx%d "
                     % ((self.FORM_KEY,) + grown))
        self.assertTrue(wait_until(lambda: self.sub_window_size(container) == grown, 5),
                        "sub-window %s after the restart, dragged to %s" % (self.sub_window_size(container), grown))

if __name__ == "__main__":
    unittest.main()

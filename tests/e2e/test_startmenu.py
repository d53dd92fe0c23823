"""The start menu of a master program on the real NYX5: the program sends its catalogue (.4sm: Stammdaten
with the subgroup Preise before the command Kunden, and Verkauf) with its main window. Double-clicking a
command asks the server to start it (TRIGGERED ID="EXEC"); double-clicking a group only opens it, and
the open groups are remembered per company and form. As menu bar, the keyboard reaches the commands. The
commands are also programs to pick in the universal search (Ctrl+K). The opened group shows its open arrow."""

import os
import re
import time

from fakefgl import base64_text, element, program_startup
from nyxprocess import read_text, wait_until
from programcase import WINDOW_TIMEOUT, ProgramTestCase, read_screen_fixture, xdotool
from screenshots import screenshot
from test_overlays import window_geometry

PROGRAM_ID = 1
PROGRAM_PID = 4700
COMPANY = "01"
GROUP = "01--f_main"
SEARCH_POPUP_WIDTH = 500
SEARCH_POPUP_TITLE = "NYX - Korvel Desktop Client"
# The arrows of the tree are black; the text is dark grey and the selection light.
ARROW_DARKNESS = 150
# Black pixels the open arrow shows at the least.
ARROW_PIXELS = 8


def text_lines(width, height, pixels, left, top):
    """(top, bottom) of each run of lines holding dark pixels right of left and below top."""
    lines = []
    previous = False
    for y in range(top, height):
        row = pixels[3 * width * y:3 * width * (y + 1)]
        dark = any(sum(row[3 * x:3 * x + 3]) < 250 for x in range(left, width - 10))
        if dark and not previous:
            lines.append([y, y])
        elif dark:
            lines[-1][1] = y
        previous = dark
    return [tuple(line) for line in lines]


def tree_left(width, height, pixels):
    """Where the tree begins: right of the form's white panel, found on the window's middle line (half
    the width when there is no such panel)."""
    y = height // 2
    row = pixels[3 * width * y:3 * width * (y + 1)]
    white = [x for x in range(2 * width // 3) if tuple(row[3 * x:3 * x + 3]) == (255, 255, 255)]
    return white[-1] + 10 if white else width // 2


class StartMenuTest(ProgramTestCase):
    def open_master(self):
        os.makedirs(self.nyx.root.settings_dir, exist_ok=True)
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_master.42r", envelope_id=PROGRAM_ID),
                  element("OPENWINDOWWITHFORM",
                          {"WINDOW": "w_main", "SOURCE": "f_main", "ID": 2, "COMPANY_ID": COMPANY},
                          element("XMLFORM", None, text=base64_text(read_screen_fixture("master_form.xml")))),
                  element("FILE", {"NAME": "main.4sm"}, text=base64_text(read_screen_fixture("main.4sm"))),
                  element("WAITFOREVENT"))
        self.window = self.nyx.wait_for_window("^w_main$", timeout=WINDOW_TIMEOUT)
        xdotool("windowactivate", "--sync", self.window)
        time.sleep(0.5)

    def tree_lines(self):
        """The middle point of each entry the tree shows, top to bottom (the tree stands right of the
        form, below the header bar)."""
        width, height, pixels = screenshot(self.window, os.path.join(self.nyx.root.path, "tree.png"))
        left = tree_left(width, height, pixels)
        return [(left + 40, (top + bottom) // 2) for top, bottom in text_lines(width, height, pixels, left, 60)]

    def double_click(self, point):
        xdotool("mousemove", "--window", self.window, str(point[0]), str(point[1]))
        xdotool("click", "--repeat", "2", "--delay", "80", "1")

    def settings_text(self):
        return read_text(os.path.join(self.nyx.root.settings_dir, "settings.ini"))

    def test_commands_start_programs_and_groups_are_remembered(self):
        self.open_master()
        lines = self.tree_lines()
        self.assertEqual(len(lines), 2, lines)  # Stammdaten, Verkauf
        self.double_click(lines[0])
        self.fgl.expect_no_reply(wait=0.8)
        self.assertTrue(wait_until(lambda: re.search(r"(?m)^Stammdaten\\setAutoExpanded=1$",
                                                     self.group_text()), 5), self.settings_text())

        lines = self.tree_lines()
        self.assertEqual(len(lines), 4, lines)  # Stammdaten, Preise, Kunden, Verkauf
        self.double_click(lines[2])
        self.assertEqual(self.fgl.read_line(), '<TRIGGERED ID="EXEC" PROGRAMNAME="p_kunde"/>')
        self.fgl.expect_no_reply(wait=0.5)

        self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT"))
        time.sleep(0.3)
        self.double_click(lines[3])
        lines = self.tree_lines()
        self.assertEqual(len(lines), 5, lines)
        self.double_click(lines[4])
        root, _ = self.read_triggered()
        self.assertEqual((root.get("ID"), root.get("PROGRAMNAME")), ("EXEC", 'p_angebot & "neu"'))

    def test_an_opened_group_shows_its_open_arrow(self):
        self.open_master()
        self.double_click(self.tree_lines()[0])
        self.assertTrue(wait_until(lambda: len(self.tree_lines()) == 4, 5))
        width, height, pixels = screenshot(self.window, os.path.join(self.nyx.root.path, "opened.png"))
        left = tree_left(width, height, pixels)
        # Stammdaten (opened and selected), Preise, Kunden, Verkauf.
        opened, _, _, closed = text_lines(width, height, pixels, left, 60)

        def dark(x, y):
            return sum(pixels[3 * (width * y + x):3 * (width * y + x) + 3]) < ARROW_DARKNESS

        # Left of the top level's texts (where Verkauf's begins) stands the opened group's arrow.
        text_start = min(x for y in range(closed[0], closed[1] + 1) for x in range(left, width) if dark(x, y))
        arrow = [(x, y) for y in range(opened[0], opened[1] + 1) for x in range(left, text_start - 1) if dark(x, y)]
        self.assertGreaterEqual(len(arrow), ARROW_PIXELS, "no arrow beside the opened group")
        # It points down: wider than high.
        xs = [x for x, _ in arrow]
        ys = [y for _, y in arrow]
        self.assertGreater(max(xs) - min(xs), max(ys) - min(ys), arrow)

    def group_text(self):
        text = self.settings_text()
        match = re.search(r"(?ms)^\[%s\]$(.*?)(^\[|\Z)" % re.escape(GROUP), text)
        return match.group(1) if match else ""

    def test_nothing_is_remembered_when_switched_off(self):
        self.restart(local_settings="[General]\nrememberMainMenu=2\n")
        self.open_master()
        self.double_click(self.tree_lines()[0])
        self.assertTrue(wait_until(lambda: len(self.tree_lines()) == 4, 5))
        self.assertNotIn("setAutoExpanded", self.settings_text())

    def test_menu_bar_is_reached_by_the_keyboard(self):
        self.restart(local_settings="[General]\nstartMenuPosition=menu\n")
        self.open_master()
        # Alt+S opens Stammdaten on its first entry, the submenu Preise; Down reaches Kunden.
        xdotool("key", "--clearmodifiers", "alt+s")
        time.sleep(0.4)
        xdotool("key", "Down", "Return")
        self.assertEqual(self.fgl.read_line(), '<TRIGGERED ID="EXEC" PROGRAMNAME="p_kunde"/>')

    def search_popup(self):
        for window in self.nyx.find_windows(".*"):
            if (self.nyx.window_title(window) == SEARCH_POPUP_TITLE and
                    window_geometry(window)[2] == SEARCH_POPUP_WIDTH):
                return window
        return None

    def test_ctrl_k_starts_a_program_of_the_start_menu_through_the_master(self):
        # The catalogue arrives before the popup was ever opened.
        self.open_master()
        xdotool("key", "--clearmodifiers", "ctrl+k")
        self.assertTrue(wait_until(self.search_popup, WINDOW_TIMEOUT), "no search popup")
        time.sleep(0.3)
        xdotool("type", "--delay", "40", "kunden")
        xdotool("key", "--clearmodifiers", "Return")
        # No dashboard tells a company and database: the bare program.
        self.assertEqual(self.fgl.read_line(), '<TRIGGERED ID="EXEC" PROGRAMNAME="fglgo p_kunde"/>')
        self.assertTrue(wait_until(lambda: not self.search_popup(), WINDOW_TIMEOUT))
        self.fgl.expect_no_reply(wait=0.5)

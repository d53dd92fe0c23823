"""Ring menus on the real NYX5: a program opens its customer window and runs a MENU with three options;
the user chooses an option by mouse, by its function key or by its letter. Before any window the same MENU
comes up as a dialog box. Replies are compared as parsed XML."""

import os
import re
import subprocess
import time
import unittest

from fakefgl import FakeFgl, element, program_startup
from nyxprocess import NyxProcess, wait_until
from programcase import WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, read_screen_fixture, xdotool
from screenshots import screenshot

PROGRAM_ID = 1
PROGRAM_PID = 4500
# The window manager needs a moment after the activation before the keyboard reaches the menu.
SETTLE_SECONDS = 0.3
FOCUS_LINE = re.compile(r"MENUTRACE \S+ focusChanged .* -> (\S+\['[^']*'[^\]]*\]|\S+)$", re.MULTILINE)


def menu_command(style=None):
    attributes = {"TITLE": " Kunden ", "CONTEXT": 0}
    if style is not None:
        attributes["STYLE"] = style
    return element("MENU", attributes,
                   element("MENUCOMMAND", {"ID": 1, "TEXT": "Neu", "DESCRIPTION": "Neuer Kunde", "KEYS": "3005"}),
                   element("MENUCOMMAND", {"ID": 2, "TEXT": "Suchen", "DESCRIPTION": "Kunden suchen"}),
                   element("MENUCOMMAND", {"ID": 3, "TEXT": "Ende", "DESCRIPTION": "Programm beenden",
                                           "KEYS": "27"}))


def open_customer_window():
    return open_window_with_form("w_cust", "f_custinput", read_screen_fixture("custinput_form.xml"), 2)


def window_geometry(window):
    """(x, y, width, height) of an X window on the screen."""
    result = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                            check=True)
    values = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


class MenuTestCase(ProgramTestCase):
    # The menu trace names the widget that gets the focus: the test finds an option under the mouse by it.
    def setUp(self):
        self.nyx = NyxProcess(args=["-D"], env={"NYX_MENUTRACE": "1"})
        self.addCleanup(self.nyx.cleanup)
        self.nyx.start()
        self.fgl = FakeFgl.connect(self.nyx.port)
        self.addCleanup(self.fgl.close)

    def start_menu(self, *more):
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_cust.42r", envelope_id=PROGRAM_ID),
                  open_customer_window(), menu_command(), *more, element("WAITFOREVENT"))
        self.window = self.nyx.wait_for_window("^w_cust$")
        xdotool("windowactivate", "--sync", self.window)
        self.assertTrue(wait_until(lambda: self.focused_widget() == "QPushButton['&Neu']", WINDOW_TIMEOUT),
                        self.focused_widget())
        time.sleep(SETTLE_SECONDS)

    def wait_again(self, *commands):
        self.send(PROGRAM_ID, PROGRAM_PID, *commands, element("WAITFOREVENT"))

    def focused_widget(self):
        found = FOCUS_LINE.findall(self.nyx.read_log())
        return found[-1] if found else None

    def assert_menu_reply(self, expected_id):
        root, values = self.read_triggered()
        self.assertEqual(set(root.attrib.items()), {("ID", expected_id), ("BUFFERTOUCHED", "0"),
                                                    ("LASTCURSOR", "1"), ("ENVELOPEID", str(PROGRAM_ID))})
        self.assertEqual(values, {})
        self.fgl.expect_no_reply(wait=0.5)

    def option_position(self, caption):
        """The screen point of the option: the mouse is pressed down the menu column until the focus trace
        names the option; the press is then released outside any option, so nothing is chosen."""
        x, y, width, height = window_geometry(self.window)
        column_x = x + width - 60
        for offset in range(40, height - 20, 8):
            xdotool("mousemove", "--sync", str(column_x), str(y + offset))
            xdotool("mousedown", "1")
            focused = self.focused_widget()
            xdotool("mousemove", "--sync", str(x + 10), str(y + height // 2))
            xdotool("mouseup", "1")
            if focused == "QPushButton['&%s']" % caption:
                return column_x, y + offset
        self.fail("no option %r in the menu column" % caption)


class RingMenuTest(MenuTestCase):
    def test_clicking_an_option_sends_its_id_without_infield(self):
        self.start_menu()
        x, y = self.option_position("Suchen")
        self.fgl.expect_no_reply(wait=0.3)
        xdotool("mousemove", "--sync", str(x), str(y))
        xdotool("click", "1")
        self.assert_menu_reply("2")

    def test_function_key_and_letter_choose_their_options(self):
        self.start_menu()
        xdotool("key", "--clearmodifiers", "F6")
        self.assert_menu_reply("1")
        self.wait_again()
        xdotool("key", "--clearmodifiers", "s")
        self.assert_menu_reply("2")

    def test_the_built_in_shortcut_of_an_option_chooses_it(self):
        # The built-in shortcut list gives "Suchen" Ctrl+F (its tooltip names it).
        self.start_menu()
        xdotool("key", "--clearmodifiers", "ctrl+f")
        self.assert_menu_reply("2")

    def test_hidden_options_cannot_be_chosen_and_next_option_takes_the_focus(self):
        self.start_menu()
        self.wait_again(element("HIDEOPTION", {"NAME": "_ALL_"}), element("SHOWOPTION", {"NAME": "Ende"}),
                        element("SHOWOPTION", {"NAME": "Suchen"}), element("NEXTOPTION", {"OPTION": " Suchen "}))
        self.assertTrue(wait_until(lambda: self.focused_widget() == "QPushButton['&Suchen']", WINDOW_TIMEOUT),
                        self.focused_widget())
        time.sleep(SETTLE_SECONDS)
        # Neu is hidden: neither its function key nor its letter chooses it.
        xdotool("key", "--clearmodifiers", "F6")
        xdotool("key", "--clearmodifiers", "n")
        self.fgl.expect_no_reply(wait=0.5)
        xdotool("key", "--clearmodifiers", "Return")
        self.assert_menu_reply("2")

        self.wait_again(element("SHOWOPTION", {"NAME": "_all_"}))
        time.sleep(SETTLE_SECONDS)
        xdotool("key", "--clearmodifiers", "F6")
        self.assert_menu_reply("1")


    def exit_tile_pixels(self, name):
        """Pixels of the dark red icon tile of the exit option ("Ende"), which a disabled menu greys out."""
        width, height, pixels = screenshot(self.window, os.path.join(self.nyx.root.path, name))
        return sum(1 for offset in range(0, 3 * width * height, 3)
                   if pixels[offset] - pixels[offset + 2] >= 60 and pixels[offset] < 200 and pixels[offset + 1] < 120)

    def test_the_ring_menu_is_switched_off_while_the_program_works(self):
        self.start_menu()
        idle = self.exit_tile_pixels("idle.png")
        self.assertGreater(idle, 500)
        x, y = self.option_position("Suchen")
        xdotool("mousemove", "--sync", str(x), str(y))
        xdotool("click", "1")
        self.assert_menu_reply("2")
        # The program works: the menu is switched off (its exit tile greyed), and neither a click nor a key
        # chooses an option.
        self.assertTrue(wait_until(lambda: self.exit_tile_pixels("busy.png") < idle // 2, 5),
                        (idle, self.exit_tile_pixels("busy.png")))
        xdotool("click", "1")
        xdotool("key", "--clearmodifiers", "F6")
        self.fgl.expect_no_reply(wait=0.5)
        # The next wait switches the menu on again; the keys it refused are not sent late.
        self.wait_again()
        self.assertTrue(wait_until(lambda: self.exit_tile_pixels("again.png") == idle, 5),
                        (idle, self.exit_tile_pixels("again.png")))
        self.fgl.expect_no_reply(wait=0.5)
        xdotool("key", "--clearmodifiers", "F6")
        self.assert_menu_reply("1")


def input_command():
    return element("INPUT", {"CONTEXT": 1, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                   element("EVENTS", None, element("ON_ACTION_EVENT", {"ID": 21, "ACTION": "druck"})),
                   element("FIELDLIST", None, element("FIELD", {"NAME": "custno"}),
                           element("FIELD", {"NAME": "custname"})))


class MenuAndInputTest(MenuTestCase):
    """The everyday round: an option of the ring menu starts an INPUT on the same window; the menu gives
    way to the action panel and the fields, and once the program ends the INPUT the ring menu takes the
    keyboard again."""

    def test_the_ring_menu_comes_back_after_an_input(self):
        self.start_menu()
        xdotool("key", "--clearmodifiers", "n")
        self.assert_menu_reply("1")
        self.wait_again(input_command())
        self.assertTrue(wait_until(lambda: (self.focused_widget() or "").startswith("Edit"), WINDOW_TIMEOUT),
                        self.focused_widget())
        time.sleep(SETTLE_SECONDS)
        # The menu's letters now type into the field; F12 accepts the INPUT with what was typed.
        xdotool("type", "--delay", "50", "s7")
        xdotool("key", "--clearmodifiers", "F12")
        root, values = self.read_triggered()
        self.assertEqual(root.get("ID"), "ACCEPT")
        self.assertEqual(values.get("custno"), "7")
        self.fgl.expect_no_reply(wait=0.5)

        self.wait_again(element("FREE", {"TYPE": "INPUT", "CONTEXT": 1}))
        self.assertTrue(wait_until(lambda: self.focused_widget() == "QPushButton['&Neu']", WINDOW_TIMEOUT),
                        self.focused_widget())
        time.sleep(SETTLE_SECONDS)
        xdotool("key", "--clearmodifiers", "s")
        root, values = self.read_triggered()
        self.assertEqual((root.get("ID"), root.get("ENVELOPEID")), ("2", str(PROGRAM_ID)))
        self.assertNotIn("INFIELD", root.attrib)
        self.assertEqual(values, {})
        self.fgl.expect_no_reply(wait=0.5)


def pulldown_command():
    return element("MENU", {"TITLE": "Suchen nach", "STYLE": "pulldown", "CONTEXT": 1},
                   element("MENUCOMMAND", {"ID": 11, "TEXT": "Nummer", "DESCRIPTION": "Nach Nummer"}),
                   element("MENUCOMMAND", {"ID": 12, "TEXT": "Name", "DESCRIPTION": "Nach Name"}),
                   element("MENUCOMMAND", {"ID": 13, "TEXT": "Ende", "DESCRIPTION": "Zur\u00fcck"}))


def write_theme(root, theme):
    """Chooses the light (0) or dark (1) theme in the client's configuration."""
    config = os.path.join(root.config_home, "Korvel AG")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "Korvel Desktop Client.conf"), "w", encoding="utf-8") as out:
        out.write("[appearance]\ntheme=%d\n" % theme)


def key_glyph(width, pixels, top, edge):
    """The places of the light pixels in the key picture at the left of an option row (edge x edge from
    top), and the picture's own colour: the one most of its pixels have."""
    counts = {}
    light = set()
    for y in range(top, top + edge):
        for x in range(edge):
            pixel = tuple(pixels[3 * (width * y + x):3 * (width * y + x) + 3])
            counts[pixel] = counts.get(pixel, 0) + 1
            if sum(pixel) > 600:
                light.add((x, y - top))
    return light, max(counts, key=counts.get)


class PulldownTest(MenuTestCase):
    """The program answers the ring-menu choice "Suchen" with a pulldown MENU: a popup of numbered options
    beside the chosen option, chosen by its number; closing it without a choice takes its exit option. Each
    option shows its key, the digit that chooses it, as a picture at its left: a light glyph on the option's
    colour, in the light and in the dark theme."""

    # A restart keeps the menu trace on.
    NYX_ENV = {"NYX_MENUTRACE": "1"}
    OPTIONS = 3
    # Light pixels a key glyph draws at the least; fewer means no key picture.
    GLYPH_PIXELS = 30

    def open_pulldown(self):
        self.start_menu()
        xdotool("key", "--clearmodifiers", "s")
        self.assert_menu_reply("2")
        self.wait_again(pulldown_command())
        self.assertTrue(wait_until(lambda: self.focused_widget() == "QPushButton['Nummer']", WINDOW_TIMEOUT),
                        self.focused_widget())
        time.sleep(SETTLE_SECONDS)

    def assert_pulldown_reply(self, expected_id):
        root, _ = self.read_triggered()
        self.assertEqual((root.get("ID"), root.get("ENVELOPEID")), (expected_id, str(PROGRAM_ID)))
        self.assertNotIn("INFIELD", root.attrib)
        self.fgl.expect_no_reply(wait=0.5)

    def test_the_number_key_chooses_and_the_ring_menu_works_again_after_the_pulldown(self):
        self.open_pulldown()
        # A key that names no option does nothing; the digit of the second option chooses it.
        xdotool("key", "--clearmodifiers", "0")
        xdotool("key", "--clearmodifiers", "space")
        self.fgl.expect_no_reply(wait=0.5)
        xdotool("key", "--clearmodifiers", "2")
        self.assert_pulldown_reply("12")
        # The program ends the pulldown MENU and waits in its ring menu again: the popup no longer holds
        # the keyboard, the ring menu's keys reach their options.
        self.wait_again(element("FREE", {"TYPE": "MENU", "CONTEXT": 1}))
        self.assertTrue(wait_until(lambda: (self.focused_widget() or "").startswith("QPushButton['&"),
                                   WINDOW_TIMEOUT), self.focused_widget())
        time.sleep(SETTLE_SECONDS)
        xdotool("key", "--clearmodifiers", "F6")
        self.assert_menu_reply("1")

    def test_escape_takes_the_exit_option(self):
        self.open_pulldown()
        xdotool("key", "--clearmodifiers", "Escape")
        self.assert_pulldown_reply("13")

    def assert_key_pictures(self, theme):
        write_theme(self.nyx.root, theme)
        self.restart()
        self.open_pulldown()
        popup = self.nyx.wait_for_window("^Suchen nach$")
        width, height, pixels = screenshot(popup, os.path.join(self.nyx.root.path, "pulldown.png"))
        row = height // self.OPTIONS
        # The key picture is a square as high as its option, less a border.
        edge = row * 3 // 4
        glyphs = []
        for option in range(self.OPTIONS):
            top = option * row + (row - edge) // 2
            glyph, colour = key_glyph(width, pixels, top, edge)
            middle = top + edge // 2
            caption_background = tuple(pixels[3 * (width * middle + width - 12):3 * (width * middle + width - 11)])
            self.assertNotEqual(colour, caption_background, "option %d: no key picture" % (option + 1))
            self.assertGreater(len(glyph), self.GLYPH_PIXELS, "option %d: no key glyph" % (option + 1))
            glyphs.append(glyph)
        # Each key has its own glyph: "1" is not drawn like "2".
        self.assertGreater(len(glyphs[0] ^ glyphs[1]), self.GLYPH_PIXELS)
        self.assertGreater(len(glyphs[1] ^ glyphs[2]), self.GLYPH_PIXELS)

    def test_key_pictures_in_the_light_theme(self):
        self.assert_key_pictures(theme=0)

    def test_key_pictures_in_the_dark_theme(self):
        self.assert_key_pictures(theme=1)


class DialogMenuTest(MenuTestCase):
    def test_menu_before_any_window_comes_up_as_a_dialog(self):
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_cust.42r", envelope_id=PROGRAM_ID),
                  menu_command(style=""), element("WAITFOREVENT"))
        dialog = self.nyx.wait_for_window("^Kunden$")
        self.assertEqual(self.nyx.find_windows("^dummy_korvel$"), [])
        xdotool("windowactivate", "--sync", dialog)
        # Keys typed right after the dialog came up are swallowed for a moment (no blind choice).
        time.sleep(1.2)
        xdotool("key", "--clearmodifiers", "s")
        root, _ = self.read_triggered()
        self.assertEqual((root.get("ID"), root.get("ENVELOPEID")), ("2", str(PROGRAM_ID)))
        self.assertNotIn("INFIELD", root.attrib)
        # The program ends the MENU: the dialog goes.
        self.send(PROGRAM_ID, PROGRAM_PID, element("FREE", {"TYPE": "MENU"}))
        self.assertTrue(wait_until(lambda: not self.nyx.find_windows("^Kunden$"), WINDOW_TIMEOUT))


    def test_arrow_keys_return_and_escape_in_the_dialog(self):
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_cust.42r", envelope_id=PROGRAM_ID),
                  menu_command(style=""), element("WAITFOREVENT"))
        dialog = self.nyx.wait_for_window("^Kunden$")
        xdotool("windowactivate", "--sync", dialog)
        self.assertTrue(wait_until(lambda: self.focused_widget() == "QPushButton['&Neu']", WINDOW_TIMEOUT),
                        self.focused_widget())
        time.sleep(1.2)
        # Left from the first button wraps round to the last; Right comes back; Return clicks the focused one.
        xdotool("key", "--clearmodifiers", "Left")
        self.assertTrue(wait_until(lambda: self.focused_widget() == "QPushButton['&Ende']", WINDOW_TIMEOUT),
                        self.focused_widget())
        xdotool("key", "--clearmodifiers", "Right", "Right")
        self.assertTrue(wait_until(lambda: self.focused_widget() == "QPushButton['&Suchen']", WINDOW_TIMEOUT),
                        self.focused_widget())
        xdotool("key", "--clearmodifiers", "Return")
        root, _ = self.read_triggered()
        self.assertEqual((root.get("ID"), root.get("ENVELOPEID")), ("2", str(PROGRAM_ID)))
        self.fgl.expect_no_reply(wait=0.5)
        # Escape does not just close a MENU's dialog: it chooses the dialog's "Ende" option.
        self.wait_again()
        time.sleep(SETTLE_SECONDS)
        xdotool("key", "--clearmodifiers", "Escape")
        root, _ = self.read_triggered()
        self.assertEqual(root.get("ID"), "3")
        self.assertTrue(self.nyx.find_windows("^Kunden$"))
        self.fgl.expect_no_reply(wait=0.5)


if __name__ == "__main__":
    unittest.main()

"""The program's style file written for the light look serves the dark theme: with the dark theme chosen,
a style "LineEdit:focus" with the background #005a9f paints the focused field gold (#c8a862). The gold
follows the focus from field to field, so it is the field's own colour and not the window's. The light
theme leaves the style as written: the focused field is blue."""

import os
import time

from fakefgl import base64_text, element, program_startup
from programcase import WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, read_screen_fixture, xdotool
from screenshots import screenshot

PROGRAM_ID = 1
PROGRAM_PID = 4800
GOLD = (0xc8, 0xa8, 0x62)
BLUE = (0x00, 0x5a, 0x9f)
STYLE = ('<StyleList><Style name="LineEdit:focus">'
         '<StyleAttribute name="background-color" value="#005a9f"/></Style></StyleList>')


def pixels_of(colour, window, path):
    width, height, pixels = screenshot(window, path)
    return {(x, y) for y in range(height) for x in range(width)
            if tuple(pixels[3 * (width * y + x):3 * (width * y + x) + 3]) == colour}


class ThemeStyleTest(ProgramTestCase):
    def test_dark_theme_paints_the_focused_field_gold(self):
        self.assert_focused_field_painted(theme=1, colour=GOLD)

    def test_light_theme_keeps_the_style_as_written(self):
        self.assert_focused_field_painted(theme=0, colour=BLUE)

    def assert_focused_field_painted(self, theme, colour):
        config = os.path.join(self.nyx.root.config_home, "Korvel AG")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "Korvel Desktop Client.conf"), "w", encoding="utf-8") as out:
            out.write("[appearance]\ntheme=%d\n" % theme)
        self.restart()
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_cust.42r", envelope_id=PROGRAM_ID),
                  element("FILE", {"NAME": "p_cust.4st"}, text=base64_text(STYLE)),
                  open_window_with_form("w_cust", "f_custinput", read_screen_fixture("custinput_form.xml"), 2),
                  element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                          element("FIELDLIST", None, element("FIELD", {"NAME": "custno"}),
                                  element("FIELD", {"NAME": "custname"}))),
                  element("WAITFOREVENT"))
        window = self.nyx.wait_for_window("^w_cust$", timeout=WINDOW_TIMEOUT)
        xdotool("windowactivate", "--sync", window)
        time.sleep(0.5)
        first = pixels_of(colour, window, os.path.join(self.nyx.root.path, "first.png"))
        xdotool("key", "Tab")
        time.sleep(0.5)
        second = pixels_of(colour, window, os.path.join(self.nyx.root.path, "second.png"))

        # The colour left custno and came to custname: two field-sized areas of exactly that colour.
        left, came = first - second, second - first
        self.assertGreater(len(left), 300, "no focused field of the colour in the first shot")
        self.assertGreater(len(came), 300, "the colour did not follow the focus")
        self.assertLess(max(y for _, y in left) - min(y for _, y in left), 60)

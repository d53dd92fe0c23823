"""Form geometry in the real NYX5 with module containers off (the default, where every program window is a
tab of a hosting window): the first size of a form comes from its content, the hosting window saves the tab
size under the form's key, and the saved size is used after a restart. The decisions are read from
settings.log, the saved values from settings.ini."""

import configparser
import os
import re
import unittest

from fakefgl import FakeFgl, element, envelope, program_startup
from nyxprocess import MAIN_WINDOW_TITLE, NyxProcess, NyxRoot, wait_until
from programcase import WINDOW_TIMEOUT, open_window_with_form, read_screen_fixture

PROGRAM_ID, PROGRAM_PID = 1, 5300
MENU_OPTIONS = ("Neu", "Suchen", "Aendern", "Loeschen", "Drucken", "Ende")
# The height a ring menu of six options needs (36 per option and 75 around them).
SIX_OPTION_RING = 36 * len(MENU_OPTIONS) + 75


def six_option_menu():
    return element("MENU", {"TITLE": "Kunden", "CONTEXT": 0},
                   *[element("MENUCOMMAND", {"ID": index + 1, "TEXT": text, "DESCRIPTION": text})
                     for index, text in enumerate(MENU_OPTIONS)])


def log_line(text):
    """A settings.log line: the text after the time stamp, to the end of the line."""
    return re.compile(r"^\[[^\]]+\] %s$" % text, re.MULTILINE)


class FormGeometryTestCase(unittest.TestCase):
    def setUp(self):
        self.root = NyxRoot()
        self.addCleanup(self.root.cleanup)

    def start_nyx(self):
        nyx = NyxProcess(args=["-D"], root=self.root)
        self.addCleanup(nyx.cleanup)
        nyx.start()
        return nyx

    def open_customer_menu(self, nyx):
        fgl = FakeFgl.connect(nyx.port)
        self.addCleanup(fgl.close)
        fgl.send_bytes(envelope(PROGRAM_ID, PROGRAM_PID, program_startup("p_a.42r", envelope_id=PROGRAM_ID),
                                open_window_with_form("w_a1", "f_a1", read_screen_fixture("customer_form.xml"), 2),
                                six_option_menu(), element("WAITFOREVENT")).encode("utf-8") + b"\n")
        nyx.wait_for_window("^w_a1$", timeout=WINDOW_TIMEOUT)
        return fgl

    def settings_log(self):
        try:
            with open(os.path.join(self.root.data_dir, "settings.log"), encoding="utf-8") as handle:
                return handle.read()
        except OSError:
            return ""

    def wait_for_settings_log(self, pattern):
        found = wait_until(lambda: pattern.search(self.settings_log()), WINDOW_TIMEOUT)
        self.assertTrue(found, "%s not in settings.log:\n%s" % (pattern.pattern, self.settings_log()))
        return found

    def settings_group(self, name):
        settings = configparser.ConfigParser(interpolation=None)
        settings.optionxform = str
        settings.read(os.path.join(self.root.settings_dir, "settings.ini"), encoding="utf-8")
        return dict(settings[name]) if name in settings else None

    def save_by_quitting(self, nyx):
        """The user closes the main window: the hosting windows and their forms save before the question."""
        main = nyx.wait_for_window(MAIN_WINDOW_TITLE)
        nyx.close_window(main)


class TabFormTest(FormGeometryTestCase):
    def test_the_content_sizes_a_new_tab_form_and_the_host_saves_its_tab_size(self):
        nyx = self.start_nyx()
        self.open_customer_menu(nyx)
        self.wait_for_settings_log(log_line(r"FORM restore key=f_a1 mdi=0 savedSize=x savedMaximized="))
        size = self.wait_for_settings_log(log_line(r"FORM restore apply-size key=f_a1 size=(\d+)x(\d+) source=content"))
        fit = self.wait_for_settings_log(log_line(r"FORM restore fit key=f_a1 .* ring=(\d+) chrome=(\d+)"))
        width, height = int(size.group(1)), int(size.group(2))
        ring, chrome = int(fit.group(1)), int(fit.group(2))
        self.assertEqual(ring, SIX_OPTION_RING)
        self.assertGreaterEqual(width, 400)
        self.assertGreaterEqual(height, max(350, chrome + SIX_OPTION_RING))
        # Shown in its tab, the form measures its content once more.
        self.wait_for_settings_log(log_line(r"FORM refit key=f_a1 pass=1 have=\d+x\d+ .*"))

        self.save_by_quitting(nyx)
        saved = self.wait_for_settings_log(log_line(r"FORM save key=f_a1 tab=1 size=(\d+)x(\d+)"))
        group = self.settings_group("f_a1")
        self.assertIsNotNone(group, "no [f_a1] in settings.ini")
        self.assertEqual((group.get("width"), group.get("height")), (saved.group(1), saved.group(2)))
        self.assertNotIn("posX", group)
        nyx.stop()

        restarted = self.start_nyx()
        self.open_customer_menu(restarted)
        self.wait_for_settings_log(log_line(r"FORM restore key=f_a1 mdi=0 savedSize=%sx%s savedMaximized="
                                            % (saved.group(1), saved.group(2))))
        self.wait_for_settings_log(log_line(r"FORM restore apply-size key=f_a1 size=\d+x\d+ source=saved"))


if __name__ == "__main__":
    unittest.main()

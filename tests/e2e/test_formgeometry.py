"""Form geometry in the real NYX5 with module containers off (the default, where every program window is a
tab of a hosting window): the first size of a form comes from its content, the hosting window saves the tab
size under the form's key, and the saved size is used after a restart. Sizes are read from the X server,
the saved values from settings.ini."""

import configparser
import os
import re
import subprocess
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


# The hosting window's own rows around a tab form at the least: its tab bar and the form's status bar.
MINIMUM_CHROME = 40


def client_size(window):
    """(width, height) of the window's client area as the X server has it."""
    output = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, check=True).stdout
    return (int(re.search(r"Width:\s+(\d+)", output).group(1)), int(re.search(r"Height:\s+(\d+)", output).group(1)))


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
    # How much larger than its first size the user makes the hosting window.
    ENLARGED_BY = (120, 80)

    def test_the_content_sizes_a_new_tab_form_and_the_host_saves_its_tab_size(self):
        nyx = self.start_nyx()
        self.open_customer_menu(nyx)
        host = nyx.wait_for_window("^w_a1$", timeout=WINDOW_TIMEOUT)
        # The form's content decides the first size: the six-option ring menu fits below the form's fields,
        # and the window is at least the smallest size of a form.
        first = wait_until(lambda: (lambda size: size if size[1] >= SIX_OPTION_RING + MINIMUM_CHROME else None)(
            client_size(host)), WINDOW_TIMEOUT)
        self.assertIsNotNone(first, "the window is %s, too small for its ring menu" % (client_size(host),))
        self.assertGreaterEqual(first[0], 400)
        self.assertGreaterEqual(first[1], 350)

        # The user makes the window larger; quitting saves that size under the form's key.
        wanted = (first[0] + self.ENLARGED_BY[0], first[1] + self.ENLARGED_BY[1])
        subprocess.run(["xdotool", "windowsize", "--sync", host, str(wanted[0]), str(wanted[1])], check=True)
        self.assertTrue(wait_until(lambda: client_size(host) == wanted, WINDOW_TIMEOUT), client_size(host))
        self.save_by_quitting(nyx)
        group = wait_until(lambda: self.settings_group("f_a1"), WINDOW_TIMEOUT)
        self.assertIsNotNone(group, "no [f_a1] in settings.ini")
        self.assertNotIn("posX", group)
        saved = (int(group["width"]), int(group["height"]))
        nyx.stop()

        # After a restart the window comes up in the size the user left it, not the content's.
        restarted = self.start_nyx()
        self.open_customer_menu(restarted)
        host = restarted.wait_for_window("^w_a1$", timeout=WINDOW_TIMEOUT)
        self.assertTrue(wait_until(lambda: client_size(host) == wanted, WINDOW_TIMEOUT),
                        "restored %s, left at %s (saved tab %s)" % (client_size(host), wanted, saved))


if __name__ == "__main__":
    unittest.main()

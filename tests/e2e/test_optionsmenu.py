"""The Options menu and the Admin tab of the login panel on the real NYX5, used with the keyboard as a user
does: number format, automatic updates, main menu memory, the reset of the screen forms, the theme choice and software
rendering, each checked in the files the client writes."""

import os
import re
import subprocess
import time
import unittest

from nyxprocess import MAIN_WINDOW_TITLE, NyxProcess, wait_until

GROUPED_PICTURE = "##,###,###,###,##&.&&&&&&&&&&&&&&&&"
KEY_PAUSE = 0.4
TIMEOUT = 10.0
FOCUS_LINE = re.compile(r"MENUTRACE \S+ focusChanged .* -> (.*)$", re.MULTILINE)
RESET_LINE = re.compile(r"LoginForm::clearIniFile: reset (\d+) screen form settings")


def read_ini(path, section="General"):
    """The keys of one section of an INI file the client wrote, with QSettings' quotes taken off."""
    values = {}
    current = None
    try:
        with open(path, encoding="utf-8") as handle:
            for line in handle:
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    current = line[1:-1]
                elif "=" in line and current == section:
                    key, value = line.split("=", 1)
                    if len(value) >= 2 and value.startswith('"') and value.endswith('"'):
                        value = value[1:-1]
                    values[key] = value
    except OSError:
        pass
    return values


def key_lines(path):
    try:
        with open(path, encoding="utf-8") as handle:
            return [line for line in handle if "=" in line]
    except OSError:
        return []


def read_text(path):
    try:
        with open(path, encoding="utf-8") as handle:
            return handle.read().strip()
    except OSError:
        return None


def press(*keys):
    for key in keys:
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)
        time.sleep(KEY_PAUSE)


class OptionsMenuTest(unittest.TestCase):
    def setUp(self):
        self.nyx = NyxProcess(env={"NYX_MENUTRACE": "1"})
        self.addCleanup(self.nyx.cleanup)
        self.settings_dir = self.nyx.root.settings_dir

    def start(self):
        self.nyx.start()
        self.window = self.nyx.wait_for_window(MAIN_WINDOW_TITLE)
        subprocess.run(["xdotool", "windowactivate", "--sync", self.window], check=False, capture_output=True)
        time.sleep(KEY_PAUSE)

    def local(self):
        return read_ini(os.path.join(self.settings_dir, "settings-local.ini"))

    def wait_local(self, key, value):
        self.assertTrue(wait_until(lambda: self.local().get(key) == value, TIMEOUT),
                        "%s is %r, not %r" % (key, self.local().get(key), value))

    def options(self, *keys):
        subprocess.run(["xdotool", "windowactivate", "--sync", self.window], check=False, capture_output=True)
        press("alt+o", *keys)

    def test_number_format_updates_and_main_menu_memory(self):
        self.start()
        # A first start stores the default format.
        self.wait_local("screenFormat", GROUPED_PICTURE)
        self.assertEqual(self.local().get("setDBMONEY"), ",")

        self.options("n", "Down", "Down", "Down", "Return")  # from "1.234,56" to "1234.56"
        self.wait_local("screenFormat", "--")
        self.assertEqual(self.local().get("setDBMONEY"), ".")

        self.options("i")
        self.wait_local("updateWithoutAsk", "2")

        self.assertNotIn("rememberMainMenu", self.local())
        self.options("r")
        self.wait_local("rememberMainMenu", "2")
        self.options("r")
        self.assertTrue(wait_until(lambda: "rememberMainMenu" not in self.local(), TIMEOUT), self.local())

    def test_reset_screen_forms_after_f12(self):
        os.makedirs(self.settings_dir, exist_ok=True)
        # Not a first start (that one empties settings.ini by itself).
        with open(os.path.join(self.settings_dir, "settings-local.ini"), "w", encoding="utf-8") as out:
            out.write("[General]\nfirstStartWithNewDesign=1\n")
        ini = os.path.join(self.settings_dir, "settings.ini")
        with open(ini, "w", encoding="utf-8") as out:
            out.write("[w_cust]\nwidth=640\nheight=480\n\n[f_input]\ncolumn1=20\n")
        self.start()
        self.options("f")
        question = self.nyx.wait_for_window("^ $")
        self.assertEqual(len(key_lines(ini)), 3)
        NyxProcess.send_key(question, "F12")
        log = self.nyx.wait_for_log("LoginForm::clearIniFile: reset")
        self.assertEqual(RESET_LINE.findall(log), ["3"])
        self.assertEqual(key_lines(ini), [])
        self.assertTrue(wait_until(lambda: not self.nyx.find_windows("^ $"), TIMEOUT))

    def test_every_theme_pick_shows_the_restart_notice(self):
        self.start()
        # Automatic is the theme of a first start: choosing it again still shows the notice.
        for letter in ("a", "l", "d"):
            self.options("t", letter)
            notice = self.nyx.wait_for_window("^Theme Changed$")
            NyxProcess.send_key(notice, "F12")
            self.assertTrue(wait_until(lambda: not self.nyx.find_windows("^Theme Changed$"), TIMEOUT), letter)
        theme = read_ini(os.path.join(self.nyx.root.config_home, "Korvel AG", "Korvel Desktop Client.conf"),
                         "appearance")
        self.assertEqual(theme.get("theme"), "1")

    def test_force_software_rendering(self):
        self.start()
        # The tab bar has the focus first: Right shows the Admin tab, Tab walks to the box.
        press("Right")
        target = "QCheckBox['Force Software Rendering']"
        for _ in range(20):
            press("Tab")
            found = FOCUS_LINE.findall(self.nyx.read_log())
            if found and found[-1] == target:
                break
        else:
            self.fail("the box never took the focus: %r" % FOCUS_LINE.findall(self.nyx.read_log())[-5:])
        graphic = os.path.join(self.settings_dir, "graphic.json")
        press("space")
        self.assertTrue(wait_until(lambda: read_text(graphic) == "0", TIMEOUT), read_text(graphic))
        press("space")
        self.assertTrue(wait_until(lambda: read_text(graphic) == "1", TIMEOUT), read_text(graphic))


if __name__ == "__main__":
    unittest.main()

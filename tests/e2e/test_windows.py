"""Program windows of the real NYX5: a 4GL program starts, opens a window with its form and waits for
input; the window appears on the screen with the form's fields and labels, the hidden placeholder window
never does. Windows are found by title with xdotool; a screenshot of the screen is kept for a look."""

import os
import shutil
import subprocess
import threading
import unittest

from fakefgl import FakeFgl, element, envelope, program_startup
from nyxprocess import wait_until
from programcase import WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, read_screen_fixture


def wait_for_event():
    return element("WAITFOREVENT")


class WindowWatch:
    """Looks for visible windows of a title all the time it is entered, from before the first envelope to the
    end of the scenario, so that a window mapped for a moment is seen as well."""

    INTERVAL_SECONDS = 0.05

    def __init__(self, nyx, title_regex):
        self.nyx = nyx
        self.title_regex = title_regex
        self.seen = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)

    def _watch(self):
        while not self._stop.is_set():
            self.seen.extend(self.nyx.find_windows(self.title_regex))
            self._stop.wait(self.INTERVAL_SECONDS)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()
        return False


def window_geometry(window):
    """(width, height) of an X window."""
    result = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                            check=True)
    values = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
    return int(values["WIDTH"]), int(values["HEIGHT"])


class ProgramWindowTest(ProgramTestCase):
    def test_window_with_form_appears_and_the_placeholder_never_does(self):
        form = read_screen_fixture("customer_form.xml")
        placeholder = WindowWatch(self.nyx, "^dummy_korvel$")
        with placeholder:
            self.show_customer_window(form)
        self.assertEqual(placeholder.seen, [], "the placeholder window was mapped")
        # Never shown at all: the placeholder never got a window of the window system, mapped or not.
        self.assertEqual(self.nyx.find_windows("^dummy_korvel$", visible_only=False), [])

    def show_customer_window(self, form):
        self.send(1, 4200,
                  program_startup("p_cust.42r", envelope_id=1),
                  open_window_with_form("w_cust", "f_cust", form, 2),
                  wait_for_event())

        window = self.nyx.wait_for_window("^w_cust$", timeout=WINDOW_TIMEOUT)
        self.assertEqual(self.nyx.window_title(window), "w_cust")
        width, height = window_geometry(window)
        self.assertGreater(width, 100)
        self.assertGreater(height, 50)
        # The window's layout was built from the form: two line edits.
        log = self.nyx.wait_for_log("Parser::parseForm(")
        self.assertIn("ScreenHandler::handleXMLForm(", log)
        self.assertEqual(log.count("WidgetHelper::createEdit("), 2)

        # A second wait shows nothing new.
        self.send(3, 4200, wait_for_event())
        self.fgl.expect_no_reply(0.5)
        self.assertEqual(len(self.nyx.find_windows("^w_cust$")), 1)

        # The screen as it stands, for a look.
        self.assertTrue(shutil.which("import"), "imagemagick's import is needed for the screenshot")
        shot = os.path.join(os.environ.get("NYX_SCREENSHOT_DIR", self.nyx.root.path), "test_windows_w_cust.png")
        subprocess.run(["import", "-window", "root", shot], check=True)
        self.assertGreater(os.path.getsize(shot), 0)
        print("screenshot:", shot)

    def test_unknown_form_ends_only_that_program(self):
        form = read_screen_fixture("customer_form.xml")
        self.send(1, 4300, program_startup("p_keep.42r", envelope_id=1),
                  open_window_with_form("w_keep", "f_keep", form, 2), wait_for_event())
        self.nyx.wait_for_window("^w_keep$", timeout=WINDOW_TIMEOUT)

        failing = FakeFgl.connect(self.nyx.port)
        self.addCleanup(failing.close)
        failing.send_bytes(envelope(5, 4400, program_startup("p_fail.42r", envelope_id=5),
                                    element("CREATEWINDOW", {"NAME": "w_fail"}),
                                    element("DISPLAYFORM", {"FORMNAME": "f_missing"})).encode("utf-8") + b"\n")
        stop = failing.read_reply(timeout=10)
        self.assertEqual((stop.tag, stop.get("ID"), stop.get("ENVELOPEID")), ("TRIGGERED", "-999", "5"))
        self.nyx.wait_for_window("^Form not found$", timeout=WINDOW_TIMEOUT)
        self.assertTrue(wait_until(lambda: not self.nyx.find_windows("^w_fail$"), WINDOW_TIMEOUT))
        incidents = wait_until(lambda: [name for name in os.listdir(self.nyx.root.pending_incident_dir)
                                        if name.startswith("programfatal_")]
                               if os.path.isdir(self.nyx.root.pending_incident_dir) else None, 10)
        self.assertTrue(incidents)

        # The client and the other program go on.
        self.assertTrue(self.nyx.running())
        self.assertEqual(len(self.nyx.find_windows("^w_keep$")), 1)


if __name__ == "__main__":
    unittest.main()

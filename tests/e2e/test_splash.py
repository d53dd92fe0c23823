"""The splash between an SSH login and the program's first window, on the real NYX5 against a private
OpenSSH server: it shows while the program starts, goes when the program's window comes up, goes when the
login fails, and goes on a click when the program never opens a window."""

import os
import subprocess
import time
import unittest

from nyxprocess import wait_until
from screenshots import screenshot
from test_login import SSH_TEST_PASSWORD, SERVERS, TIMEOUT, LoginTest, read_bytes, store_local, store_login

SPLASH_TITLE = "^NYX5 Splash$"
GOLD = (0xD4, 0xAF, 0x37)
LIGHT_TRACK = (0xd0, 0xd0, 0xd0)
POLL_SECONDS = 0.02


def near(colour, expected, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class SplashTest(LoginTest):
    def log_in_over_ssh(self, program_args, password=SSH_TEST_PASSWORD):
        sshd_dir = os.path.join(self.root.path, "sshd")
        sshd = self.server([os.path.join(SERVERS, "sshd", "sshd_fixture.py"), "--dir", sshd_dir])
        self.assertTrue(wait_until(lambda: b"Server listening" in read_bytes(os.path.join(sshd_dir, "sshd.log")), 10))
        out = os.path.join(sshd_dir, "remote", "e2e-out")
        command = "/usr/bin/python3 %s/remote_fgl_program.py --pid 602 --out %s %s" % (sshd_dir, out, program_args)
        store_login(self.root, server="127.0.0.1", user="nyxtest", checked="ssh", application_nyx5=command)
        store_local(self.root, sshport=sshd.ready[-1])
        # -squish keeps the main window open when the application starts (no tray here to hide it in).
        self.start_and_log_in(args=["-squish"], password=password)
        question = self.nyx.wait_for_window("^Unknown server$", timeout=TIMEOUT)
        subprocess.run(["xdotool", "windowactivate", "--sync", question], check=False, capture_output=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+y"], check=True)

    def splash(self):
        found = self.nyx.find_windows(SPLASH_TITLE)
        return found[0] if found else None

    def wait_for_splash(self):
        self.assertTrue(wait_until(self.splash, TIMEOUT), "no splash")
        return self.splash()

    def test_splash_shows_its_frame_and_bar_and_goes_with_the_first_window(self):
        self.log_in_over_ssh("--hold 2 --window w_remote --hold-after 10")
        splash = self.wait_for_splash()
        path = os.path.join(os.environ.get("NYX_SCREENSHOT_DIR", self.root.path), "test_splash.png")
        print("screenshot:", path)

        def faded_in():
            # Fully faded in once the bracket shows its own gold over the desktop.
            shot = screenshot(splash, path)
            width, _, pixels = shot
            offset = 3 * (width * 30 + 20)
            return shot if near(tuple(pixels[offset:offset + 3]), GOLD, 8) else None

        shot = wait_until(faded_in, TIMEOUT, interval=POLL_SECONDS)
        self.assertIsNotNone(shot, "the splash never faded in")
        width, height, pixels = shot
        self.assertEqual((width, height), (600, 400))

        def at(x, y):
            offset = 3 * (width * y + x)
            return tuple(pixels[offset:offset + 3])

        # The gold bracket from (20,20) to (20,50) and to (50,20); light grey elsewhere in the corner.
        for point in ((20, 30), (20, 45), (30, 20), (45, 20)):
            self.assertTrue(near(at(*point), GOLD), (point, at(*point)))
        self.assertTrue(near(at(35, 35), (245, 245, 245), 4), at(35, 35))
        # The track at (200,340), 200 x 4, where the bar is not.
        track = [at(x, 341) for x in range(202, 398, 4)]
        self.assertGreater(sum(near(colour, LIGHT_TRACK, 6) for colour in track), len(track) // 2, track)

        # The program's window comes up; the splash fades out because of it: while the program still holds
        # its window open (ten seconds) and long before the program ends.
        shown = None
        gone = None
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline and gone is None:
            now = time.monotonic()
            if shown is None and self.nyx.find_windows("^w_remote$"):
                shown = now
            if shown is not None and not self.splash():
                gone = now
                self.assertTrue(self.nyx.find_windows("^w_remote$"), "the splash went with the program, not its window")
            time.sleep(POLL_SECONDS)
        self.assertIsNotNone(shown, "no program window")
        self.assertIsNotNone(gone, "the splash stayed")
        print("splash gone %.0f ms after the window" % (1000 * (gone - shown)))
        self.assertTrue(self.splash() is None and self.nyx.find_windows("^w_remote$"))

    def test_wrong_password_ends_the_splash(self):
        self.log_in_over_ssh("--hold 5", password="wrong-" + SSH_TEST_PASSWORD)
        self.wait_for_log_line("LOGIN ssh auth failed rc=1 user=nyxtest")
        self.assertTrue(wait_until(lambda: not self.splash(), TIMEOUT), "splash still shown")

    def test_a_click_ends_the_splash_of_a_program_without_window(self):
        self.log_in_over_ssh("--hold 20")
        splash = self.wait_for_splash()
        time.sleep(0.5)
        subprocess.run(["xdotool", "mousemove", "--window", splash, "300", "200", "click", "1"], check=True)
        self.assertTrue(wait_until(lambda: not self.splash(), TIMEOUT), "splash still shown")
        self.assertTrue(self.nyx.running())


if __name__ == "__main__":
    unittest.main()

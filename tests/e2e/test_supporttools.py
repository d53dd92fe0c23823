"""The support tools of the Help menu on the real NYX5, reached with the keyboard as a user does: the support
report, the user guide, the older client, the remote-support tool and the message to the maker. Outside
programs are scripts the test writes on the client's search path or beside its program; the maker's message
script is two loopback HTTP recorders."""

import os
import re
import shutil
import signal
import stat
import subprocess
import time
import unittest

from fakefgl import FakeFgl, ProtocolError, element, envelope, program_startup
from intakerecorder import HttpRecorder
from nyxprocess import MAIN_WINDOW_TITLE, NyxProcess, NyxRoot, read_text, wait_until
from programcase import open_window_with_form, read_screen_fixture
from screenshots import screenshot

KEY_PAUSE = 0.4
TIMEOUT = 15.0
QUIET_SECONDS = 0.7
NOTICE_TITLE = "^KORVEL$"
DARK_PAGE = (0x1e, 0x1e, 0x1e)
REPORT_LINES = re.compile(
    r"=== NYX Support Information ===\nNYX Version: 5\.0\nQt Version: 6\.\d+\.\d+\nOS: .+\nArchitecture: \S+\n\n"
    r"=== Qt Diagnostics ===\ndiag ok\n\n\(qtdiag exited with code 3\)\n\Z")


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def press(*keys):
    for key in keys:
        xdotool("key", "--clearmodifiers", key)
        time.sleep(KEY_PAUSE)


def activate(window):
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, capture_output=True)
    time.sleep(KEY_PAUSE)


def write_script(path, body):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write("#!/bin/sh\n" + body)
    os.chmod(path, stat.S_IRWXU)


def staying_stand_in(log, name):
    """Logs "<name> argc=N", its arguments one a line and "<name> pid=P", then stays until it is ended, which
    it logs as "<name> ended"."""
    return ("{ echo \"%(name)s argc=$#\"; for a in \"$@\"; do echo \"$a\"; done; echo \"%(name)s pid=$$\"; }"
            " >> '%(log)s'\n"
            "trap 'kill $child 2>/dev/null; echo \"%(name)s ended\" >> \"%(log)s\"; exit 0' TERM\n"
            "sleep 60 & child=$!\nwait $child\n" % {"log": log, "name": name})


def logged_pids(log, name):
    prefix = name + " pid="
    return [int(line[len(prefix):]) for line in read_text(log).splitlines() if line.startswith(prefix)]


def share_of(colour, window, path):
    """The part of the window's pixels that have exactly the colour."""
    width, height, pixels = screenshot(window, path)
    wanted = bytes(colour)
    return sum(1 for i in range(0, 3 * width * height, 3) if pixels[i:i + 3] == wanted) / (width * height)


def clipboard():
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True,
                          check=False, timeout=10).stdout


class SupportToolsTest(unittest.TestCase):
    def setUp(self):
        self.root = NyxRoot()
        self.addCleanup(self.root.cleanup)
        # Stand-ins the client finds on its search path before the system's programs.
        self.bin = os.path.join(self.root.path, "bin")
        os.makedirs(self.bin)

    def write_store(self, path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "a", encoding="utf-8") as out:
            out.write(text)

    def start(self, binary=None, env=None):
        environment = {"PATH": self.bin + os.pathsep + os.environ.get("PATH", "")}
        environment.update(env or {})
        self.nyx = NyxProcess(root=self.root, binary=binary, env=environment)
        self.addCleanup(self.nyx.cleanup)
        self.nyx.start()
        self.main = self.nyx.wait_for_window(MAIN_WINDOW_TITLE)

    def help(self, *keys):
        activate(self.main)
        press("alt+h", *keys)

    def recorder(self, name, answer):
        folder = os.path.join(self.root.path, name)
        os.makedirs(folder)
        recorder = HttpRecorder(folder, ["--body", answer])
        self.addCleanup(recorder.stop)
        return recorder

    def new_window(self, known):
        """The id of a window of the client that is not among the known ones."""
        found = wait_until(lambda: [w for w in self.nyx.find_windows(".*") if w not in known], TIMEOUT)
        self.assertTrue(found, "no new window of the client")
        return found[0]

    def test_support_report_holds_the_diagnostics_and_their_exit_code(self):
        write_script(os.path.join(self.bin, "qtdiag"), "echo 'diag ok'\nexit 3\n")
        target = os.path.join(self.root.path, "saved", "support.log")
        os.makedirs(os.path.dirname(target))
        self.start()
        self.help("c")
        dialog = self.nyx.wait_for_window("^Save Support Information$", timeout=TIMEOUT)
        activate(dialog)
        press("ctrl+a")
        xdotool("type", "--delay", "20", target)
        press("Return")

        self.assertTrue(wait_until(lambda: read_text(target), TIMEOUT), "the report was not saved")
        self.assertRegex(read_text(target), REPORT_LINES)
        # Saved elsewhere, the copy in the client's private temporary folder is gone.
        self.assertFalse(os.path.exists(os.path.join(self.root.tmp, "qtdiag_output.log")))

    def test_documentation_in_the_dark_theme(self):
        self.write_store(os.path.join(self.root.config_home, "Korvel AG", "Korvel Desktop Client.conf"),
                         "[appearance]\ntheme=1\n")
        self.start()
        self.help("d")
        page = os.path.join(self.root.tmp, "nyx5-user-guide.html")
        # The browser takes the page's name as its title once the page has loaded.
        browser = self.nyx.wait_for_window(r"^nyx5-user-guide\.html$", timeout=30.0)
        text = read_text(page)
        self.assertIn("background-color: #1e1e1e", text)
        self.assertIn("NYX5 User Guide", text)
        # And it shows it: most of the window is the page's dark background.
        shot = os.path.join(self.root.path, "guide.png")
        self.assertTrue(wait_until(lambda: share_of(DARK_PAGE, browser, shot) > 0.5, TIMEOUT),
                        "the dark page is not on the screen (%.2f)" % share_of(DARK_PAGE, browser, shot))

    def test_older_client_starts_and_this_one_quits(self):
        # The entry is offered only where the older client stands beside the program: a copy of it here.
        folder = os.path.join(self.root.path, "programs")
        os.makedirs(folder)
        binary = os.path.join(folder, "NYX5")
        shutil.copy2(os.environ["NYX5_BINARY"], binary)
        arguments = os.path.join(self.root.path, "nyx3.log")
        write_script(os.path.join(folder, "NYX"), "for a in \"$@\"; do echo \"$a\"; done > '%s'\n" % arguments)
        self.start(binary=binary)
        program = FakeFgl.connect(self.nyx.port)
        self.addCleanup(program.close)
        program.send_bytes(envelope(1, 4701, program_startup("p_auftrag.42r", envelope_id=1),
                                    open_window_with_form("w_auftrag", "f_custinput",
                                                          read_screen_fixture("custinput_form.xml"), 2),
                                    element("WAITFOREVENT")).encode("utf-8") + b"\n")
        self.nyx.wait_for_window("^w_auftrag$", timeout=TIMEOUT)

        # "&Search for Update" shares the letter: the first press only selects "&Start NYX3".
        self.help("s", "Return")
        self.assertTrue(wait_until(lambda: read_text(arguments), TIMEOUT), "the older client did not start")
        self.assertEqual(read_text(arguments), "-squish\n")
        # A few seconds later the client quits as its Exit does: the question about the open window first.
        question = wait_until(lambda: [w for w in self.nyx.find_windows(MAIN_WINDOW_TITLE) if w != self.main],
                              TIMEOUT)
        self.assertTrue(question, "the quit question did not appear")
        self.assertTrue(self.nyx.running())
        self.nyx.send_key(question[0], "F12")
        self.assertEqual(self.nyx.wait(timeout=15), 0)
        replies = []
        with self.assertRaises(ProtocolError):  # the client closed the connection
            while True:
                replies.append(program.read_reply(timeout=10))
        self.assertEqual([(r.tag, dict(r.attrib)) for r in replies],
                         [("TRIGGERED", {"ID": "-999", "ENVELOPEID": "1"})])

    def test_remote_support_tool_beside_the_installation_wins(self):
        install = os.path.join(self.root.path, "apps", "NYX5")
        os.makedirs(install)
        log = os.path.join(self.root.path, "rustdesk.log")
        write_script(os.path.join(self.root.path, "apps", "Fernwartung", "rustdesk"),
                     staying_stand_in(log, "beside"))
        write_script(os.path.join(self.bin, "rustdesk"), staying_stand_in(log, "path"))
        self.write_store(os.path.join(self.root.settings_dir, "settings-local.ini"),
                         "[General]\nnyxInstallDir=%s\n" % install)
        self.write_store(self.root.settings_store,
                         "[Deployment]\nremoteSupportServer=rs.example\nremoteSupportKey=\"K44=\"\n")
        # One that runs already, started from the search path.
        running = subprocess.Popen([os.path.join(self.bin, "rustdesk"), "--service"])
        self.addCleanup(lambda: running.poll() is None and (running.terminate(), running.wait()))
        self.assertTrue(wait_until(lambda: logged_pids(log, "path"), TIMEOUT))
        self.start()

        self.help("q")
        self.assertEqual(running.wait(timeout=TIMEOUT), 0)
        self.assertTrue(wait_until(lambda: logged_pids(log, "beside"), TIMEOUT), "the tool did not start")
        started = logged_pids(log, "beside")
        for pid in started:
            self.addCleanup(lambda pid=pid: os.kill(pid, signal.SIGTERM))
        self.assertEqual(read_text(log).splitlines(),
                         ["path argc=1", "--service", "path pid=%d" % running.pid, "path ended", "beside argc=0",
                          "beside pid=%d" % started[0]])
        self.assertEqual(read_text(os.path.join(self.root.config_home, "rustdesk", "RustDesk2.toml")),
                         "[options]\ncustom-rendezvous-server = 'rs.example'\nrelay-server = ''\n"
                         "api-server = ''\nkey = 'K44='\n")

    def test_message_to_the_maker_goes_to_the_next_address_and_waits(self):
        refusing = self.recorder("a", "false")
        accepting = self.recorder("b", " true\n")
        first = "http://127.0.0.1:%d/a/" % refusing.port
        self.start(env={"NYX_INCIDENT_URLS": "%s,http://127.0.0.1:%d/b" % (first, accepting.port)})

        self.help("m")
        message = self.new_window([self.main])
        activate(message)
        xdotool("type", "--delay", "30", "a&b=c+d")
        press("alt+s")
        self.assertTrue(wait_until(accepting.requests, TIMEOUT), "nothing reached the second address")
        notice = self.nyx.wait_for_window(NOTICE_TITLE, timeout=TIMEOUT)
        self.assertTrue(wait_until(lambda: message not in self.nyx.find_windows(".*"), TIMEOUT),
                        "the message window stayed")
        self.assertEqual([r["path"] for r in refusing.requests()], ["/a/sendmessage.php"])
        request = accepting.requests()[0]
        self.assertEqual((request["method"], request["path"], request["body"]),
                         ("POST", "/b/sendmessage.php", "msg=a%26b%3Dc%2Bd&email="))
        self.nyx.wait_for_log("register-nyx sendmessage: %ssendmessage.php failed (neterr=0 http=200) -> trying next URL"
                              % first)
        self.nyx.send_key(notice, "F12")
        self.assertTrue(wait_until(lambda: not self.nyx.find_windows(NOTICE_TITLE), TIMEOUT))

        # Within the pause a new message goes nowhere; its window and text stay.
        self.help("m")
        second = self.new_window([self.main])
        activate(second)
        xdotool("type", "--delay", "30", "once more")
        press("alt+s")
        notice = self.nyx.wait_for_window(NOTICE_TITLE, timeout=TIMEOUT)
        time.sleep(QUIET_SECONDS)
        self.assertEqual((len(refusing.requests()), len(accepting.requests())), (1, 1))
        self.nyx.send_key(notice, "F12")
        self.assertTrue(wait_until(lambda: not self.nyx.find_windows(NOTICE_TITLE), TIMEOUT))
        self.assertIn(second, self.nyx.find_windows(".*"))
        activate(second)
        press("ctrl+a", "ctrl+c")
        self.assertEqual(wait_until(clipboard, TIMEOUT), "once more")


if __name__ == "__main__":
    unittest.main()

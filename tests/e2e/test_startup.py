"""Start-up and shutdown of the real NYX5: stderr log, listen port, second instance, update lock, crash
round trip, settings repair and the installation check of --verify."""

import hashlib
import json
import os
import re
import shutil
import signal
import subprocess
import time
import unittest

from intakerecorder import INTAKE_TOKEN, HttpRecorder
from nyxprocess import MAIN_WINDOW_TITLE, NyxProcess, NyxRoot, free_port, wait_until

BANNER = re.compile(r"\n={40}\nNYX5 5\.1\.166 started at \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\n={40}\n")


def read(path, mode="r"):
    with open(path, mode) as handle:
        return handle.read()


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text)


class StartupTest(unittest.TestCase):
    def test_normal_start_logs_listens_and_shows_main_window(self):
        with NyxProcess() as nyx:
            nyx.start()
            log = nyx.wait_for_log("[STARTUP] binary=")
            self.assertRegex(log, BANNER)
            self.assertRegex(log, r"\[STARTUP\] \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d pid=%d cwd=%s args=%s\n"
                             % (nyx.pid, re.escape(nyx.root.path), re.escape(nyx.binary)))
            self.assertRegex(log, r"\[STARTUP\] binary=%s mtime=\S+ size=%d commit=[0-9a-f]{8}\n"
                             % (re.escape(os.path.realpath(nyx.binary)), os.path.getsize(nyx.binary)))
            nyx.wait_for_window(MAIN_WINDOW_TITLE)
            # This session's marker names this process.
            self.assertIn("pid %d\n" % nyx.pid, read(nyx.root.session_marker))
            # A time-stamp line every 10 s.
            log = nyx.wait_for_log(" ---\n", timeout=15)
            self.assertRegex(log, r"\n--- \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d ---\n")

    def test_listen_port_outside_the_range_falls_back_to_1350(self):
        # In a network of its own, so that 1350 is free whatever else runs on the machine.
        with NyxProcess(port=1023, private_network=True) as nyx:
            nyx.launch()
            self.assertTrue(wait_until(lambda: nyx.listening(1350), 20), nyx.read_log())
            self.assertFalse(nyx.listening(1023))
            nyx.wait_for_window(MAIN_WINDOW_TITLE)

    def test_port_option_gives_the_only_listener(self):
        option_port = free_port()
        with NyxProcess(args=["-p", str(option_port)]) as nyx:
            nyx.launch()
            self.assertTrue(wait_until(lambda: nyx.listening(option_port), 20), nyx.read_log())
            nyx.wait_for_window(MAIN_WINDOW_TITLE)
            self.assertFalse(nyx.listening())
            self.assertIn("Using non-standard port: %d" % option_port, nyx.wait_for_log("Using non-standard"))

    def test_second_start_on_the_same_port_offers_quit_and_leaves_first_alone(self):
        with NyxProcess() as first:
            first.start()
            first.wait_for_log("[STARTUP] binary=")
            marker = read(first.root.session_marker)
            with NyxProcess(port=first.port, root=first.root) as second:
                second.launch()
                box = second.wait_for_window("^NYX5$")
                second.wait_for_log("clientTcp->serverError():")
                self.assertEqual(second.find_windows(MAIN_WINDOW_TITLE), [])
                NyxProcess.send_key(box, "Return")  # the one button: Quit
                self.assertEqual(second.wait(10), 0)
            self.assertTrue(first.running())
            # The running instance's marker was neither replaced nor removed, and nothing was filed.
            self.assertEqual(read(first.root.session_marker), marker)
            self.assertFalse(os.path.isdir(first.root.pending_incident_dir)
                             and os.listdir(first.root.pending_incident_dir))
            first.wait_for_log("clientTcp->serverError():  \"The bound address is already in use\"")

    def test_live_update_lock_refuses_the_start(self):
        root = NyxRoot()
        try:
            write(os.path.join(root.data_dir, "update.lock"), "%d %d" % (os.getpid(), int(time.time() * 1000)))
            # A marker of an earlier session that did not end in order stays for the next real start.
            write(root.session_marker, "2024-01-01T00:00:00\npid 999999999\n")
            write(os.path.join(root.data_dir, "startup.log"), "[ERROR] earlier\n")
            with NyxProcess(root=root) as nyx:
                nyx.launch()
                box = nyx.wait_for_window("^NYX5$")
                self.assertFalse(nyx.listening())
                NyxProcess.send_key(box, "Return")
                self.assertEqual(nyx.wait(10), 0)
                self.assertRegex(nyx.read_log(), BANNER)
                self.assertNotIn("[STARTUP]", nyx.read_log())
            self.assertEqual(read(root.session_marker), "2024-01-01T00:00:00\npid 999999999\n")
            self.assertTrue(os.path.exists(os.path.join(root.data_dir, "startup.log")))
        finally:
            root.cleanup()

    def test_crash_is_reported_once_at_the_next_start(self):
        root = NyxRoot()
        intake = HttpRecorder(root.path)
        env = {"NYX_INCIDENT_URLS": "http://127.0.0.1:%d/" % intake.port, "NYX_INCIDENT_TOKEN": INTAKE_TOKEN}
        try:
            with NyxProcess(root=root, env=env) as crashing:
                crashing.start()
                crashing.wait_for_log("[STARTUP] binary=")
                crashing.signal(signal.SIGSEGV)
                self.assertEqual(crashing.wait(10), -signal.SIGSEGV)
            log = read(root.stderr_log)
            self.assertRegex(log, r"\n=== NYX5 CRASH: Signal 11 \(SIGSEGV\) at 0x[0-9a-f]+ ===\n#0  \S+\n")
            self.assertTrue(log.endswith("=== END CRASH ===\n"), log[-500:])

            with NyxProcess(root=root, env=env) as second:
                second.start()
                report = read(root.pending_crash_report)
                self.assertTrue(report.startswith("=== NYX5 CRASH: Signal 11 (SIGSEGV)"), report[:200])
                self.assertIn("[STARTUP] binary=", report)
                # The log was emptied before this start's banner.
                self.assertNotIn("NYX5 CRASH", second.read_log())
                self.assertTrue(second.read_log().startswith("\n========"))
                posted = wait_until(lambda: [r for r in intake.requests() if r["path"].endswith("incident.php")],
                                    20)
                self.assertTrue(posted, "no incident posted")
                time.sleep(2)
                posted = [r for r in intake.requests() if r["path"].endswith("incident.php")]
                self.assertEqual(len(posted), 1)
                incident = json.loads(posted[0]["body"])
                self.assertEqual(incident["kind"], "crash")
                self.assertIn("=== NYX5 CRASH: Signal 11", incident["detail"])
                # An orderly quit (closing the main window without tray) removes the marker.
                self.assertEqual(second.close_by_user(second.wait_for_window(MAIN_WINDOW_TITLE), 15), 0)
                self.assertFalse(os.path.exists(root.session_marker))

            with NyxProcess(root=root, env=env) as third:
                third.start()
                third.wait_for_log("[STARTUP] binary=")
                time.sleep(11)
                self.assertEqual(len([r for r in intake.requests() if r["path"].endswith("incident.php")]), 1)
        finally:
            intake.stop()
            root.cleanup()

    def test_corrupt_settings_ini_is_repaired(self):
        root = NyxRoot()
        try:
            settings = os.path.join(root.settings_dir, "settings.ini")
            write(os.path.join(root.settings_dir, "settings-local.ini"), "[General]\nfirstStartWithNewDesign=1\n")
            write(settings, "[Korvel%20AG]\nposX=10\nposY=20\n[broken]\nwidth=1.5E-310\n")
            with NyxProcess(root=root) as nyx:
                nyx.start()
                nyx.wait_for_log(">>> STARTUP: Corruption detected in settings.ini, rewriting clean version\n")
            text = read(settings)
            self.assertIn("posX=10", text)
            self.assertNotIn("1.5E-310", text)
        finally:
            root.cleanup()


class VerifyTest(unittest.TestCase):
    """--verify checks the installation against manifest.sha256 beside the program and exits 0 or 1."""

    def setUp(self):
        self.root = NyxRoot()
        self.install = os.path.join(self.root.path, "install")
        os.makedirs(self.install)
        self.binary = os.path.join(self.install, "NYX5")
        try:
            os.link(os.environ["NYX5_BINARY"], self.binary)
        except OSError:
            shutil.copy2(os.environ["NYX5_BINARY"], self.binary)
        write(os.path.join(self.install, "data.txt"), "payload\n")

    def tearDown(self):
        self.root.cleanup()

    def run_verify(self, *extra):
        env = dict(os.environ)
        env.update(self.root.environment())
        return subprocess.run([self.binary, "-D"] + list(extra) + ["--verify"], env=env, capture_output=True,
                              text=True, timeout=60)

    def test_missing_manifest_fails(self):
        result = self.run_verify()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "Verify installation: ERROR - manifest.sha256 not found: %s\n"
                         % os.path.join(self.install, "manifest.sha256"))

    def test_intact_and_changed_installation(self):
        digest = hashlib.sha256(b"payload\n").hexdigest().upper()
        write(os.path.join(self.install, "manifest.sha256"), "# comment\n%s  data.txt\n" % digest)
        result = self.run_verify()
        self.assertEqual((result.returncode, result.stdout), (0, "Verify installation: OK (1 files)\n"))
        # No log, marker or window in this mode.
        self.assertFalse(os.path.exists(self.root.stderr_log))

        write(os.path.join(self.install, "data.txt"), "changed\n")
        result = self.run_verify()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "Verify installation: FAILED - 0 missing, 1 modified (out of 1 checked)\n"
                                        "  mismatched: data.txt\n")


if __name__ == "__main__":
    unittest.main()

"""The update check at login: a newer build on offer hands over to the updater and ends the client. The
manifest comes from the maker's download folder, over SFTP from the application server, or from the SSH
login's own session; the same build lets the program start; a user who wants to be asked can decline."""

import os
import random
import shutil
import stat
import unittest

import subprocess
import tempfile

from nyxprocess import free_port, wait_for_texts, wait_until
from screenshots import screenshot
from test_login import (PASSWORD, SERVERS, SSH_TEST_PASSWORD, TIMEOUT, LoginTest, Server, json_lines, read_bytes,
                        startup_log, store_local, store_login)

MANIFEST = ("<NYX5UPDATE><NYX_VERSION>5.1.167</NYX_VERSION><NYX_CHECKSUM>b167</NYX_CHECKSUM>"
            "<NYX_RELEASE_DATE>2025-01-01</NYX_RELEASE_DATE></NYX5UPDATE>")
VERSIONS = ("<versions><WINDOWS><NYX_VERSION>5.1.166</NYX_VERSION><NYX_CHECKSUM>b166</NYX_CHECKSUM>"
            "<NYX_RELEASE_DATE>2024-12-01</NYX_RELEASE_DATE></WINDOWS></versions>")
# Records its arguments and its standard input where the test reads them.
STUB = """#!/bin/sh
out="$(dirname "$0")/stub"
mkdir -p "$out"
printf '%s\\n' "$@" > "$out/argv.tmp"
cat > "$out/stdin.tmp"
tr '\\0' ' ' < /proc/$$/cmdline > "$out/cmdline"
mv "$out/stdin.tmp" "$out/stdin"; mv "$out/argv.tmp" "$out/argv"
"""


# The sshd fixture's manifest (its --srv folder): build 5.1.167.
SERVED_VERSIONS = ("<versions><WINDOWS><NYX_VERSION>5.1.167</NYX_VERSION><NYX_CHECKSUM>build-5.1.167</NYX_CHECKSUM>"
                   "<NYX_RELEASE_DATE>2025-01-01</NYX_RELEASE_DATE></WINDOWS></versions>")


def random_loopback():
    return "127.%d.%d.%d" % (random.randint(1, 254), random.randint(1, 254), random.randint(2, 254))


def read_text(path):
    try:
        with open(path, encoding="utf-8") as handle:
            return handle.read()
    except OSError:
        return ""


class UpdateHandOverTest(LoginTest):
    def install(self, download_folder, sftp_port, versions=VERSIONS, sftp_folders=None):
        """A temporary installation: a copy of the client, its version record and a stub updater."""
        app = os.path.join(self.root.path, "app")
        os.makedirs(app)
        binary = os.path.join(app, "NYX5")
        shutil.copy2(os.environ["NYX5_BINARY"], binary)
        with open(os.path.join(app, "versions.xml"), "w", encoding="utf-8") as out:
            out.write(versions)
        with open(os.path.join(app, "deployment.ini"), "w", encoding="utf-8") as out:
            out.write("[Deployment]\ndownloadFolderUrl=%s\nsftpPort=%d\n" % (download_folder, sftp_port))
            if sftp_folders:
                out.write("sftpProgramFolder=%s/srv/nyx/\nsftpLogFolder=%s/srv/log/\n" % (sftp_folders,
                                                                                      sftp_folders))
        updater = os.path.join(app, "update")
        with open(updater, "w", encoding="utf-8") as out:
            out.write(STUB)
        os.chmod(updater, stat.S_IRWXU)
        return app, binary

    def test_offered_build_hands_over_and_ends_the_client(self):
        host = "127.%d.%d.%d" % (random.randint(1, 254), random.randint(1, 254), random.randint(2, 254))
        answers = os.path.join(self.root.path, "direct.jsonl")
        self.server([os.path.join(SERVERS, "direct_server.py"), "--host", host, "--out", answers])
        script = os.path.join(self.root.path, "routes.txt")
        with open(script, "w", encoding="utf-8") as out:
            out.write("/downloads/nyx5update_win.xml 200 %s\n" % MANIFEST)
        record = os.path.join(self.root.path, "http.jsonl")
        http = Server([os.path.join(SERVERS, "http_recorder.py"), "--script", script, "--record", record])
        self.servers.append(http)
        self.assertTrue(http.ready and http.ready[0].isdigit(), "the HTTP server did not start")
        # No SFTP server answers, so the manifest comes from the download folder.
        app, binary = self.install("http://127.0.0.1:%s/downloads/" % http.ready[0], free_port())

        store_login(self.root, server=host, user="nyxtest", checked="proxy", application_nyx5="erp-main")
        self.start_and_log_in(binary=binary)

        self.assertEqual(self.nyx.wait(timeout=TIMEOUT), 0)
        self.assertIn("LOGIN proxy session canceled due to available update", startup_log(self.root))
        self.assertFalse(os.path.exists(self.root.session_marker))

        # The update log closes when the web request leaves; the decision then reaches the stderr log only.
        self.assertIn("[UPDATE] HTTP fallback URL: http://127.0.0.1:%s/downloads/nyx5update_win.xml\n" % http.ready[0],
                      read_text(os.path.join(self.root.data_dir, "update.log")))
        update_log = read_text(self.root.stderr_log)
        self.assertIn("[UPDATE] Update available: 5.1.166 -> 5.1.167\n", update_log)
        self.assertIn("[UPDATE] Launching patcher: %s/update args=nyxtest %s\n" % (app, host), update_log)
        self.assertNotIn("--manifest=", update_log)

        stub = os.path.join(app, "stub")
        self.assertTrue(wait_until(lambda: os.path.exists(os.path.join(stub, "argv")), TIMEOUT))
        self.assertEqual(read_text(os.path.join(stub, "argv")), "nyxtest\n%s\n" % host)
        self.assertEqual(read_text(os.path.join(stub, "stdin")), PASSWORD)
        self.assertNotIn(PASSWORD, read_text(os.path.join(stub, "cmdline")))
        os.remove(os.path.join(stub, "stdin"))
        self.assert_password_not_stored()
        self.assertNotIn(PASSWORD, read_text(self.root.stderr_log))
        gets = [r["path"] for r in json_lines(record) if r["method"] == "GET"]
        self.assertEqual(gets, ["/downloads/nyx5update_win.xml"])


    def start_sshd(self, host):
        """The application server's OpenSSH with its program folder, its key known to the client."""
        sshd_dir = os.path.join(self.root.path, "sshd")
        sshd = self.server([os.path.join(SERVERS, "sshd", "sshd_fixture.py"), "--dir", sshd_dir, "--srv",
                            "--host", host])
        port = int(sshd.ready[-1])
        self.assertTrue(wait_until(lambda: b"Server listening" in read_bytes(os.path.join(sshd_dir, "sshd.log")), 10))
        key = read_text(os.path.join(sshd_dir, "host_ed25519.pub")).split()
        os.makedirs(os.path.join(self.root.home, ".ssh"), exist_ok=True)
        with open(os.path.join(self.root.home, ".ssh", "known_hosts"), "w", encoding="utf-8") as out:
            out.write("[%s]:%d %s %s\n" % (host, port, key[0], key[1]))
        return sshd_dir, port

    def test_sftp_manifest_hands_over_with_the_fetched_copy(self):
        host = random_loopback()
        self.server([os.path.join(SERVERS, "direct_server.py"), "--host", host, "--out",
                     os.path.join(self.root.path, "direct.jsonl")])
        sshd_dir, port = self.start_sshd(host)
        app, binary = self.install("http://127.0.0.1:%d/downloads/" % free_port(), port, sftp_folders=sshd_dir)

        store_login(self.root, server=host, user="nyxtest", checked="proxy", application_nyx5="erp-main")
        self.start_and_log_in(binary=binary, password=SSH_TEST_PASSWORD)

        self.assertEqual(self.nyx.wait(timeout=TIMEOUT), 0)
        self.assertIn("LOGIN proxy session canceled due to available update", startup_log(self.root))
        update_log = read_text(os.path.join(self.root.data_dir, "update.log"))
        self.assertIn("[UPDATE] SCP download OK: nyx5update_win.xml\n", update_log)
        manifest = os.path.join(self.root.data_dir, "nyx.xml")
        self.assertIn("[UPDATE] Launching patcher: %s/update args=nyxtest %s --manifest=%s\n" % (app, host, manifest),
                      update_log)
        self.assertEqual(read_bytes(manifest), read_bytes(os.path.join(sshd_dir, "srv", "nyx", "nyx5update_win.xml")))
        stub = os.path.join(app, "stub")
        self.assertTrue(wait_until(lambda: os.path.exists(os.path.join(stub, "argv")), TIMEOUT))
        self.assertEqual(read_text(os.path.join(stub, "argv")), "nyxtest\n%s\n--manifest=%s\n" % (host, manifest))
        self.assertEqual(read_text(os.path.join(stub, "stdin")), SSH_TEST_PASSWORD)
        self.assertNotIn(SSH_TEST_PASSWORD, read_text(os.path.join(stub, "cmdline")))
        self.assertNotIn(SSH_TEST_PASSWORD, read_text(self.root.stderr_log))

    def ssh_login(self, versions, ask):
        """An SSH login whose session fetches the manifest before the remote program starts; ask sets
        "updateWithoutAsk" to 2. The remote program's output file."""
        sshd_dir, port = self.start_sshd("127.0.0.1")
        app, binary = self.install("http://127.0.0.1:%d/downloads/" % free_port(), port, versions=versions,
                                   sftp_folders=sshd_dir)
        out = os.path.join(sshd_dir, "remote", "e2e-out")
        command = "/usr/bin/python3 %s/remote_fgl_program.py --pid 602 --out %s" % (sshd_dir, out)
        store_login(self.root, server="127.0.0.1", user="nyxtest", checked="ssh", application_nyx5=command)
        store_local(self.root, sshport=port, **({"updateWithoutAsk": 2} if ask else {}))
        self.start_and_log_in(args=["-squish"], binary=binary, password=SSH_TEST_PASSWORD)
        return app, out

    def test_ssh_login_manifest_of_the_same_build_lets_the_program_run(self):
        app, out = self.ssh_login(SERVED_VERSIONS, ask=False)
        self.wait_for_log_line("LOGIN ssh launch continuing after update check")
        self.assertTrue(wait_until(lambda: b"nyx5" in read_bytes(out), TIMEOUT))
        # update.log is written a moment after the line on standard error.
        wait_for_texts(lambda: read_text(os.path.join(self.root.data_dir, "update.log")),
                       "[UPDATE] Using nyx.xml fetched over the login session (sftp:127.0.0.1:",
                       "[UPDATE] checkClientVersion() returned FALSE", timeout=TIMEOUT)
        self.assertFalse(os.path.exists(os.path.join(app, "stub")))

    def ask_over_the_splash(self):
        """An SSH login that asks before it installs: the question box appears over the splash. The
        box's window id and its geometry (x, y, width, height)."""
        app, out = self.ssh_login(VERSIONS, ask=True)
        box = self.nyx.wait_for_window("^NYX5 Update$", timeout=TIMEOUT)
        splash = self.nyx.find_windows("^NYX5 Splash$")
        self.assertTrue(splash, "the splash is not shown with the question")
        geometry = window_geometry(box)
        splash_geometry = window_geometry(splash[0])
        self.assertTrue(overlap(geometry, splash_geometry), (geometry, splash_geometry))
        return app, out, box, geometry

    def assert_accepted(self, app):
        """The hand-over of an accepted update: the updater has the password, the client ends."""
        self.assertEqual(self.nyx.wait(timeout=TIMEOUT), 0)
        stub = os.path.join(app, "stub")
        self.assertTrue(wait_until(lambda: os.path.exists(os.path.join(stub, "argv")), TIMEOUT))
        self.assertEqual(read_text(os.path.join(stub, "stdin")), SSH_TEST_PASSWORD)
        self.assertTrue(read_text(os.path.join(stub, "argv")).startswith("nyxtest\n127.0.0.1\n--manifest="))
        log = read_text(self.root.stderr_log)
        self.assertEqual(log.count("[UPDATE] User accepted the update\n"), 1)
        self.assertNotIn("[UPDATE] User declined the update", log)
        self.assertIn("[UPDATE] Patcher started detached successfully", log)

    def test_ssh_login_user_clicks_ok_over_the_splash(self):
        app, _, box, (x, y, width, height) = self.ask_over_the_splash()
        ok = ok_button_centre(box, width, height)
        self.assertIsNotNone(ok, "no Ok button found in the box")
        # A real pointer click at that place of the screen: it reaches whatever window lies on top there.
        subprocess.run(["xdotool", "mousemove", "--sync", str(x + ok[0]), str(y + ok[1]), "click", "1"], check=True)
        self.assert_accepted(app)

    def test_ssh_login_user_accepts_with_f12(self):
        app, _, box, _ = self.ask_over_the_splash()
        press(box, "F12")
        self.assert_accepted(app)

    def test_ssh_login_user_declines_the_offered_build(self):
        app, out, box, _ = self.ask_over_the_splash()
        press(box, "Escape")
        self.wait_for_log_line("LOGIN ssh launch continuing after update check")
        self.assertTrue(wait_until(lambda: b"nyx5" in read_bytes(out), TIMEOUT))
        log = read_text(self.root.stderr_log)
        self.assertEqual(log.count("[UPDATE] User declined the update — continuing with the current version\n"), 1)
        self.assertNotIn("[UPDATE] User accepted the update", log)
        self.assertFalse(os.path.exists(os.path.join(app, "stub")))


def window_geometry(window):
    """(x, y, width, height) of a window on the screen."""
    result = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                            check=True)
    values = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def overlap(first, second):
    return (first[0] < second[0] + second[2] and second[0] < first[0] + first[2] and
            first[1] < second[1] + second[3] and second[1] < first[1] + first[3])


def press(window, key):
    """The key to the box; it bypasses the window manager, so it gets the input focus directly."""
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False, capture_output=True, timeout=10)
    subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)


def ok_button_centre(window, width, height):
    """The centre of the box's first button (Ok), relative to the box: the lowest band of rows in which
    pixels differ from the box's background, split into runs along its middle row."""
    with tempfile.TemporaryDirectory() as folder:
        shot_width, shot_height, pixels = screenshot(window, os.path.join(folder, "box.png"))
    background = tuple(pixels[3 * (8 * shot_width + 8):3 * (8 * shot_width + 8) + 3])

    def differs(x, y):
        at = 3 * (y * shot_width + x)
        return sum(abs(a - b) for a, b in zip(pixels[at:at + 3], background)) > 40

    rows = [y for y in range(shot_height // 2, shot_height - 3)
            if sum(1 for x in range(4, shot_width - 4) if differs(x, y)) > 40]
    if not rows:
        return None
    bottom = rows[-1]
    top = bottom
    while top - 1 in rows:
        top -= 1
    middle = (top + bottom) // 2
    runs, start = [], None
    for x in range(4, shot_width - 4):
        if differs(x, middle) and start is None:
            start = x
        elif not differs(x, middle) and start is not None:
            if x - start > 30:
                runs.append((start, x))
            start = None
    return ((runs[0][0] + runs[0][1]) // 2, middle) if runs else None

if __name__ == "__main__":
    unittest.main()

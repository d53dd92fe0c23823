"""The update check at login: a newer build on offer hands over to the updater and ends the client."""

import os
import random
import shutil
import stat
import unittest

from nyxprocess import free_port, wait_until
from test_login import PASSWORD, SERVERS, TIMEOUT, LoginTest, Server, json_lines, startup_log, store_login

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


def read_text(path):
    try:
        with open(path, encoding="utf-8") as handle:
            return handle.read()
    except OSError:
        return ""


class UpdateHandOverTest(LoginTest):
    def install(self, download_folder, sftp_port):
        """A temporary installation: a copy of the client, its version record and a stub updater."""
        app = os.path.join(self.root.path, "app")
        os.makedirs(app)
        binary = os.path.join(app, "NYX5")
        shutil.copy2(os.environ["NYX5_BINARY"], binary)
        with open(os.path.join(app, "versions.xml"), "w", encoding="utf-8") as out:
            out.write(VERSIONS)
        with open(os.path.join(app, "deployment.ini"), "w", encoding="utf-8") as out:
            out.write("[Deployment]\ndownloadFolderUrl=%s\nsftpPort=%d\n" % (download_folder, sftp_port))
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


if __name__ == "__main__":
    unittest.main()

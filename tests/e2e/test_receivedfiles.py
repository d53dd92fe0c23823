"""Opening files a program sent ("ui.nyx.execute") in the real NYX5, with the desktop's real file handler
(xdg-open) choosing a recording .desktop handler of the test's own: documents open, office kinds are waited
for while the handler holds their lock file, and names outside the exchange folder, links out of it,
scripts and missing files start nothing, answer "0" and show a message box."""

import os
import stat
import time
import unittest

from fakefgl import base64_text, element, program_startup
from nyxprocess import wait_until
from programcase import WINDOW_TIMEOUT, ProgramTestCase, xdotool

PID = 6100
# A document opened without waiting is answered as soon as the handler has it.
AT_ONCE = 10.0
HOLD_SECONDS = 5
UNTITLED = "NYX - Korvel Desktop Client"
MIME_TYPES = ("text/plain", "text/html", "application/pdf", "application/octet-stream",
              "application/vnd.oasis.opendocument.spreadsheet",
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document")

# Notes each file it is given; a page ending in .html1 it holds (its lock file beside it) for a while.
HANDLER = """#!/bin/sh
echo "$(date +%%s.%%N) open $1" >> '%(record)s'
case "$1" in
*.html1)
    lock="$(dirname "$1")/.~lock.$(basename "$1")#"
    : > "$lock"
    sleep %(hold)d
    rm -f "$lock"
    echo "$(date +%%s.%%N) release $1" >> '%(record)s'
    ;;
esac
"""


def frontcall(name, expect, parameters=()):
    return element("FRONTCALL", {"MODULE": "INTERNAL", "NAME": name, "EXPECT": expect},
                   element("PARAMS", None, *[element("P", None, text=value) for value in parameters]))


def write(path, data, mode=0o644):
    with open(path, "wb") as handle:
        handle.write(data.encode("utf-8") if isinstance(data, str) else data)
    os.chmod(path, mode)


class ReceivedFileTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        root = self.nyx.root
        self.record = os.path.join(root.path, "handler-record.txt")
        handler = os.path.join(root.path, "recording-handler.sh")
        write(handler, HANDLER % {"record": self.record, "hold": HOLD_SECONDS}, 0o755)
        applications = os.path.join(root.data_home, "applications")
        os.makedirs(applications, exist_ok=True)
        write(os.path.join(applications, "nyx-recorder.desktop"),
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%f\nMimeType=%s;\nNoDisplay=true\n"
              % (handler, ";".join(MIME_TYPES)))
        write(os.path.join(root.config_home, "mimeapps.list"),
              "[Default Applications]\n" + "".join("%s=nyx-recorder.desktop\n" % mime for mime in MIME_TYPES))
        self.send(1, PID, program_startup("p_offer.42r", envelope_id=1))

    def records(self):
        """(time, "open" or "release", path) of each line the handler wrote."""
        try:
            with open(self.record, encoding="utf-8") as handle:
                lines = handle.read().splitlines()
        except OSError:
            return []
        return [(float(stamp), action, path) for stamp, action, path in (line.split(" ", 2) for line in lines)]

    def opened(self):
        return [[action, path] for _, action, path in self.records()]

    def untitled_windows(self):
        return [window for window in self.nyx.find_windows(".*") if self.nyx.window_title(window) == UNTITLED]

    def execute(self, envelope_id, name, *files):
        """Sends the files and the frontcall; answers its one value and the seconds it took."""
        commands = [element("FILE", {"NAME": file_name}, text=base64_text(content)) for file_name, content in files]
        started = time.monotonic()
        self.send(envelope_id, PID, *commands, frontcall("ui.nyx.execute", 1, [name]))
        reply = self.fgl.read_reply(timeout=90)
        self.assertEqual((reply.tag, reply.attrib), ("TRIGGERED", {"ID": "-123"}))
        return [sv.text or "" for sv in reply.findall("SVS/SV")], time.monotonic() - started

    def test_documents_open_and_held_office_files_are_waited_for(self):
        tmp = self.nyx.root.tmp
        values, seconds = self.execute(2, "Report.ODS", ("Report.ODS", "Umsatz;1\n"))
        self.assertEqual(values, ["1"])
        self.assertLess(seconds, AT_ONCE)
        # The handler is started detached: wait for it before the next one races it to the record.
        self.assertTrue(wait_until(lambda: len(self.opened()) == 1, 10), self.opened())
        values, seconds = self.execute(3, "page.html", ("page.html", "<html><body>Seite</body></html>\n"))
        self.assertEqual(values, ["1"])
        self.assertLess(seconds, AT_ONCE)
        self.assertTrue(wait_until(lambda: len(self.opened()) == 2, 10), self.opened())
        self.assertEqual(self.opened(), [["open", os.path.join(tmp, "Report.ODS")],
                                         ["open", os.path.join(tmp, "page.html")]])

        # The handler holds page.html1 for 5 s: the answer comes after the second free test, 2 s after the
        # first that saw it released.
        values, seconds = self.execute(4, "page.html1", ("page.html1", "<html><body>Angebot</body></html>\n"))
        answered = time.time()
        self.assertEqual(values, ["1"])
        released, action, path = self.records()[-1]
        self.assertEqual((action, path), ("release", os.path.join(tmp, "page.html1")))
        self.assertGreaterEqual(seconds, HOLD_SECONDS)
        self.assertTrue(0.5 <= answered - released <= 6.0, answered - released)
        self.nyx.wait_for_log("executeFile: editor held file: true")

    def test_names_outside_scripts_and_missing_files_start_nothing(self):
        tmp = self.nyx.root.tmp
        write(os.path.join(self.nyx.root.path, "a.pdf"), "%PDF-1.4 outside\n")
        os.symlink("/etc/hostname", os.path.join(tmp, "host.pdf"))
        marker = os.path.join(self.nyx.root.path, "script-ran")
        script = "#!/bin/sh\ntouch '%s'\n" % marker
        self.send(2, PID, element("FILE", {"NAME": "run.sh"}, text=base64_text(script)))
        self.assertTrue(wait_until(lambda: os.path.exists(os.path.join(tmp, "run.sh")), 10))
        os.chmod(os.path.join(tmp, "run.sh"), stat.S_IRWXU)

        for envelope_id, name in enumerate(["../a.pdf", "host.pdf", "run.sh", "x.docx"], start=3):
            with self.subTest(name=name):
                before = set(self.untitled_windows())
                values, seconds = self.execute(envelope_id, name)
                self.assertEqual(values, ["0"])
                self.assertLess(seconds, AT_ONCE)
                # The message box, closed by the user.
                box = wait_until(lambda: set(self.untitled_windows()) - before, WINDOW_TIMEOUT)
                self.assertTrue(box, "no message box for %s" % name)
                xdotool("windowactivate", "--sync", box.pop())
                xdotool("key", "--clearmodifiers", "Return")
                self.assertTrue(wait_until(lambda: not (set(self.untitled_windows()) - before), WINDOW_TIMEOUT))
        log = self.nyx.read_log()
        self.assertIn("executeFile: file does not exist: %s" % os.path.join(tmp, "x.docx"), log)
        self.assertIn("openLocalFileWithDesktop: refused to open a program or script: %s"
                      % os.path.join(tmp, "run.sh"), log)
        self.assertIn("executeFile: not a file of the exchange folder, not opened: %s" % os.path.join(tmp, "host.pdf"),
                      log)
        time.sleep(1)
        self.assertEqual(self.opened(), [])
        self.assertFalse(os.path.exists(marker))


if __name__ == "__main__":
    unittest.main()

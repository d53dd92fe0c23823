"""A program sends an offer letter, has the real NYX5 open it in LibreOffice (the user's document program
is LibreOffice) and fetches it back after the user has edited, saved and closed it: the frontcall stays
unanswered while the document is open, answers "1" once LibreOffice has let go of it, and the fetched
bytes hold the typed text."""

import base64
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import zipfile

from fakefgl import base64_text, element, program_startup
from nyxprocess import wait_until
from programcase import ProgramTestCase, xdotool

PID = 6200
OFFICE_START_TIMEOUT = 90
# Disables the first-start dialogs and the tip of the day of a fresh LibreOffice profile.
PROFILE_SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema"
           xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="ooSetupInstCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/RecoveryInfo"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="WarnAlienFormat" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
"""
# The "soffice" the client finds first on its search path: LibreOffice with a profile of the test's own.
WRAPPER = """#!/bin/sh
echo $$ >> '%(pids)s'
exec '%(office)s' '-env:UserInstallation=%(profile)s' "$@"
"""
CONTENT = ('<?xml version="1.0" encoding="UTF-8"?>'
           '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
           'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
           '<office:body><office:text><text:p/></office:text></office:body></office:document-content>')
MANIFEST = ('<?xml version="1.0" encoding="UTF-8"?>'
            '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" '
            'manifest:version="1.2">'
            '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>'
            '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
            '</manifest:manifest>')


def empty_text_document():
    """The bytes of an empty OpenDocument text."""
    path = tempfile.mktemp(suffix=".odt")
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.text")
        archive.writestr("META-INF/manifest.xml", MANIFEST, compress_type=zipfile.ZIP_DEFLATED)
        archive.writestr("content.xml", CONTENT, compress_type=zipfile.ZIP_DEFLATED)
    with open(path, "rb") as handle:
        data = handle.read()
    os.remove(path)
    return data


def frontcall(name, expect, parameters=()):
    return element("FRONTCALL", {"MODULE": "INTERNAL", "NAME": name, "EXPECT": expect},
                   element("PARAMS", None, *[element("P", None, text=value) for value in parameters]))


def profile_url(folder):
    os.makedirs(os.path.join(folder, "user"), exist_ok=True)
    with open(os.path.join(folder, "user", "registrymodifications.xcu"), "w", encoding="utf-8") as handle:
        handle.write(PROFILE_SETTINGS)
    return "file://" + folder


def descendants(pid):
    """The ids of the processes below pid, read from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry, encoding="utf-8") as handle:
                    parent = int(handle.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(), []):
            found.append(child)
            queue.append(child)
    return found


class OfficeEditTest(ProgramTestCase):
    def setUp(self):
        office = shutil.which("soffice")
        self.assertTrue(office, "LibreOffice (soffice) is needed")
        self.office = os.path.realpath(office)
        self.work = tempfile.mkdtemp(prefix="office-", dir=os.environ.get("TMPDIR"))
        self.addCleanup(shutil.rmtree, self.work, True)
        self.pids = os.path.join(self.work, "office.pids")
        bin_dir = os.path.join(self.work, "bin")
        os.makedirs(bin_dir)
        wrapper = os.path.join(bin_dir, "soffice")
        with open(wrapper, "w", encoding="utf-8") as handle:
            handle.write(WRAPPER % {"pids": self.pids, "office": self.office,
                                    "profile": profile_url(os.path.join(self.work, "profile"))})
        os.chmod(wrapper, 0o755)
        self.NYX_ENV = {"PATH": bin_dir + os.pathsep + os.environ.get("PATH", "")}
        super().setUp()
        self.addCleanup(self.stop_office)
        os.makedirs(self.nyx.root.settings_dir, exist_ok=True)
        with open(os.path.join(self.nyx.root.settings_dir, "settings-local.ini"), "w", encoding="utf-8") as handle:
            handle.write("[General]\nstdDocumentProg=2\n")

    def stop_office(self):
        try:
            with open(self.pids, encoding="utf-8") as handle:
                started = [int(line) for line in handle.read().split()]
        except OSError:
            return
        for pid in started:
            for process in [pid] + descendants(pid):
                try:
                    os.kill(process, signal.SIGKILL)
                except ProcessLookupError:
                    pass

    def office_windows(self):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", r"brief.*LibreOffice Writer"],
                                capture_output=True, text=True, check=False)
        return result.stdout.split()

    def test_edited_letter_comes_back_after_libreoffice_closes(self):
        document = os.path.join(self.nyx.root.tmp, "brief.odt")
        lock = os.path.join(self.nyx.root.tmp, ".~lock.brief.odt#")
        self.send(1, PID, program_startup("p_offer.42r", envelope_id=1),
                  element("FILE", {"NAME": "brief.odt"}, text=base64_text(empty_text_document())),
                  frontcall("ui.nyx.execute", 1, ["brief.odt"]))
        windows = wait_until(self.office_windows, OFFICE_START_TIMEOUT)
        self.assertTrue(windows, "LibreOffice did not show brief.odt")
        self.assertTrue(wait_until(lambda: os.path.exists(lock), 30), "no lock file beside the document")
        # Open in LibreOffice: the program is still waiting.
        self.fgl.expect_no_reply(wait=3)

        saved_before = os.path.getmtime(document)
        xdotool("windowactivate", "--sync", windows[0])
        time.sleep(1)
        xdotool("type", "--delay", "50", "Hallo")
        xdotool("key", "--clearmodifiers", "ctrl+s")
        self.assertTrue(wait_until(lambda: os.path.getmtime(document) != saved_before, 30), "not saved")
        self.fgl.expect_no_reply(wait=0.5)
        xdotool("key", "--clearmodifiers", "ctrl+q")

        reply = self.fgl.read_reply(timeout=60)
        self.assertEqual([sv.text for sv in reply.findall("SVS/SV")], ["1"])
        self.assertFalse(os.path.exists(lock))

        self.send(2, PID, element("REQUESTFILE", {"FILEID": "brief.odt"}))
        pieces = []
        while True:
            piece = self.fgl.read_reply(timeout=10)
            self.assertEqual((piece.get("ID"), piece.get("FILEID")), ("FILEREQUEST", "brief.odt"))
            pieces.append(piece.findtext("SVS/SV") or "")
            if not piece.get("FILELEN", "").startswith("-"):
                break
        fetched = os.path.join(self.work, "fetched", "brief.odt")
        os.makedirs(os.path.dirname(fetched))
        with open(fetched, "wb") as handle:
            handle.write(base64.b64decode("".join(pieces)))

        converter = subprocess.Popen([self.office, "-env:UserInstallation=" + profile_url(os.path.join(self.work, "convert")),
                                      "--headless", "--convert-to", "txt:Text", "--outdir", os.path.dirname(fetched),
                                      fetched], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            converter.wait(timeout=OFFICE_START_TIMEOUT)
        finally:
            if converter.poll() is None:
                for process in [converter.pid] + descendants(converter.pid):
                    os.kill(process, signal.SIGKILL)
                converter.wait()
        with open(fetched[:-len(".odt")] + ".txt", encoding="utf-8-sig") as handle:
            self.assertIn("Hallo", handle.read())


if __name__ == "__main__":
    unittest.main()

"""The desktop a program reaches in the real NYX5: EXECUTE texts go to the mail program, Tobit or the
opener of exchange files (recording .desktop handlers of the test's own, started by the real xdg-utils),
names outside the exchange folder start nothing; CALL openfile and the savefile file browser answer what
the user picks in the real file dialog, or that the dialog was cancelled."""

import os
import stat
import time
import xml.etree.ElementTree as ElementTree

from fakefgl import element, program_startup
from nyxprocess import wait_until
from programcase import REPLY_TIMEOUT, WINDOW_TIMEOUT, ProgramTestCase, xdotool
from test_dispatch import frontcall, frontcall_values

PID = 6300
# A refused text would have started its handler within this time.
NOTHING_STARTED_SECONDS = 1.5
HANDLERS = {
    # id: (MIME types, arguments of Exec)
    "nyx-mail": (["x-scheme-handler/mailto"], "--compose %u"),
    "nyx-tobit": (["x-scheme-handler/tic"], "%u"),
    "nyx-files": (["application/pdf"], "%f"),
}


def write(path, data, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as handle:
        handle.write(data.encode("utf-8") if isinstance(data, str) else data)
    os.chmod(path, mode)


def read(path):
    try:
        with open(path, encoding="utf-8") as handle:
            return handle.read()
    except OSError:
        return ""


class DesktopExchangeTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        root = self.nyx.root
        applications = os.path.join(root.data_home, "applications")
        defaults = "[Default Applications]\n"
        self.logs = {}
        for name, (types, arguments) in HANDLERS.items():
            log = os.path.join(root.path, name + ".log")
            script = os.path.join(root.path, name + ".sh")
            write(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '%s'; done\n" % log, 0o755)
            write(os.path.join(applications, name + ".desktop"),
                  "[Desktop Entry]\nType=Application\nName=%s\nExec=%s %s\nMimeType=%s;\nNoDisplay=true\n"
                  % (name, script, arguments, ";".join(types)))
            defaults += "".join("%s=%s.desktop\n" % (mime, name) for mime in types)
            self.logs[name] = log
        write(os.path.join(root.config_home, "mimeapps.list"), defaults)
        self.exchange = root.tmp
        write(os.path.join(self.exchange, "a.pdf"), "%PDF-1.4 exchange\n")
        self.send(1, PID, program_startup("p_desk.42r", envelope_id=1))

    def handler_lines(self):
        return {name: read(log).splitlines() for name, log in self.logs.items()}

    def test_execute_routes_each_text_to_its_handler(self):
        pdf = os.path.join(self.exchange, "a.pdf")
        cases = [
            ("tic://send?to=a@b.test&attachment=a.pdf",
             "nyx-tobit", ["tic://send?to=a@b.test&attachment=%s" % pdf]),
            ("mailto:a@b.test?subject=Hallo", "nyx-mail", ["--compose", "mailto:a@b.test?subject=Hallo"]),
            ("to=a@b.test,attachment=a.pdf", "nyx-mail", ["--compose", "to=a@b.test,attachment=%s" % pdf]),
            ("a.pdf", "nyx-files", [pdf]),
        ]
        for envelope_id, (text, handler, arguments) in enumerate(cases, start=2):
            with self.subTest(text=text):
                before = self.handler_lines()
                self.send(envelope_id, PID, element("EXECUTE", None, text=text))
                expected = dict(before, **{handler: before[handler] + arguments})
                self.assertTrue(wait_until(lambda: self.handler_lines() == expected, WINDOW_TIMEOUT),
                                (self.handler_lines(), expected))

        # Web addresses go to the opener of exchange files, which takes bare names only; paths out of the
        # folder start nothing either.
        before = self.handler_lines()
        refused = ["http://example.invalid/a.pdf", "../a.pdf", "../../etc/passwd"]
        for envelope_id, text in enumerate(refused, start=10):
            self.send(envelope_id, PID, element("EXECUTE", None, text=text))
        for text in refused:
            self.nyx.wait_for_log("openLocalFile: refused, no file of the exchange folder: " + text)
        time.sleep(NOTHING_STARTED_SECONDS)
        self.assertEqual(self.handler_lines(), before)

    def file_dialog(self, title):
        window = self.nyx.wait_for_window(title, timeout=WINDOW_TIMEOUT)
        xdotool("windowactivate", "--sync", window)
        time.sleep(0.5)
        return window

    def pick(self, title, path):
        """Types the path into the dialog's file name and accepts it."""
        self.file_dialog(title)
        xdotool("key", "--clearmodifiers", "ctrl+a")
        xdotool("type", "--delay", "20", path)
        xdotool("key", "--clearmodifiers", "Return")

    def cancel(self, title):
        self.file_dialog(title)
        xdotool("key", "--clearmodifiers", "Escape")

    def test_call_openfile_answers_the_picked_path_on_one_line(self):
        folder = os.path.join(self.nyx.root.path, "picks")
        picked = os.path.join(folder, "brief.txt")
        write(picked, "Hallo\n")
        call = element("CALL", None, element("FUNCTION", None, text="openfile"), element("PATH", None, text=folder),
                       element("NAMES", None, text=""), element("TYPES", None, text="*.txt"),
                       element("CAPTION", None, text="Brief öffnen"))
        self.send(5, PID, call)
        self.pick("^Brief öffnen$", picked)
        line = self.fgl.read_line(timeout=REPLY_TIMEOUT)
        self.assertNotIn("\n", line.rstrip("\n"))
        root = ElementTree.fromstring(line)
        # The answer names the program's envelope, as every reply of its controller does.
        self.assertEqual((root.tag, root.attrib), ("TRIGGERED", {"ID": "RETURN", "ENVELOPEID": "1"}))
        self.assertEqual([sv.text for sv in root.iter("SV")], [picked])

        self.send(6, PID, call)
        self.cancel("^Brief öffnen$")
        root = ElementTree.fromstring(self.fgl.read_line(timeout=REPLY_TIMEOUT))
        self.assertEqual((root.get("ID"), root.get("ENVELOPEID")), ("RETURN", "1"))
        self.assertEqual([sv.text or "" for sv in root.iter("SV")], [""])

    def save(self, envelope_id, name):
        self.send(envelope_id, PID, frontcall("ui.nyx.filebrowser", 1, parameters=["savefile", name]))

    def test_savefile_copies_the_exchange_file_where_the_user_picks(self):
        write(os.path.join(self.exchange, "liste.ods"), b"new content")
        folder = os.path.join(self.nyx.root.path, "out")
        target = os.path.join(folder, "liste.ods")
        write(os.path.join(folder, "placeholder"), "")

        self.save(2, "liste.ods")
        self.pick("^Save File$", target)
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["0", ""])
        self.assertEqual(read(target), "new content")

        # A target the user may not write: answered 1 and left whole. The dialog asks before it replaces
        # the file: a second window of its title, answered Yes.
        locked = os.path.join(folder, "locked.ods")
        write(locked, "keep", stat.S_IRUSR)
        self.save(3, "liste.ods")
        self.pick("^Save File$", locked)
        self.assertTrue(wait_until(lambda: len(self.nyx.find_windows("^Save File$")) == 2, WINDOW_TIMEOUT))
        time.sleep(0.5)
        xdotool("key", "--clearmodifiers", "alt+y")
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["1", "Failed to copy file."])
        self.assertEqual(read(locked), "keep")

        self.save(4, "liste.ods")
        self.cancel("^Save File$")
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["2", "Save was aborted."])

        # A name the exchange folder does not hold: nothing is written where the user picked.
        other = os.path.join(folder, "fehlt.ods")
        self.save(5, "fehlt.ods")
        self.pick("^Save File$", other)
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["404", "File not found on the Client."])
        self.assertFalse(os.path.exists(other))

"""settings.ini following the user through the real NYX5: the program reads it at logoff in chunks and as a
snapshot file, hands the server's copy back at logon in chunks and as a file, asks for its hash, and sets
its company and database; the cells of the current table row and of the last drop; the sub-actions and
file frontcalls a program meets around them. All over the local listener, replies parsed as XML."""

import base64
import hashlib
import os
import re
import unittest

from fakefgl import element, program_startup
from nyxprocess import wait_for_texts, wait_until
from programcase import WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, read_screen_fixture, xdotool
from test_dispatch import file_pieces, frontcall, frontcall_values, read_bytes, request_file

PID = 4600
CHUNK = 30000


def action(*parameters):
    return frontcall("ui.nyx.action", 1, parameters=parameters)


def upload_of_length(length):
    """An upload form of exactly length characters: one section of key lines of 1000 characters each
    with their line marker (the last one shorter)."""
    upload = "[big]|NL|"
    line = 0
    while len(upload) < length:
        key = "k%04d=" % line
        room = min(1000, length - len(upload)) - len(key) - 4
        upload += key + "a" * room + "|NL|"
        line += 1
    return upload


class SettingsSyncTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.settings_ini = os.path.join(self.nyx.root.settings_dir, "settings.ini")
        self.local_ini = os.path.join(self.nyx.root.settings_dir, "settings-local.ini")
        self.envelope = 0

    def call(self, *commands):
        """Sends the commands in one envelope; the values of the one frontcall reply they give."""
        self.envelope += 1
        self.send(self.envelope, PID, *commands)
        return frontcall_values(self.fgl.read_reply())

    def write_settings(self, text):
        os.makedirs(self.nyx.root.settings_dir, exist_ok=True)
        with open(self.settings_ini, "w", encoding="utf-8", newline="") as handle:
            handle.write(text)

    def settings(self):
        with open(self.settings_ini, encoding="utf-8") as handle:
            return handle.read()

    def startup_log(self):
        path = os.path.join(self.nyx.root.data_dir, "startup.log")
        return read_bytes(path).decode("utf-8") if os.path.exists(path) else ""

    def write_local_setting(self, key, value):
        """key=value in the General section of settings-local.ini, beside what the client keeps there."""
        text = read_bytes(self.local_ini).decode("utf-8") if os.path.exists(self.local_ini) else ""
        text = re.sub(r"(?m)^%s=.*\n?" % re.escape(key), "", text)
        if "[General]\n" in text:
            text = text.replace("[General]\n", "[General]\n%s=%s\n" % (key, value), 1)
        else:
            text += "\n[General]\n%s=%s\n" % (key, value)
        with open(self.local_ini, "w", encoding="utf-8") as handle:
            handle.write(text)

    def incidents(self, kind):
        folder = self.nyx.root.pending_incident_dir
        names = wait_until(lambda: [n for n in os.listdir(folder) if n.startswith(kind + "_")]
                           if os.path.isdir(folder) else None, 10) or []
        return [read_bytes(os.path.join(folder, name)).decode("utf-8") for name in names]

    def test_upload_in_chunks(self):
        upload = upload_of_length(65000)
        self.write_settings("[empty]\nno key here\n\n" + upload.replace("|NL|", "\n"))

        steps = [self.call(action("GETSETTINGS_START"))]
        steps += [self.call(action("GETSETTINGS_NEXT")) for _ in range(3)]

        self.assertEqual([(status, len(chunk)) for status, chunk in steps],
                         [("MORE", CHUNK), ("MORE", CHUNK), ("DONE", 5000), ("DONE", 0)])
        self.assertEqual("".join(chunk for _, chunk in steps), upload)

    def test_upload_by_file(self):
        self.write_settings("[w_kunde]\nwidth=800\n[w_bad--2.2250738585072014E-308]\nheight=1\n")
        self.send(1, PID, program_startup("logoff", envelope_id=1))

        values = self.call(action("GETSETTINGS_FILE"))
        name = "nyx5_upload_%d_%d.dat" % (self.nyx.pid, self.envelope)
        self.assertEqual(values, ["0", name])
        snapshot = os.path.join(self.nyx.root.tmp, name)
        self.assertTrue(os.path.isfile(snapshot))
        # The corrupt section is gone from the file itself, and support learns of it.
        self.assertEqual(self.settings(), "[w_kunde]\nwidth=800")
        reports = self.incidents("settingsfail")
        self.assertEqual(len(reports), 1, reports)
        self.assertIn("settings.ini CORRUPTION detected and auto-rewritten clean\npath: ", reports[0])
        self.assertIn("action: GETSETTINGS_FILE (logout sync read)\nremoved (1):\n"
                      "section [w_bad--2.2250738585072014E-308]", reports[0])

        self.envelope += 1
        self.send(self.envelope, PID, request_file(name))
        pieces = file_pieces([self.fgl.read_reply()])
        self.assertEqual(base64.b64decode(pieces[0][2]), b"[w_kunde]\nwidth=800")
        self.assertTrue(wait_until(lambda: not os.path.exists(snapshot), 5), "the snapshot stayed")
        self.nyx.wait_for_log("GETSETTINGS_FILE: snapshot sent")

    def test_download_merges_and_respects_the_reset(self):
        self.send(1, PID, program_startup("logon", {"A4GL_VERSION": "7.51.UC1"}, envelope_id=1))
        self.nyx.wait_for_log("PROGRAMSTARTUP programName received: logon")
        # The local copy holds a width of its own and a column id, but no program version.
        self.write_settings("[w_kunde]\nwidth=800\ncolumnId=9\n")

        self.assertEqual(self.call(action("SETSETTINGS_START")), ["0", "OK"])
        first = "[w_kunde]|NL|width=640|NL|hei"
        second = "ght=480|NL|label=|QT|50|PC| off|QT||NL|columnId=3|NL|"
        self.assertEqual(self.call(action("SETSETTINGS_CHUNK", first)), ["0", str(len(first))])
        self.assertEqual(self.call(action("SETSETTINGS_CHUNK", second)), ["0", str(len(first + second))])
        incoming = '[w_kunde]\nwidth=640\nheight=480\nlabel="50% off"\ncolumnId=3\n'
        self.assertEqual(self.call(action("SETSETTINGS_END")), ["0", str(len(incoming))])

        merged = self.settings()
        self.assertRegex(merged, r"(?m)^width=800$")          # the local value is kept
        self.assertRegex(merged, r"(?m)^height=480$")
        self.assertRegex(merged, r'(?m)^label=50% off$')  # the line with the quote and percent markers
        self.assertNotIn("columnId", merged)
        self.assertRegex(merged, r"(?m)^a4gl_version=7\.51\.UC1$")

        # While the screen forms are reset, nothing the server sends lands on the file.
        self.write_local_setting("screenFormsReset", "1")
        self.call(action("SETSETTINGS_START"))
        piece = "[w_kunde]|NL|width=1|NL|"
        self.call(action("SETSETTINGS_CHUNK", piece))
        self.assertEqual(self.call(action("SETSETTINGS_END")), ["0", "0"])
        wait_for_texts(self.startup_log, "STARTUP settings restore blocked by screenFormsReset bytes=%d" % len(piece))
        self.assertRegex(self.settings(), r"(?m)^width=800$")

    def test_download_as_file_and_hash(self):
        self.assertEqual(self.call(action("GETSETTINGS_HASH")), ["NONE", "OK"])
        self.write_settings("[a]\nlocal=1\n")
        stat = os.stat(self.settings_ini)
        self.assertEqual(self.call(action("GETSETTINGS_HASH")), ["%d_%d" % (stat.st_size, int(stat.st_mtime)), "OK"])

        self.envelope += 1
        self.send(self.envelope, PID, element("FILE", {"NAME": "from_server.ini"},
                                              text=base64.b64encode(b"[a]\nlocal=2\nserver=3\n").decode()))
        sent = os.path.join(self.nyx.root.tmp, "from_server.ini")
        self.assertTrue(wait_until(lambda: os.path.exists(sent), 5))
        self.assertEqual(self.call(action("SETSETTINGS_FILE", "from_server.ini")), ["0", "21"])
        self.assertFalse(os.path.exists(sent))
        self.assertRegex(self.settings(), r"(?m)^local=1$")
        self.assertRegex(self.settings(), r"(?m)^server=3$")

        self.assertEqual(self.call(action("SETSETTINGS_FILE", "never_sent.ini")), ["1", "Transfer file missing"])

    def test_context_and_sub_actions(self):
        self.send(1, PID, program_startup("context", envelope_id=1))
        self.assertEqual(self.call(action("SETCONTEXT", "01", "prod")), ["0", "OK"])
        wait_for_texts(self.startup_log, "STARTUP SETCONTEXT firma=01 database=prod pid=%d" % PID,
                       "STARTUP context ready for deferred settings sync firma=01 database=prod")
        self.nyx.wait_for_log(">>> ScreenHandler::setFirmaAndDatabase firma='01' db='prod'")

        self.assertEqual(self.call(action("VERSION")), ["5.1.166"])
        self.assertEqual(self.call(action("DRAGDROP")), [""] * 6)
        self.assertEqual(self.call(action("getsettings_start")), ["1", "Unknown action"])
        self.assertEqual(self.call(frontcall("ui.nyx.action", 1)), ["1", "Unknown action"])
        self.assertEqual(self.call(frontcall("ui.nyx.settingsonserver", 1)), ["1"])

    def open_array(self):
        self.send(1, PID, program_startup("p_arr.42r", envelope_id=1),
                  open_window_with_form("w_arr", "f_arr", read_screen_fixture("array_form.xml"), 2),
                  element("DISPLAYARRAY", {"CONTEXT": 0, "ARRCOUNT": 3, "MAXARRSIZE": 3, "ARRVARIABLES": 3},
                          element("EVENTS", None, element("BEFORE_ROW_EVENT", {"ID": 21})),
                          element("FIELDLIST", None, element("FIELD", {"NAME": "s_cust.*"})),
                          element("ROWS", None, *[
                              element("ROW", {"SUBSCRIPT": n}, element("VS", None, *[
                                  element("V", None, text=v) for v in (str(n), "Name %d" % n, "Ort")]))
                              for n in (1, 2, 3)])),
                  element("SETARRLINE", {"LINE": 2}), element("WAITFOREVENT"))
        window = self.nyx.wait_for_window("^w_arr$", timeout=WINDOW_TIMEOUT)
        root, _ = self.read_triggered()
        self.envelope = 1
        return window, root

    def test_current_cell_of_the_array(self):
        _, root = self.open_array()
        self.assertEqual((root.get("ID"), root.get("ARRLINE")), ("21", "2"))

        table, row, column = self.call(action("ZELLE"))
        self.assertEqual((table, row), ("s_cust", "2"))
        self.assertEqual(column, "nr")

    def test_upload_carries_the_geometry_of_the_open_windows(self):
        window, _ = self.open_array()
        xdotool("windowsize", "--sync", window, "640", "430")
        status, chunk = self.call(action("GETSETTINGS_START"))
        self.assertEqual(status, "DONE")
        group = re.search(r"\[f_arr--HostingWindow\]((?:\|NL\|[^[|]+)+)", chunk)
        self.assertIsNotNone(group, chunk)
        self.assertIn("|NL|width=640|NL|", group.group(0) + "|NL|")
        self.assertIn("|NL|height=430|NL|", group.group(0) + "|NL|")

    def test_file_frontcalls_on_real_files(self):
        exchange = self.nyx.root.tmp
        os.makedirs(os.path.join(exchange, "unreadable"))
        with open(os.path.join(self.nyx.root.path, "x"), "wb") as handle:
            handle.write(b"beside the exchange folder")
        with open(os.path.join(exchange, "beleg.pdf"), "wb") as handle:
            handle.write(b"from the server")

        def md5(name):
            return self.call(frontcall("ui.nyx.md5hashfile", 1, parameters=[name]))

        self.assertEqual(md5("beleg.pdf"), [hashlib.md5(b"from the server").hexdigest()])
        self.assertEqual(md5("unreadable"), ["-1"])
        self.assertEqual(md5("/etc/hostname"), ["0"])
        self.assertEqual(md5("../x"), ["0"])

        self.write_local_setting("stdTableProg", "0")
        self.assertEqual(self.call(frontcall("ui.nyx.getstdtableprog", 1)), ["1"])
        self.assertRegex(read_bytes(self.local_ini).decode("utf-8"), r"(?m)^stdTableProg=1$")

        # The program's progress window is answered once, by the screen controller.
        self.assertEqual(self.call(frontcall("ui.progress.create", 1)), ["0"])
        self.fgl.expect_no_reply()


if __name__ == "__main__":
    unittest.main()

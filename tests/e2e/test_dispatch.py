"""The handler's own dispatcher in the real NYX5: program start-up with its environment, FILE and
REQUESTFILE round trips, PROGRAMSTOP of a failing program, and frontcalls that the client does not
know, all over the local listener."""

import base64
import hashlib
import os
import random
import unittest
import xml.etree.ElementTree as ElementTree

from fakefgl import base64_text, element, program_startup, program_stop, reply_values
from nyxprocess import read_text, wait_for_texts, wait_until
from programcase import ProgramTestCase

# A reply the program waits for must arrive within this bound.
REPLY_BOUND = 1.0
PIECE = 100000


def frontcall(name, expect, module="INTERNAL", parameters=()):
    return element("FRONTCALL", {"MODULE": module, "NAME": name, "EXPECT": expect},
                   element("PARAMS", None, *[element("P", None, text=value) for value in parameters]))


def request_file(file_id):
    return element("REQUESTFILE", {"FILEID": file_id})


def file_pieces(replies):
    """(FILEID, FILELEN, piece) of FILEREQUEST replies."""
    pieces = []
    for reply in replies:
        assert reply.tag == "TRIGGERED" and reply.get("ID") == "FILEREQUEST", reply.attrib
        pieces.append((reply.get("FILEID"), reply.get("FILELEN"), reply.findtext("SVS/SV") or ""))
    return pieces


def frontcall_values(reply):
    assert reply.tag == "TRIGGERED" and reply.attrib == {"ID": "-123"}, reply.attrib
    assert reply.find("SVS") is not None
    return reply_values(reply)


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def read_bytes(path):
    with open(path, "rb") as handle:
        return handle.read()


# The function trace (-D, the test case's default) names every screen controller the main window creates.
class DispatchTest(ProgramTestCase):
    def controllers_created(self):
        return self.nyx.read_log().count("MainFrame::requestScreenHandler(")

    def test_program_startup_environment_sets_reply_encoding(self):
        self.send(1, 4100,
                  program_startup("fakeprog", {"DB_LOCALE": "de_DE.8859-1", "DBDATE": "DMY4.", "DBMONEY": ",",
                                               "A4GL_VERSION": "7.51.UC1", "XML_VERSION": "2"}, envelope_id=1),
                  request_file("Grüße.txt"))
        self.fgl.encoding = "latin-1"
        self.assertEqual(file_pieces([self.fgl.read_reply()]), [("Grüße.txt", "0", "")])
        self.nyx.wait_for_log("PROGRAMSTARTUP programName received: fakeprog")
        settings = read_bytes(os.path.join(self.nyx.root.settings_dir, "settings.ini")).decode("utf-8")
        self.assertRegex(settings, r"(?m)^a4gl_version=7\.51\.UC1$")
        self.assertRegex(settings, r"(?m)^xml_version=2$")
        # startup.log is written a moment after the standard error line.
        wait_for_texts(lambda: read_text(os.path.join(self.nyx.root.data_dir, "startup.log")),
                       "STARTUP PROGRAMSTARTUP program=fakeprog pid=4100")

        self.send(2, 4100, program_startup("fakeprog", {"DB_LOCALE": "en_US.utf8"}), request_file("Grüße.txt"))
        self.fgl.encoding = "utf-8"
        self.assertEqual(file_pieces([self.fgl.read_reply()]), [("Grüße.txt", "0", "")])

    def test_file_round_trip_and_refusals(self):
        content = random.Random(112500).randbytes(112500)
        exchange = self.nyx.root.tmp
        with open(os.path.join(self.nyx.root.path, "x"), "wb") as handle:
            handle.write(b"not for the peer")

        self.send(1, 4200, element("FILE", {"NAME": "../server/folder/blob.bin"}, text=base64_text(content)))
        target = os.path.join(exchange, "blob.bin")
        self.assertTrue(wait_until(lambda: os.path.exists(target) and sha256(read_bytes(target)) == sha256(content),
                                   10), "blob.bin did not land in the exchange folder")
        self.assertFalse(os.path.exists(os.path.join(exchange, "..", "server")))

        self.send(2, 4200, request_file("blob.bin"), request_file("missing.bin"), request_file("/etc/passwd"),
                  request_file("../x"))
        pieces = file_pieces(self.fgl.read_replies(5))
        self.assertEqual([(fid, length, len(piece)) for fid, length, piece in pieces[:2]],
                         [("blob.bin", "-100000", PIECE), ("blob.bin", "50000", 50000)])
        self.assertEqual(sha256(base64.b64decode(pieces[0][2] + pieces[1][2])), sha256(content))
        self.assertEqual(pieces[2:], [("missing.bin", "0", ""), ("/etc/passwd", "0", ""), ("../x", "0", "")])
        self.fgl.expect_no_reply()

    def test_program_stop_with_errors(self):
        self.send(1, 4300, program_startup("failing"))
        self.assertTrue(wait_until(lambda: self.controllers_created() == 1, 10))

        self.send(1, 4300, program_stop(3, ['Program error at "failing.4gl", line 12.',
                                            "SQL statement error number -206."]),
                  frontcall("ui.after.stop", 1))
        self.nyx.wait_for_log("ProtocolHandler: PROGRAMSTOP pid=1 p_pid=4300, cleaning up ScreenHandler")
        error_log = os.path.join(self.nyx.root.path, "error.log")
        self.assertTrue(wait_until(lambda: os.path.exists(error_log), 5))
        self.assertEqual(read_bytes(error_log),
                         b'Program error at "failing.4gl", line 12.\nSQL statement error number -206.\n')
        incident_dir = self.nyx.root.pending_incident_dir
        incidents = wait_until(lambda: [name for name in os.listdir(incident_dir) if name.startswith("4glabort_")]
                               if os.path.isdir(incident_dir) else None, 10)
        self.assertEqual(len(incidents or []), 1)
        report = read_bytes(os.path.join(incident_dir, incidents[0])).decode("utf-8")
        self.assertIn("NYX 4GL ABORT\nexitcode : 3\nserver   : unknown\nfirma/db : /\n"
                      'Program error at "failing.4gl", line 12.\nSQL statement error number -206.\n', report)
        # Neither the stop nor the frontcall after it in the same envelope sends anything.
        self.fgl.expect_no_reply()

        # The same PID again is a new program.
        self.send(2, 4300, frontcall("ui.next.program", 1))
        self.assertEqual(frontcall_values(self.fgl.read_reply()), [])
        # The reply can overtake the log line by a moment.
        self.assertTrue(wait_until(lambda: self.controllers_created() == 2, 10), self.controllers_created())

    def test_unknown_frontcalls_answered_at_once(self):
        self.send(1, 4400, program_startup("caller"), request_file("none"))
        self.fgl.read_reply()   # a first reply has gone out
        self.send(2, 4400, frontcall("ui.nyx.nosuchfunction", 1, parameters=["1"]))
        self.assertEqual(frontcall_values(self.fgl.read_reply(REPLY_BOUND)), [])
        self.send(3, 4400, frontcall("getvalue", 1, module="WINCFG"))
        self.assertEqual(frontcall_values(self.fgl.read_reply(REPLY_BOUND)), [])
        # Each reply is one line: what follows the last reply element is its line end alone.
        self.assertEqual(self.fgl.read_line(REPLY_BOUND), "")
        self.send(4, 4400, frontcall("ui.nyx.nosuchfunction", 0), frontcall("ui.nyx.nosuchfunction", 2))
        self.assertEqual(frontcall_values(ElementTree.fromstring(self.fgl.read_line(REPLY_BOUND))), [])
        self.fgl.expect_no_reply()


if __name__ == "__main__":
    unittest.main()

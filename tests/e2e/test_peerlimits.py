"""What one peer can make the real NYX5 do: envelopes nested far deeper than any program nests, a line or
an envelope without end, and counts that would size the client's structures without bound. Each is
refused for that connection or that command; the process lives on and answers its programs, on the same
connection and on others."""

import os
import socket
import xml.etree.ElementTree as ElementTree

from fakefgl import FakeFgl, element, envelope, program_startup, reply_values
from nyxprocess import NyxProcess, NyxRoot
from programcase import REPLY_TIMEOUT, WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, \
    read_screen_fixture

MIB = 1024 * 1024
# The bound the limit test configures, and what its peers try to send.
TEST_LIMIT_MIB = 4
ATTEMPT_BYTES = 256 * MIB
PIECE_BYTES = 64 * 1024


def version_frontcall():
    return element("FRONTCALL", {"MODULE": "INTERNAL", "NAME": "ui.nyx.version", "EXPECT": 1},
                   element("PARAMS", None))


def nested_envelope(envelope_id, pid, depth, inside_root=""):
    """An INPUT with the invisible attribute around depth nested elements; inside_root goes right after
    the envelope's start tag."""
    return ('<ENVELOPE ID="%d" PID="%d">%s<COMMANDS><INPUT ATTRIBUTE="131072">' % (envelope_id, pid, inside_root)
            + "<A>" * depth + '<FIELD NAME="secret"/>' + "</A>" * depth
            + "</INPUT></COMMANDS></ENVELOPE>")


def memory_kib(pid, field):
    with open("/proc/%d/status" % pid, encoding="ascii") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise AssertionError("no %s for pid %d" % (field, pid))


class AnsweringMixin:
    def assert_version_answered(self, fgl, envelope_id, pid):
        fgl.send_bytes(envelope(envelope_id, pid, version_frontcall()).encode("utf-8") + b"\n")
        reply = fgl.read_reply(timeout=REPLY_TIMEOUT)
        self.assertEqual((reply.tag, reply.get("ID")), ("TRIGGERED", "-123"), ElementTree.tostring(reply))
        self.assertEqual(reply_values(reply), ["nyx5"])

    def assert_new_program_answered(self, pid):
        """A program on a connection of its own gets a screen controller (made on the GUI thread) and its
        answer."""
        with FakeFgl.connect(self.nyx.port) as other:
            self.assert_version_answered(other, 1, pid)


class DeepNestingTest(AnsweringMixin, ProgramTestCase):
    def test_deeply_nested_envelopes_are_skipped_and_later_ones_answered(self):
        self.assert_version_answered(self.fgl, 1, 5100)
        cases = [
            # 300 KB: read straight into the tree.
            ("plain document", 40000, ""),
            # A processing instruction has it read by the DOM, which frees its nodes level by level.
            ("document for the DOM", 200000, "<?keep this?>"),
        ]
        for number, (label, depth, inside_root) in enumerate(cases, 2):
            with self.subTest(label):
                self.fgl.send_bytes(nested_envelope(number, 5100, depth, inside_root).encode("utf-8") + b"\n")
                self.assert_version_answered(self.fgl, number, 5100)
                self.assertTrue(self.nyx.running())
                self.nyx.wait_for_log("nested deeper than 64 levels", count=number - 1)
        log = self.nyx.read_log()
        self.assertEqual(log.count("frame skipped"), len(cases), log[-4000:])
        self.assertNotIn("NYX5 CRASH", log)
        self.assert_new_program_answered(5101)


class DeepFormTest(AnsweringMixin, ProgramTestCase):
    # Without the function trace: its debug window would show the whole envelope first.
    NYX_ARGS = ()

    def test_deeply_nested_form_is_refused_and_the_program_answered(self):
        form = "<FORM>" + "<VBOX>" * 200000 + "</VBOX>" * 200000 + "</FORM>"
        self.send(1, 5150, program_startup("p_deep.42r", envelope_id=1),
                  open_window_with_form("w_deep", "f_deep", form, 2), element("WAITFOREVENT"))
        self.assert_version_answered(self.fgl, 2, 5150)
        self.nyx.wait_for_log("XML document refused unread: elements nested deeper than 256 levels")
        self.assertTrue(self.nyx.running())
        self.assert_new_program_answered(5151)
        self.assertNotIn("NYX5 CRASH", self.nyx.read_log())


class CountBoundsTest(AnsweringMixin, ProgramTestCase):
    def test_counts_beyond_their_bounds_refuse_the_command(self):
        self.send(1, 5300, program_startup("p_arr.42r", envelope_id=1),
                  open_window_with_form("w_arr", "f_arr", read_screen_fixture("array_form.xml"), 2),
                  element("WAITFOREVENT"))
        self.nyx.wait_for_window("^w_arr$", timeout=WINDOW_TIMEOUT)
        cases = [
            ("ARRCOUNT", {"CONTEXT": 0, "ARRCOUNT": 2000000000, "MAXARRSIZE": 3}),
            ("CONTEXT", {"CONTEXT": 100000000, "ARRCOUNT": 3, "MAXARRSIZE": 3}),
        ]
        for number, (name, attributes) in enumerate(cases, 2):
            with self.subTest(name):
                self.send(number, 5300,
                          element("DISPLAYARRAY", dict(attributes, ARRVARIABLES=3),
                                  element("FIELDLIST", None, element("FIELD", {"NAME": "s_cust.*"}))),
                          element("WAITFOREVENT"))
                self.assert_version_answered(self.fgl, number, 5300)
                self.nyx.wait_for_log("command 'DISPLAYARRAY' refused, %s=" % name)
                self.assert_new_program_answered(5400 + number)
                self.assertTrue(self.nyx.running())
        self.assertNotIn("NYX5 CRASH", self.nyx.read_log())


class InputBoundsTest(AnsweringMixin, ProgramTestCase):
    """With a small bound configured: a peer past it loses its connection, nobody else notices."""

    def setUp(self):
        root = NyxRoot()
        os.makedirs(root.settings_dir, exist_ok=True)
        with open(os.path.join(root.settings_dir, "settings-local.ini"), "w", encoding="utf-8") as out:
            out.write("[protocol]\nmax_envelope_mib=%d\n" % TEST_LIMIT_MIB)
        self.nyx = NyxProcess(args=list(self.NYX_ARGS), root=root)
        self.addCleanup(root.cleanup)
        self.addCleanup(self.nyx.cleanup)
        self.nyx.start()
        self.fgl = FakeFgl.connect(self.nyx.port)
        self.addCleanup(self.fgl.close)

    def flood(self, first, piece):
        """Sends first, then piece after piece until ATTEMPT_BYTES or until the client closes the
        connection; the bytes the connection took, and whether it was closed."""
        peer = socket.create_connection(("127.0.0.1", self.nyx.port), timeout=REPLY_TIMEOUT)
        sent = 0
        closed = False
        try:
            peer.sendall(first)
            sent += len(first)
            while sent < ATTEMPT_BYTES:
                peer.sendall(piece)
                sent += len(piece)
        except (BrokenPipeError, ConnectionResetError):
            closed = True
        except socket.timeout:
            closed = False
        if not closed:
            # Everything was taken: the client must close now or never.
            peer.settimeout(REPLY_TIMEOUT)
            try:
                closed = peer.recv(1) == b""
            except ConnectionResetError:
                closed = True
            except socket.timeout:
                closed = False
        peer.close()
        return sent, closed

    def test_endless_line_and_endless_envelope_close_their_connection_only(self):
        self.assert_version_answered(self.fgl, 1, 5200)
        baseline_kib = memory_kib(self.nyx.pid, "VmRSS")
        endless_line = (b"", b"A" * PIECE_BYTES)
        endless_envelope = (b'<ENVELOPE ID="1" PID="5201"><COMMANDS>\n',
                            (b'<MESSAGE TEXT="' + b"x" * 100 + b'"/>\n') * (PIECE_BYTES // 120))
        for number, (label, (first, piece), what) in enumerate(
                [("endless line", endless_line, "a line"), ("endless envelope", endless_envelope, "an envelope")], 2):
            with self.subTest(label):
                sent, closed = self.flood(first, piece)
                self.assertTrue(closed, "%s: %d bytes taken, connection still open" % (label, sent))
                self.assertLess(sent, ATTEMPT_BYTES // 4, label)
                log = self.nyx.wait_for_log("%s longer than the limit of %d bytes" % (what, TEST_LIMIT_MIB * MIB))
                self.assertRegex(log, r"connection from 127\.0\.0\.1:\d+ closed: %s longer" % what)
                peak_kib = memory_kib(self.nyx.pid, "VmHWM")
                self.assertLess((peak_kib - baseline_kib) * 1024, ATTEMPT_BYTES // 4,
                                "%s: peak %d KiB against %d KiB before" % (label, peak_kib, baseline_kib))
                self.assertTrue(self.nyx.running())
                # The program connected before goes on, and a new one is served.
                self.assert_version_answered(self.fgl, number, 5200)
                self.assert_new_program_answered(5210 + number)

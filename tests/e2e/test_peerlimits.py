"""What one peer can make the real NYX5 do: envelopes nested far deeper than any program nests, a line or
an envelope without end (on a direct connection, through the SSH login's tunnel and over the WebSocket
gateway), and counts that would size the client's structures without bound. Each is refused for that
connection or that command; the process lives on and answers its programs, on the same connection and on
others."""

import os
import socket
import subprocess
import xml.etree.ElementTree as ElementTree

import test_login
from fakefgl import FakeFgl, element, envelope, program_startup, reply_values
from nyxprocess import NyxProcess, NyxRoot, wait_until
from programcase import REPLY_TIMEOUT, WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, \
    read_screen_fixture

MIB = 1024 * 1024
# The bound the limit test configures, and what its peers try to send.
TEST_LIMIT_MIB = 4
ATTEMPT_BYTES = 256 * MIB
PIECE_BYTES = 64 * 1024
# A runaway program behind the login's transport: how long its flood may take to end (taken or refused).
FLOOD_TIMEOUT = 120.0


def version_frontcall():
    return element("FRONTCALL", {"MODULE": "INTERNAL", "NAME": "ui.nyx.version", "EXPECT": 1},
                   element("PARAMS", None))


def nested_envelope(envelope_id, pid, depth, inside_root=""):
    """An INPUT with the invisible attribute around depth nested elements; inside_root goes right after
    the envelope's start tag."""
    return ('<ENVELOPE ID="%d" PID="%d">%s<COMMANDS><INPUT ATTRIBUTE="131072">' % (envelope_id, pid, inside_root)
            + "<A>" * depth + '<FIELD NAME="secret"/>' + "</A>" * depth
            + "</INPUT></COMMANDS></ENVELOPE>")


def write_limit(root, **general):
    """settings-local.ini with the small bound, and the general values given."""
    os.makedirs(root.settings_dir, exist_ok=True)
    with open(os.path.join(root.settings_dir, "settings-local.ini"), "w", encoding="utf-8") as out:
        out.write("[General]\n" + "".join("%s=%s\n" % item for item in general.items()))
        out.write("[protocol]\nmax_envelope_mib=%d\n" % TEST_LIMIT_MIB)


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

    def assert_flood_refused(self, label, sent, closed, baseline_kib, log_line):
        """A peer that sent without end: its connection was closed well before it got rid of everything, with
        log_line in the log, and the client neither grew by what it was sent nor ended."""
        self.assertTrue(closed, "%s: %d bytes taken, connection still open" % (label, sent))
        self.assertLess(sent, ATTEMPT_BYTES // 4, label)
        log = self.nyx.wait_for_log(log_line)
        peak_kib = memory_kib(self.nyx.pid, "VmHWM")
        self.assertLess((peak_kib - baseline_kib) * 1024, ATTEMPT_BYTES // 4,
                        "%s: peak %d KiB against %d KiB before" % (label, peak_kib, baseline_kib))
        self.assertTrue(self.nyx.running())
        self.assertNotIn("NYX5 CRASH", self.nyx.read_log())
        return log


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
        write_limit(root)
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
                log = self.assert_flood_refused(label, sent, closed, baseline_kib, "%s longer than the limit of %d bytes"
                                                % (what, TEST_LIMIT_MIB * MIB))
                self.assertRegex(log, r"connection from 127\.0\.0\.1:\d+ closed: %s longer" % what)
                # The program connected before goes on, and a new one is served.
                self.assert_version_answered(self.fgl, number, 5200)
                self.assert_new_program_answered(5210 + number)


class TransportInputBoundsTest(AnsweringMixin, test_login.LoginTest):
    """The same bound on the login's own transports: a runaway program behind the SSH tunnel or the WebSocket
    gateway loses that connection; the client goes on and serves the next program."""

    def start_ssh_runaway(self):
        sshd_dir = os.path.join(self.root.path, "sshd")
        sshd = self.server([os.path.join(test_login.SERVERS, "sshd", "sshd_fixture.py"), "--dir", sshd_dir])
        self.assertTrue(wait_until(lambda: b"Server listening" in test_login.read_bytes(
            os.path.join(sshd_dir, "sshd.log")), 10))
        out = os.path.join(sshd_dir, "remote", "e2e-out")
        go = os.path.join(sshd_dir, "remote", "go")
        command = ("/usr/bin/python3 %s/remote_fgl_program.py --pid 5230 --out %s --flood %d --go %s --timeout 60"
                   % (sshd_dir, out, ATTEMPT_BYTES, go))
        test_login.store_login(self.root, server="127.0.0.1", user="nyxtest", checked="ssh", application_nyx5=command)
        write_limit(self.root, sshport=sshd.ready[-1])
        # -squish keeps the main window open when the application starts (no tray here to hide it in).
        self.start_and_log_in(args=["-squish"], password=test_login.SSH_TEST_PASSWORD)
        question = self.nyx.wait_for_window("^Unknown server$", timeout=test_login.TIMEOUT)
        subprocess.run(["xdotool", "windowactivate", "--sync", question], check=False, capture_output=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+y"], check=True)
        self.assertTrue(wait_until(lambda: b"nyx5" in test_login.read_bytes(out), test_login.TIMEOUT),
                        "the program behind the tunnel got no answer")

        def result():
            words = test_login.read_bytes(out + ".flood").split()
            return (int(words[1]), words[2] == b"closed") if len(words) == 3 else None
        return go, result

    def start_gateway_runaway(self, kind):
        out = os.path.join(self.root.path, "gateway.jsonl")
        go = os.path.join(self.root.path, "go")
        gateway = self.server([os.path.join(test_login.SERVERS, "ws_gateway.py"), "--out", out, "--accept",
                               "--flood", str(ATTEMPT_BYTES), "--flood-kind", kind, "--go", go,
                               "--timeout", str(FLOOD_TIMEOUT)])
        test_login.store_login(self.root, server="127.0.0.1", user="anna", checked="websocket",
                               websocket_ssl="false")
        write_limit(self.root, sshport=gateway.ready[1])
        self.start_and_log_in()
        # The login, then the reply to the program's version frontcall.
        self.assertTrue(wait_until(lambda: len(test_login.json_lines(out)) >= 2, test_login.TIMEOUT),
                        test_login.json_lines(out))
        self.assertIn("nyx5", test_login.json_lines(out)[1]["message"])

        def result():
            for line in test_login.json_lines(out):
                if line["message"].startswith("flood: "):
                    words = line["message"].split()
                    return int(words[1]), words[2] == "closed"
            return None
        return go, result

    def check_runaway(self, label, start, log_line):
        go, result = start()
        baseline_kib = memory_kib(self.nyx.pid, "VmRSS")
        with open(go, "w", encoding="ascii"):
            pass
        self.assertTrue(wait_until(lambda: result() is not None, FLOOD_TIMEOUT),
                        "%s: the flood did not end\n%s" % (label, self.nyx.read_log()[-3000:]))
        sent, closed = result()
        self.assert_flood_refused(label, sent, closed, baseline_kib, log_line)
        self.assert_new_program_answered(5240)

    def test_endless_envelope_through_the_ssh_tunnel_closes_the_tunnel(self):
        self.check_runaway("SSH tunnel", self.start_ssh_runaway,
                           "SSHTunnel: tunnel closed: an envelope longer than the limit of %d bytes"
                           % (TEST_LIMIT_MIB * MIB))

    def test_endless_envelope_over_the_gateway_closes_the_websocket(self):
        self.check_runaway("envelope over messages", lambda: self.start_gateway_runaway("envelope"),
                           "ClientSocket: connection from the WebSocket gateway closed: an envelope longer than "
                           "the limit of %d bytes" % (TEST_LIMIT_MIB * MIB))

    def test_endless_message_over_the_gateway_closes_the_websocket(self):
        self.check_runaway("one message", lambda: self.start_gateway_runaway("message"),
                           "WebSocketTransport: WebSocket closed: a message longer than the limit of %d bytes"
                           % (TEST_LIMIT_MIB * MIB))

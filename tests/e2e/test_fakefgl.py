"""Self-test of the fake 4GL program against a stand-in for the client's listener on a loopback port."""

import os
import socket
import threading
import unittest
import xml.etree.ElementTree as ElementTree
from unittest import mock

import fakefgl


class StandInClient:
    """Listens on 127.0.0.1 (free port), answers "PROTOCOL?" and, for every received envelope, sends the
    chunks that the test queued, one after another, with a pause between them."""

    def __init__(self):
        self._server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._server.bind(("127.0.0.1", 0))
        self._server.listen(1)
        self.port = self._server.getsockname()[1]
        self.received = []
        self.reply_chunks = []
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        connection, _ = self._server.accept()
        with connection:
            buffer = b""
            while True:
                data = connection.recv(65536)
                if not data:
                    return
                buffer += data
                while b"\n" in buffer:
                    line, buffer = buffer.split(b"\n", 1)
                    self.received.append(line)
                    if line == b"PROTOCOL?":
                        connection.sendall(b"UIVERSION 1.0\n")
                    elif line.startswith(b"<ENVELOPE"):
                        for chunk in self.reply_chunks:
                            connection.sendall(chunk)
                            threading.Event().wait(0.02)

    def close(self):
        self._server.close()


class TestFakeFgl(unittest.TestCase):
    def setUp(self):
        self.client = StandInClient()
        self.addCleanup(self.client.close)

    def connect(self, **kwargs):
        fgl = fakefgl.FakeFgl.connect(port=self.client.port, timeout=5.0, **kwargs)
        self.addCleanup(fgl.close)
        return fgl

    def test_handshake(self):
        self.assertEqual(self.connect().handshake(), "UIVERSION 1.0")

    def test_port_from_environment(self):
        with mock.patch.dict(os.environ, {"NYX_LISTEN_PORT": str(self.client.port)}):
            self.assertEqual(fakefgl.listen_port(), self.client.port)
            with fakefgl.FakeFgl.connect(timeout=5.0) as fgl:
                self.assertEqual(fgl.handshake(), "UIVERSION 1.0")
        with mock.patch.dict(os.environ, {"NYX_LISTEN_PORT": ""}):
            self.assertEqual(fakefgl.listen_port(), 1350)

    def test_envelope_values_are_escaped(self):
        value = 'a "quoted" <tag> & line\nbreak\tend'
        xml = fakefgl.envelope(7, 4711, fakefgl.message(value), fakefgl.program_stop(3, ["first & last"]))
        root = ElementTree.fromstring(xml)
        self.assertEqual((root.tag, root.get("ID"), root.get("PID")), ("ENVELOPE", "7", "4711"))
        commands = root.find("COMMANDS")
        self.assertEqual(commands.find("MESSAGE").get("TEXT"), value)
        self.assertEqual(commands.find("PROGRAMSTOP").get("EXITCODE"), "3")
        self.assertEqual(commands.find("PROGRAMSTOP/line").text, "first & last")
        self.assertNotIn("\n", xml)

    def test_program_startup_and_base64(self):
        startup = ElementTree.fromstring(
            fakefgl.program_startup("kunden", {"DB_LOCALE": "de_DE.utf8", "DBDATE": "DMY4."}, envelope_id=1))
        self.assertEqual([(env.get("NAME"), env.get("VALUE")) for env in startup.findall("ENV")],
                         [("DB_LOCALE", "de_DE.utf8"), ("DBDATE", "DMY4.")])
        self.assertEqual(fakefgl.base64_text("<FORM>ä</FORM>"), "PEZPUk0+w6Q8L0ZPUk0+")

    def test_replies_are_parsed_across_chunks(self):
        # Attribute order and quoting are free, elements arrive split and several in one chunk.
        self.client.reply_chunks = [
            b"<TRIGGERED ENVELOPEID='7' ID=\"ACC",
            b"EPT\"><SVS><SV FN=\"a>b\">x</SV><SV/></SVS></TRIGGERED>\n<TRIGGERED ID=\"-123\"><SVS><SV>",
            b"1</SV></SVS></TRIGGERED>\n<!-- note --><BACKGROUNDREQUEST TYPE=\"kpi\" ID=\"k1\" PARAMS=\"{}\"/>\n",
        ]
        fgl = self.connect()
        fgl.send_envelope(fakefgl.envelope(7, 4711, fakefgl.message("go")))
        first, second, third = fgl.read_replies(3)
        self.assertEqual((first.tag, first.get("ID"), first.get("ENVELOPEID")), ("TRIGGERED", "ACCEPT", "7"))
        self.assertEqual(fakefgl.reply_values(first), ["x", ""])
        self.assertEqual(fakefgl.reply_values(second), ["1"])
        self.assertEqual((third.tag, third.get("TYPE")), ("BACKGROUNDREQUEST", "kpi"))

    def test_latin1_replies(self):
        self.client.reply_chunks = [b"<TRIGGERED ID=\"-123\"><SVS><SV>\xe4</SV></SVS></TRIGGERED>\n"]
        fgl = self.connect(encoding="latin-1")
        fgl.send_envelope(fakefgl.envelope(1, 2, fakefgl.message("x")))
        self.assertEqual(fakefgl.reply_values(fgl.read_reply()), ["ä"])

    def test_waits_end_with_timeout(self):
        fgl = self.connect()
        with self.assertRaises(TimeoutError):
            fgl.read_reply(timeout=0.3)
        fgl.expect_no_reply(wait=0.2)

    def test_text_outside_an_element_is_a_protocol_error(self):
        self.client.reply_chunks = [b"UIVERSION 1.0\n"]
        fgl = self.connect()
        fgl.send_envelope(fakefgl.envelope(1, 2, fakefgl.message("x")))
        with self.assertRaises(fakefgl.ProtocolError):
            fgl.read_reply()


if __name__ == "__main__":
    unittest.main()

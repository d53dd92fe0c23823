"""What most end-to-end tests share: a real NYX5 with one fake 4GL program connected to it, the screen
fixtures, and the user's keyboard and mouse through xdotool."""

import os
import subprocess
import time
import unittest
import xml.etree.ElementTree as ElementTree

from fakefgl import FakeFgl, base64_text, element, envelope, reply_values
from nyxprocess import NyxProcess

SOURCE_DIR = os.environ.get("NYX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
SCREEN_FIXTURES_DIR = os.path.join(SOURCE_DIR, "tests", "fixtures", "screen")
WINDOW_TIMEOUT = 15.0
REPLY_TIMEOUT = 10.0


def read_screen_fixture(name):
    with open(os.path.join(SCREEN_FIXTURES_DIR, name), encoding="utf-8") as handle:
        return handle.read()


def open_window_with_form(window, form_name, form_text, command_id, **attributes):
    """OPENWINDOWWITHFORM; extra attributes (MODULE_CONTEXT, COMPANY_ID, ...) follow the ID."""
    return element("OPENWINDOWWITHFORM", {"WINDOW": window, "SOURCE": form_name, "ID": command_id, **attributes},
                   element("XMLFORM", None, text=base64_text(form_text)))


def runinfo(start, command="fglgo p_b", mode=0):
    """The RUNINFO a program sends when its RUN starts (start True) or ends."""
    return element("RUNINFO", {"MODE": mode, "CMD": command, "RUNCNT": 1, "STARTSTOP": 1 if start else 0})


class Program:
    """One fake 4GL program on a connection of its own."""

    def __init__(self, nyx, envelope_id, pid):
        self.fgl = FakeFgl.connect(nyx.port)
        self.envelope_id = envelope_id
        self.pid = pid

    def send(self, *commands):
        self.fgl.send_bytes(envelope(self.envelope_id, self.pid, *commands).encode("utf-8") + b"\n")

    def close(self):
        self.fgl.close()


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def drag(window, *points):
    """Presses at the first point of the window, moves through the others in small steps and releases at
    the last."""
    xdotool("mousemove", "--window", window, str(points[0][0]), str(points[0][1]))
    xdotool("mousedown", "1")
    steps = 8
    for start, end in zip(points, points[1:]):
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step // steps
            y = start[1] + (end[1] - start[1]) * step // steps
            xdotool("mousemove", "--window", window, str(x), str(y))
            time.sleep(0.05)
    time.sleep(0.2)
    xdotool("mouseup", "1")


class ProgramTestCase(unittest.TestCase):
    """A test with NYX5 started (with the function trace, -D) and one fake program connected."""

    NYX_ARGS = ("-D",)
    # Extra environment of the client, for example a trace switch.
    NYX_ENV = {}

    def setUp(self):
        self.nyx = NyxProcess(args=list(self.NYX_ARGS), env=dict(self.NYX_ENV))
        self.addCleanup(self.nyx.cleanup)
        self.nyx.start()
        self.fgl = FakeFgl.connect(self.nyx.port)
        self.addCleanup(self.fgl.close)

    def restart(self, local_settings=None):
        """Ends the client and starts it again on the same files, with the program connected anew;
        local_settings, when given, becomes settings-local.ini while the client is down."""
        self.nyx.stop()
        self.fgl.close()
        if local_settings is not None:
            os.makedirs(self.nyx.root.settings_dir, exist_ok=True)
            with open(os.path.join(self.nyx.root.settings_dir, "settings-local.ini"), "w", encoding="utf-8") as out:
                out.write(local_settings)
        self.nyx = NyxProcess(args=list(self.NYX_ARGS), env=dict(self.NYX_ENV), root=self.nyx.root)
        self.addCleanup(self.nyx.cleanup)
        self.nyx.start()
        self.fgl = FakeFgl.connect(self.nyx.port)
        self.addCleanup(self.fgl.close)

    def send(self, envelope_id, pid, *commands):
        # Always UTF-8, whatever the replies are encoded in.
        self.fgl.send_bytes(envelope(envelope_id, pid, *commands).encode("utf-8") + b"\n")

    def read_triggered(self, timeout=REPLY_TIMEOUT):
        """The next reply line as (TRIGGERED element, {field name: value})."""
        root = ElementTree.fromstring(self.fgl.read_line(timeout=timeout))
        self.assertEqual(root.tag, "TRIGGERED")
        values = {sv.get("FN"): (sv.text or "") for sv in root.iter("SV")}
        return root, values

    def accepted_values(self):
        """F12 as the user's accept: the values of the one ACCEPT reply it gives."""
        xdotool("key", "--clearmodifiers", "F12")
        root, values = self.read_triggered()
        self.assertEqual(root.get("ID"), "ACCEPT")
        self.fgl.expect_no_reply(wait=0.5)
        return values

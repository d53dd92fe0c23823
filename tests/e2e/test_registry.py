"""The program registry of the real NYX5: a 4GL program that connects gets a screen controller, its
PROGRAMSTOP removes it, and afterwards no controller is left."""

import os
import re
import unittest

from fakefgl import FakeFgl, element, envelope, program_stop
from nyxprocess import NyxProcess, wait_until

STOP_TIMER_LINE = "GUI: stopProtocolTimer entered, this="
# How long a new session's queued call to the newest controller may take to show in the log; its absence is
# watched for as long.
STOP_TIMER_WAIT = 10.0


def harmless_command():
    return element("UIOPTION", {"NAME": "x", "VALUE": "y"})


class RegistryTest(unittest.TestCase):
    def mdi_log(self, nyx):
        try:
            with open(os.path.join(nyx.root.data_dir, "mdi.log"), encoding="utf-8") as handle:
                return handle.read()
        except OSError:
            return ""

    def test_program_gets_a_controller_until_programstop(self):
        with NyxProcess(env={"NYX_PROTOTRACE": "1"}, args=["-D"]) as nyx:
            nyx.start()
            with FakeFgl.connect(nyx.port) as program, FakeFgl.connect(nyx.port) as other:
                program.send_envelope(envelope(7, 4711, harmless_command()))
                request = wait_until(lambda: re.search(
                    r"REQUEST new handler=(0x[0-9a-f]+) pid=7 processPid=4711 fallbackContainerParent=none",
                    self.mdi_log(nyx)), 15)
                self.assertTrue(request, self.mdi_log(nyx) + nyx.read_log())
                handler = request.group(1)
                nyx.wait_for_log(STOP_TIMER_LINE + handler)

                # A new session reaches the newest live controller: this one.
                before = nyx.read_log().count(STOP_TIMER_LINE)
                with FakeFgl.connect(nyx.port) as probe:
                    self.assertEqual(probe.handshake(), "UIVERSION 1.0")
                    log = nyx.wait_for_log(STOP_TIMER_LINE, timeout=STOP_TIMER_WAIT, count=before + 1)
                    self.assertEqual(log.count(STOP_TIMER_LINE + handler), before + 1)

                    program.send_envelope(envelope(7, 4711, program_stop(0)))
                    nyx.wait_for_log("ProtocolHandler: PROGRAMSTOP pid=7 p_pid=4711, cleaning up ScreenHandler")
                    nyx.wait_for_log("MainFrame::deleteScreenHandler(int pid, int p_pid)")

                # The registry is empty again: a new session finds no controller to reach.
                before = nyx.read_log().count(STOP_TIMER_LINE)
                with FakeFgl.connect(nyx.port) as probe:
                    self.assertEqual(probe.handshake(), "UIVERSION 1.0")
                    nyx.assert_log_count_stays(STOP_TIMER_LINE, before, timeout=STOP_TIMER_WAIT)
                self.assertEqual(other.handshake(), "UIVERSION 1.0")

                # The same program started again gets a controller of its own.
                program.send_envelope(envelope(8, 4711, harmless_command()))
                self.assertTrue(wait_until(lambda: "pid=8 processPid=4711" in self.mdi_log(nyx), 15))


if __name__ == "__main__":
    unittest.main()

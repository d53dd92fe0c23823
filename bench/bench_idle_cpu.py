#!/usr/bin/env python3
"""Idle CPU of the real NYX5 (offscreen): 30 programs connect, each opens a window with a form and arms an
INPUT, then nobody types for 20 s. The CPU time the client spends in that quiet interval (user and system,
all threads, from /proc) is printed as a share of one core, beside the same interval of a client without
any program.

    bench/bench_idle_cpu.py [--binary build/bin/NYX5] [--programs 30] [--seconds 20]
"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from fakefgl import FakeFgl, base64_text, element, envelope, program_startup  # noqa: E402
from nyxprocess import NyxProcess  # noqa: E402

FORM = ('<Form name="f_idle" width="44" height="2"><Grid width="44" height="2">'
        '<FormField name="formonly.custno" colName="custno" sqlTabName="formonly" sqlType="INTEGER" fieldId="0" '
        'tabIndex="1"><Edit width="10" posX="0" posY="0" gridWidth="10"/></FormField>'
        '<FormField name="formonly.custname" colName="custname" sqlTabName="formonly" sqlType="CHAR(30)" '
        'fieldId="1" tabIndex="2"><Edit width="30" posX="0" posY="1" gridWidth="30"/></FormField></Grid></Form>')
# Time for the windows to settle (start-up timers, first paints) before the quiet interval begins.
SETTLE_SECONDS = 3.0
SHOWN_LINE = "waitForEvent showing window"


def cpu_seconds(pid):
    """User plus system CPU time of the process and all its threads, in seconds."""
    with open("/proc/%d/stat" % pid) as handle:
        fields = handle.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])
    return ticks / os.sysconf("SC_CLK_TCK")


def quiet_share(pid, seconds):
    """After the settling time: the process's CPU time over the next seconds, in percent of one core."""
    time.sleep(SETTLE_SECONDS)
    before = cpu_seconds(pid)
    start = time.monotonic()
    time.sleep(seconds)
    used = cpu_seconds(pid) - before
    return 100.0 * used / (time.monotonic() - start)


def open_program(port, index):
    fgl = FakeFgl.connect(port)
    pid = 4800 + index
    fgl.send_bytes(envelope(index + 1, pid, program_startup("p_idle%d.42r" % index, envelope_id=index + 1),
                            element("OPENWINDOWWITHFORM", {"WINDOW": "w_idle%d" % index, "SOURCE": "f_idle",
                                                           "ID": 2},
                                    element("XMLFORM", None, text=base64_text(FORM))),
                            element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                                    element("FIELDLIST", None, element("FIELD", {"NAME": "custno"}),
                                            element("FIELD", {"NAME": "custname"}))),
                            element("WAITFOREVENT")).encode() + b"\n")
    return fgl


def idle_share(binary, programs, seconds):
    with NyxProcess(binary=binary, env={"QT_QPA_PLATFORM": "offscreen"}) as nyx:
        nyx.start()
        connections = [open_program(nyx.port, index) for index in range(programs)]
        if programs:
            # Every window shown and its INPUT armed.
            nyx.wait_for_log(SHOWN_LINE, timeout=60.0, count=programs)
        share = quiet_share(nyx.pid, seconds)
        for fgl in connections:
            fgl.close()
    return share


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default=os.path.join(HERE, "..", "build", "bin", "NYX5"))
    parser.add_argument("--programs", type=int, default=30)
    parser.add_argument("--seconds", type=float, default=20.0)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    busy = idle_share(binary, args.programs, args.seconds)
    empty = idle_share(binary, 0, args.seconds)
    print("idle CPU over %.0f s, %d programs each with a window in INPUT: %.2f %% of one core "
          "(target < 1 %%)" % (args.seconds, args.programs, busy))
    print("idle CPU over %.0f s, no program: %.2f %% of one core" % (args.seconds, empty))


if __name__ == "__main__":
    main()

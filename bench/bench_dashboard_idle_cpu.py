#!/usr/bin/env python3
"""Idle CPU of the real NYX5 (offscreen) with a dashboard: one program opens a window with a form, gives it a
dashboard and 50 KPI tiles with their history, answers the first request with figures for every tile and
then waits. Nobody types and no refresh is due for 60 s (the refresh interval is longer than the quiet
interval). The CPU time the client spends in that interval (user and system, all threads, from /proc) is
printed as a share of one core, beside the same form without dashboard. Target: well under 1 % of a core,
within 0.2 points of the form without dashboard.

    bench/bench_dashboard_idle_cpu.py [--binary build/bin/NYX5] [--tiles 50] [--seconds 60]
"""

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from bench_idle_cpu import FORM, SHOWN_LINE, quiet_share  # noqa: E402
from fakefgl import FakeFgl, base64_text, element, envelope, program_startup  # noqa: E402
from nyxprocess import NyxProcess  # noqa: E402

PID = 4900
# Longer than the quiet interval: the measurement lies between two refreshes.
REFRESH_SEC = 600


def frontcall(name, parameters):
    return element("FRONTCALL", {"MODULE": "INTERNAL", "NAME": name, "EXPECT": 0},
                   element("PARAMS", None, *[element("P", None, text=value) for value in parameters]))


def write_file(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def open_program(port, tiles):
    fgl = FakeFgl.connect(port)
    commands = [program_startup("p_dash.42r", envelope_id=1),
                element("OPENWINDOWWITHFORM", {"WINDOW": "w_dash", "SOURCE": "f_idle", "ID": 2},
                        element("XMLFORM", None, text=base64_text(FORM)))]
    if tiles:
        commands.append(frontcall("ui.form.setattributes", ["", "dashboard", "01|demo|MASTER|"]))
        for n in range(tiles):
            commands.append(frontcall("ui.dashboard.additem",
                                      ["T%d" % n, "verkaufs_modul", "Umsatz %d" % n, "fglgo p_t%d" % n, "01",
                                       "demo", "1", "[100,90,120,%d]" % (100 + n), "kpi", ""]))
    commands.append(element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                            element("FIELDLIST", None, element("FIELD", {"NAME": "custno"}),
                                    element("FIELD", {"NAME": "custname"}))))
    commands.append(element("WAITFOREVENT"))
    fgl.send_bytes(envelope(1, PID, *commands).encode() + b"\n")
    if tiles:
        widgets = [{"id": "T%d" % n, "title": "Umsatz %d" % n, "value": 1000 * n, "unit": "EUR", "trend": n % 7}
                   for n in range(tiles)]
        answer = element("BACKGROUNDRESPONSE", {"TYPE": "dashboard", "STATUS": "ok"},
                         text=json.dumps({"widgets": widgets}))
        fgl.send_bytes(envelope(2, PID, answer).encode() + b"\n")
    return fgl


def idle_share(binary, tiles, seconds):
    nyx = NyxProcess(binary=binary, env={"QT_QPA_PLATFORM": "offscreen"})
    write_file(os.path.join(nyx.root.config_home, "KORVEL", "NYX.conf"),
               "[Dashboard]\nperiodicRefreshSec=%d\n" % REFRESH_SEC)
    with nyx:
        nyx.start()
        fgl = open_program(nyx.port, tiles)
        nyx.wait_for_log(SHOWN_LINE, timeout=60.0)
        if tiles:
            nyx.wait_for_log("DashboardView: Updated widget", timeout=60.0, count=tiles)
        share = quiet_share(nyx.pid, seconds)
        fgl.close()
    return share


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default=os.path.join(HERE, "..", "build", "bin", "NYX5"))
    parser.add_argument("--tiles", type=int, default=50)
    parser.add_argument("--seconds", type=float, default=60.0)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    dashboard = idle_share(binary, args.tiles, args.seconds)
    plain = idle_share(binary, 0, args.seconds)
    print("idle CPU over %.0f s, a form with a dashboard of %d tiles: %.2f %% of one core (target well under 1 %%)"
          % (args.seconds, args.tiles, dashboard))
    print("idle CPU over %.0f s, the same form without dashboard: %.2f %% of one core" % (args.seconds, plain))
    print("difference %.2f points (target within 0.2)" % (dashboard - plain))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""DISPLAY ARRAY of a large array on the real NYX5 (offscreen): one envelope opens nothing new, starts a
DISPLAY ARRAY over a table of 8 columns with 20,000 ROWS and waits for input; the same envelope ends with a
combo-box question, which the screen controller answers only after every command queued before it has
run. The time from sending the envelope to that answer is the time from envelope receipt to the statement
armed (transfer of the envelope over loopback included). A run with the same envelope without rows gives
the fixed part.

    bench/bench_display_array.py [--binary build/bin/NYX5] [--rows 20000] [--runs 5]
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from fakefgl import FakeFgl, base64_text, element, envelope, program_startup  # noqa: E402
from nyxprocess import NyxProcess  # noqa: E402

COLUMNS = ["nr", "kunde", "ort", "datum", "betrag", "menge", "status", "text"]
TYPES = ["INTEGER", "CHAR(30)", "CHAR(20)", "DATE", "DECIMAL(12,2)", "SMALLINT", "CHAR(10)", "CHAR(60)"]
PID = 4700


def form_xml():
    columns = "".join(
        '<TableColumn name="s_auftrag.%s" colName="%s" sqlType="%s" fieldId="%d"><Edit width="10"/></TableColumn>'
        % (name, name, kind, i) for i, (name, kind) in enumerate(zip(COLUMNS, TYPES)))
    return ('<Form name="f_auftrag" width="100" height="17"><Grid width="100" height="16">'
            '<Table tabName="s_auftrag" pageSize="15">%s</Table></Grid>'
            '<Grid width="20" height="1"><FormField name="formonly.land" colName="land" fieldId="8">'
            '<ComboBox width="10" posX="0" posY="0" gridWidth="10"/></FormField></Grid></Form>' % columns)


def row_values(n):
    return [str(n), "Kunde %d" % n, "Ort %d" % (n % 97), "%02d.%02d.2026" % (n % 28 + 1, n % 12 + 1),
            "%d.%02d" % (n * 3, n % 100), str(n % 500), "offen", "Auftrag Nummer %d mit Text" % n]


def display_array(rows):
    return element("DISPLAYARRAY", {"CONTEXT": 0, "ARRCOUNT": rows, "MAXARRSIZE": rows, "ARRVARIABLES": 8},
                   element("EVENTS", None, element("BEFORE_ROW_EVENT", {"ID": 21})),
                   element("FIELDLIST", None, element("FIELD", {"NAME": "s_auftrag.*"})),
                   element("ROWS", None, *[
                       element("ROW", {"SUBSCRIPT": n},
                               element("VS", None, *[element("V", None, text=v) for v in row_values(n)]))
                       for n in range(1, rows + 1)]))


def armed_after(fgl, envelope_id, rows):
    question = element("FRONTCALL", {"MODULE": "INTERNAL", "NAME": "ui.combobox.getitemcount", "EXPECT": 1},
                       element("PARAMS", None, element("P", None, text="8")))
    data = envelope(envelope_id, PID, display_array(rows), element("WAITFOREVENT"), question).encode() + b"\n"
    start = time.perf_counter()
    fgl.send_bytes(data)
    fgl.read_line(timeout=120)
    elapsed = (time.perf_counter() - start) * 1000.0
    fgl.send_bytes(envelope(envelope_id, PID, element("FREE", {"TYPE": "DISPLAYARRAY"})).encode() + b"\n")
    return elapsed, len(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default=os.path.join(HERE, "..", "build", "bin", "NYX5"))
    parser.add_argument("--rows", type=int, default=20000)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    env = {"QT_QPA_PLATFORM": "offscreen"}
    with NyxProcess(binary=os.path.abspath(args.binary), env=env) as nyx:
        nyx.start()
        fgl = FakeFgl.connect(nyx.port)
        fgl.send_bytes(envelope(1, PID, program_startup("p_bench.42r", envelope_id=1),
                                element("OPENWINDOWWITHFORM", {"WINDOW": "w_auftrag", "SOURCE": "f_auftrag", "ID": 2},
                                        element("XMLFORM", None, text=base64_text(form_xml())))).encode() + b"\n")
        fixed = []
        loaded = []
        size = 0
        for run in range(args.runs):
            fixed.append(armed_after(fgl, 10 + 2 * run, 0)[0])
            elapsed, size = armed_after(fgl, 11 + 2 * run, args.rows)
            loaded.append(elapsed)
        fgl.close()
    print("DISPLAY ARRAY, %d rows x 8 columns (%.1f MB envelope): envelope sent -> statement armed: "
          "median %.0f ms (min %.0f, max %.0f)" % (args.rows, size / 1e6, statistics.median(loaded), min(loaded),
                                                    max(loaded)))
    print("same envelope without rows: median %.1f ms" % statistics.median(fixed))


if __name__ == "__main__":
    main()

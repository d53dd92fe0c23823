"""The KI assistant of the real NYX5 in a module container (MDI on): the toggle in the container's header
opens the panel beside the windows, its page (read over Chromium's DevTools protocol) shows the program's
customer, runs the 4GL application's tools through the program connection and asks the loopback AI gateway
stand-in (tests/servers/ai_gateway.py) questions and briefings."""

import json
import os
import re
import subprocess
import time
import unittest
import xml.etree.ElementTree as ElementTree

from fakefgl import element, program_startup
from intakerecorder import HttpRecorder
from nyxprocess import NyxProcess, wait_until
from pagedom import PageDom, debugging_env, free_port
from programcase import WINDOW_TIMEOUT, Program, open_window_with_form, read_screen_fixture, xdotool
from test_dispatch import frontcall

ENVELOPE, PID = 1, 6100
MODULE = "Verkauf"
COMPANY = "01"
DATABASE = "prod"
CONTAINER_TITLE = "^Verkauf$"
HEADER_HEIGHT = 55
PAGE = "nyx_ai.html"
SECRET = "S3cr3t"
# The gateway's answer to the question, as an event stream with CRLF line ends.
ASK_RULE = {"eol": "crlf", "events": [
    {"type": "progress", "message": "lese Kundendaten"},
    {"type": "done", "status": "ok", "answer": {"title": "Kunde AS1", "summary": "**Anna Berg KG** aus Ulm"}}]}
BRIEFING = {"status": "ok", "briefing": {"title": "Analyse AS1", "summary": "Zahlt **pünktlich**",
                                          "insights": [{"text": "Umsatz stabil", "source": "kunden"}]}}
CUSTOMER = {"name": "Anna Berg KG", "customer_id": "AS1", "city": "Ulm", "country_id": "DE",
            "representative_id": "V7", "blocked_code": None}


def long_question(size=5000):
    """A pasted error log: numbered lines with runs of blanks and tabs, the given number of characters."""
    text = ""
    line = 0
    while len(text) < size:
        text += "Fehler %04d:  Tabelle  kunde   gesperrt\t(ISAM -107)    " % line
        line += 1
    return text[:size - 1] + "."


def field_input():
    return element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                   element("FIELDLIST", None, *[element("FIELD", {"NAME": name})
                                                for name in ("kunde.nr_kunde", "kunde.nr_kunde2", "kunde.name")]))


def header_pixels(window, width):
    """The colours of the container's header row through the middle of its buttons, left to right."""
    output = subprocess.run(["import", "-window", window, "-crop", "%dx1+0+%d" % (width, HEADER_HEIGHT // 2),
                             "-depth", "8", "txt:-"], capture_output=True, text=True, check=True).stdout
    pixels = {}
    for line in output.splitlines()[1:]:
        match = re.match(r"(\d+),\d+:.*#([0-9A-Fa-f]{6})", line)
        if match:
            pixels[int(match.group(1))] = match.group(2).upper()
    return [pixels.get(x, "") for x in range(width)]


class AssistantTest(unittest.TestCase):
    def setUp(self):
        self.debug_port = free_port()
        self.nyx = NyxProcess(args=["-D"], mdi=True, env=debugging_env(self.debug_port))
        self.addCleanup(self.nyx.cleanup)

    def start_gateway(self):
        """The loopback gateway, reached through an address that carries a password."""
        folder = self.nyx.root.tmp
        os.makedirs(folder, exist_ok=True)
        scenario = os.path.join(folder, "gateway.json")
        with open(scenario, "w", encoding="utf-8") as out:
            json.dump({"ask": [ASK_RULE], "briefing": {"body": BRIEFING}}, out)
        gateway = HttpRecorder(folder, ["--scenario", scenario], server="ai_gateway.py")
        self.addCleanup(gateway.stop)
        store = self.nyx.root.settings_store
        os.makedirs(os.path.dirname(store), exist_ok=True)
        with open(store, "a", encoding="utf-8") as out:
            out.write("\n[AI]\ngatewayUrl=http://u:%s@127.0.0.1:%d\n" % (SECRET, gateway.port))
        return gateway

    def start_program(self):
        self.nyx.start()
        self.program = Program(self.nyx, ENVELOPE, PID)
        self.addCleanup(self.program.close)
        self.program.send(program_startup("p_kunde.42r", envelope_id=ENVELOPE))
        self.program.send(frontcall("ui.nyx.action", 1, parameters=["SETCONTEXT", COMPANY, DATABASE]))
        self.program.fgl.read_reply(timeout=10)
        self.program.send(open_window_with_form("w_kunde", "f_kunde", read_screen_fixture("kunde_form.xml"), 2,
                                                MODULE_CONTEXT=MODULE, COMPANY_ID=COMPANY),
                          field_input(), element("WAITFOREVENT"))
        self.container = self.nyx.wait_for_window(CONTAINER_TITLE, timeout=WINDOW_TIMEOUT)
        xdotool("windowactivate", "--sync", self.container)
        time.sleep(0.5)
        # The user types the customer number, blanks and all, into the second number field.
        xdotool("key", "--clearmodifiers", "Tab")
        xdotool("type", "--delay", "40", " AS1 ")
        time.sleep(0.3)

    def open_assistant(self):
        """Clicks the KI toggle: the white outline of its icon left of the logo at the header's right end."""
        width = int(subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.container], capture_output=True,
                                   text=True, check=True).stdout.split("WIDTH=")[1].split()[0])
        row = header_pixels(self.container, width)
        white = [x for x, colour in enumerate(row) if colour == "FFFFFF" and x > width // 2]
        self.assertTrue(white, "no KI toggle in the header: %s" % sorted(set(row)))
        clusters = [[white[0]]]
        for x in white[1:]:
            if x - clusters[-1][-1] > 12:
                clusters.append([])
            clusters[-1].append(x)
        toggle = next(cluster for cluster in clusters if cluster[-1] - cluster[0] <= 34)
        xdotool("mousemove", "--window", self.container, str((toggle[0] + toggle[-1]) // 2), str(HEADER_HEIGHT // 2))
        xdotool("click", "1")
        self.assertIsNotNone(wait_until(lambda: "panelOpen=1" in self.local_settings(), WINDOW_TIMEOUT),
                             self.local_settings())
        page = PageDom(self.debug_port, PAGE)
        self.addCleanup(page.close)
        page.wait_for("document.getElementById('ctxtext').textContent === 'Verkauf  ·  customer AS1'")
        return page

    def local_settings(self):
        try:
            with open(os.path.join(self.nyx.root.settings_dir, "settings-local.ini"), encoding="utf-8") as handle:
                return handle.read()
        except OSError:
            return ""

    def read_background_request(self):
        while True:
            line = self.program.fgl.read_line(timeout=10).strip()
            if line.startswith("<BACKGROUNDREQUEST"):
                return ElementTree.fromstring(line)

    def answer_tool(self, request_id, tool, data):
        # The 4GL side wraps its JSON in words; only the object counts.
        text = "Ergebnis: %s (fertig)" % json.dumps({"schema_version": 1, "request_id": request_id, "status": "ok",
                                                    "tool": tool, "data": data,
                                                    "evidence": [{"source": "kunden"}]})
        self.program.send(element("BACKGROUNDRESPONSE", {"TYPE": "ai.dispatch", "STATUS": "ok"}, text=text))

    def test_customer_tool_runs_over_the_program_connection(self):
        self.start_program()
        page = self.open_assistant()
        page.evaluate("[...document.querySelectorAll('#actions button')]"
                      ".find(b => b.textContent === 'Kunde erklären').click(); 1")
        request = self.read_background_request()
        self.assertEqual(request.get("TYPE"), "ai.dispatch")
        params = json.loads(request.get("PARAMS"))
        self.assertEqual(sorted(params), ["db", "firma", "object_key", "object_type", "request_id", "tool",
                                          "tool_version"])
        self.assertEqual((params["db"], params["firma"], params["object_key"], params["object_type"], params["tool"],
                          params["tool_version"]), (DATABASE, COMPANY, "AS1", "customer", "customer.get", 1))
        self.assertRegex(params["request_id"], r"^nyx5-[0-9a-f]{32}$")
        self.answer_tool(params["request_id"], "customer.get", {"customer": CUSTOMER})
        page.wait_for("document.querySelector('#answer h3') && "
                      "document.querySelector('#answer h3').textContent === 'Anna Berg KG'")
        rows = page.evaluate("[...document.querySelectorAll('#answer tr')].map(r => r.textContent).join('|')")
        self.assertIn("Gesperrtnein", rows)
        self.assertEqual(page.text("#answer .btns button"), "Kunde öffnen")
        self.assertEqual(page.text("#answer .badge"), "Quelle · kunden")

    def test_question_and_briefing_go_to_the_gateway(self):
        gateway = self.start_gateway()
        self.start_program()
        page = self.open_assistant()

        page.evaluate("document.getElementById('input').value = 'Wer ist AS1?';"
                      "document.getElementById('send').click(); 1")
        page.wait_for("(document.querySelector('#answer h3') || {}).textContent === 'Kunde AS1'")
        self.assertEqual(page.text("#answer p"), "Anna Berg KG aus Ulm")
        self.assertEqual(page.text("#answer p b"), "Anna Berg KG")
        asks = [r for r in gateway.requests() if r["path"] == "/ai/ask"]
        self.assertEqual(len(asks), 1)
        headers = {name.lower(): value for name, value in asks[0]["headers"]}
        self.assertEqual((asks[0]["method"], headers["accept"]), ("POST", "text/event-stream"))
        body = json.loads(asks[0]["body"])
        self.assertEqual(body["question"], "Wer ist AS1?")
        self.assertRegex(body["context"]["request_id"], r"^nyx5-[0-9a-f]{32}$")
        self.assertEqual((body["context"]["nyx_version"], body["context"]["object_keys"]),
                         ("5.1.166", {"nr_kunde": "AS1"}))

        # The briefing fetches the customer through the program, then has the gateway write about it.
        page.evaluate("[...document.querySelectorAll('#actions button')]"
                      ".find(b => b.textContent === 'Analysiere diesen Kunden').click(); 1")
        page.wait_for("document.getElementById('answer').textContent === '… sammle Kundendaten'")
        params = json.loads(self.read_background_request().get("PARAMS"))
        self.assertEqual((params["tool"], params["object_key"]), ("customer.get", "AS1"))
        self.answer_tool(params["request_id"], "customer.get", {"customer": CUSTOMER})
        page.wait_for("(document.querySelector('#answer h3') || {}).textContent === 'Analyse AS1'")
        self.assertEqual(page.text("#answer .card > div:last-child .badge"), "KI-Analyse · nutzt geprüfte ERP-Daten")
        self.assertEqual(page.text("#answer p b"), "pünktlich")
        briefings = [r for r in gateway.requests() if r["path"] == "/ai/briefing"]
        self.assertEqual(len(briefings), 1)
        evidence = json.loads(briefings[0]["body"])["evidence"]
        self.assertEqual([item["tool"] for item in evidence], ["customer.get"])
        self.assertEqual(evidence[0]["envelope"]["data"]["customer"]["customer_id"], "AS1")

        # A pasted error log, longer than a page title may be, reaches the gateway whole, blanks included.
        question = long_question()
        page.evaluate("document.getElementById('input').value = %s;"
                      "document.getElementById('send').click(); 1" % json.dumps("  " + question + " "))
        self.assertTrue(wait_until(lambda: len([r for r in gateway.requests() if r["path"] == "/ai/ask"]) == 2,
                                   WINDOW_TIMEOUT))
        asks = [r for r in gateway.requests() if r["path"] == "/ai/ask"]
        self.assertEqual(json.loads(asks[1]["body"])["question"], question)

        # The password of the gateway's address reaches neither the log nor the page.
        self.assertNotIn(SECRET, self.nyx.read_log())
        self.assertNotIn(SECRET, page.evaluate("document.body.textContent"))


if __name__ == "__main__":
    unittest.main()

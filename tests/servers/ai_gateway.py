#!/usr/bin/env python3
"""Loopback stand-in for the local AI gateway and the server's help-chat service.

Binds 127.0.0.1 on --port (default: a free port; the help chat behind an SSH forward needs 8771) and
announces the port as the first line of standard output (or writes it to --port-file). Every request is
recorded to --record as one JSON line, the same format as http_recorder.py, before it is answered.

Routes:
    POST /ai/ask                event stream chosen by the question (scenario "ask")
    POST /ai/briefing           one JSON object (scenario "briefing")
    GET  /hilfe/status          {"aktiv": <scenario "aktiv", default true>}
    POST /hilfe/frage           event stream chosen by the question (scenario "frage")
    POST /hilfe/bewertung       {"status": "ok"}
    GET  /hilfe/seite/L/N.html  a small help page

--scenario FILE holds a JSON object. "ask" and "frage" are lists of stream rules; the first rule whose
"match" is part of the question (a missing "match" matches every question) answers it, else a built-in
answer. A stream rule:
    "events"      list of JSON objects, each sent as one "data:" line and a blank line
    "raw"         text sent as it stands instead of "events"
    "eol"         line end of the events: "lf" (default), "crlf" or "cr"
    "chunk"       bytes per write (default: all at once); "pause_ms" between writes
    "delay_ms"    wait before the answer starts
    "silence_ms"  after the bytes, keep the connection open and quiet this long (-1: for good)
    "broken"      end the chunked body without its last chunk (a transfer broken off)
    "status", "content_type"  of the answer (default 200, "text/event-stream")
"briefing": {"status": HTTP status, "body": object, "delay_ms": wait} (default: an "ok" briefing).
"aktiv": the help chat's switch; "status_delay_ms": wait before the status answer.
Stop it with SIGTERM or SIGKILL.
"""

import argparse
import http.server
import json
import time

from http_recorder import Recorder, loopback_server, serve

LINE_ENDS = {"lf": b"\n", "crlf": b"\r\n", "cr": b"\r"}
FOREVER_S = 3600


def default_ask(question, context):
    key = (context.get("object_keys") or {}).get("nr_kunde") or ""
    title = ("Kunde %s" % key) if key else "Antwort"
    return {"events": [
        {"type": "progress", "message": "Frage wird beantwortet"},
        {"type": "done", "status": "ok",
         "answer": {"title": title, "summary": question, "insights": [], "unverified": False, "sql_used": False}},
    ]}


def default_frage(question, context):
    return {"events": [
        {"type": "progress", "message": "Suche in der Hilfe"},
        {"type": "done", "status": "ok", "antwort": "Antwort auf: %s" % question,
         "quellen": [{"nr": 42, "titel": "Kunden anlegen", "anker": "anlegen"}], "antwort_id": "a-%d" % time.time_ns()},
    ]}


def default_briefing(request):
    evidence = request.get("evidence") or []
    customer = {}
    for item in evidence:
        customer = ((item.get("envelope") or {}).get("data") or {}).get("customer") or customer
    name = customer.get("name") or "Kunde"
    return {"status": "ok", "briefing": {
        "title": name, "summary": "Analyse von %d Ergebnissen" % len(evidence),
        "insights": [{"text": "Kunde %s" % (customer.get("customer_id") or ""), "source": "customer.get"}],
        "actions": [], "unverified": False, "sql_used": False}}


def make_handler(scenario, recorder):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, format, *args):  # keep the test output quiet
            pass

        def read_body(self):
            length = int(self.headers.get("Content-Length") or 0)
            return self.rfile.read(length) if length > 0 else b""

        def handle_any(self):
            body = self.read_body()
            recorder.record_request(self, body)
            try:
                request = json.loads(body) if body else {}
            except ValueError:
                request = {}
            path = self.path.split("?", 1)[0]
            if path == "/ai/ask":
                question = request.get("question") or ""
                self.stream(self.rule("ask", question) or default_ask(question, request.get("context") or {}))
            elif path == "/hilfe/frage":
                question = request.get("frage") or ""
                self.stream(self.rule("frage", question) or default_frage(question, request.get("kontext") or {}))
            elif path == "/ai/briefing":
                rule = scenario.get("briefing") or {}
                time.sleep(rule.get("delay_ms", 0) / 1000.0)
                self.send_json(rule.get("status", 200), rule.get("body") or default_briefing(request))
            elif path == "/hilfe/status":
                time.sleep(scenario.get("status_delay_ms", 0) / 1000.0)
                self.send_json(200, {"aktiv": scenario.get("aktiv", True)})
            elif path == "/hilfe/bewertung":
                self.send_json(200, {"status": "ok"})
            elif path.startswith("/hilfe/seite/"):
                self.send_page(path)
            else:
                self.send_json(404, {"status": "error", "error": "unbekannt"})

        def rule(self, kind, question):
            for rule in scenario.get(kind) or []:
                if rule.get("match", "") in question:
                    return rule
            return None

        def send_json(self, status, payload):
            data = json.dumps(payload, ensure_ascii=False).encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def send_page(self, path):
            name = path[len("/hilfe/seite/"):]
            data = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Hilfe %s</title></head><body>"
                    "<h1>Hilfe %s</h1><h2 id=\"anlegen\">Anlegen</h2><p>Text</p></body></html>" % (name, name)).encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def stream(self, rule):
            time.sleep(rule.get("delay_ms", 0) / 1000.0)
            if "raw" in rule:
                payload = rule["raw"].encode("utf-8")
            else:
                eol = LINE_ENDS[rule.get("eol", "lf")]
                payload = b"".join(b"data: " + json.dumps(event, ensure_ascii=False).encode("utf-8") + eol + eol
                                   for event in rule.get("events", []))
            chunked = rule.get("broken", False)
            self.send_response(rule.get("status", 200))
            self.send_header("Content-Type", rule.get("content_type", "text/event-stream"))
            self.send_header("Cache-Control", "no-cache")
            if chunked:
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.flush()
            size = rule.get("chunk") or len(payload) or 1
            for start in range(0, len(payload), size):
                part = payload[start:start + size]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part) if chunked else part)
                self.wfile.flush()
                if rule.get("pause_ms"):
                    time.sleep(rule["pause_ms"] / 1000.0)
            silence = rule.get("silence_ms", 0)
            if silence:
                time.sleep(FOREVER_S if silence < 0 else silence / 1000.0)
            self.close_connection = True
            if chunked:
                self.connection.shutdown(2)

        do_GET = do_POST = handle_any

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file", help="write the port here instead of to standard output")
    parser.add_argument("--record", help="file to append one JSON line per request to")
    parser.add_argument("--scenario", help="JSON file of scripted answers")
    args = parser.parse_args()

    scenario = {}
    if args.scenario:
        with open(args.scenario, encoding="utf-8") as handle:
            scenario = json.load(handle)
    serve(loopback_server(args.port, make_handler(scenario, Recorder(args.record))),
          args.port_file)

if __name__ == "__main__":
    main()

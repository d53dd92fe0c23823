"""The help chat of the real NYX5 after an SSH login (MDI off): the login forwards a loopback port to the
server's help service (the stand-in tests/servers/ai_gateway.py on 127.0.0.1:8771), the
program's help opens in a help browser with the chat panel beside it, and the chat's page (read over
Chromium's DevTools protocol) sends questions with the help context and opens the pages an answer cites."""

import json
import os
import subprocess
import time
import unittest

from intakerecorder import HttpRecorder
from nyxprocess import wait_until
from pagedom import PageDom, debugging_env, free_port
from test_assistant import long_question
from test_login import SERVERS, SSH_TEST_PASSWORD, TIMEOUT, LoginTest, read_bytes, store_local, store_login

HELP_SERVICE_PORT = 8771
PORT_WAIT_SECONDS = 60
ANSWER = {"type": "done", "status": "ok", "antwort": "Über **Neu** [1].", "antwort_id": "a1",
          "quellen": [{"nr": 1, "art": "seite", "nr_hilfe": 42, "anker": "anlegen", "titel": "Kunden",
                       "abschnitt": "Anlegen"}]}


class HelpChatTest(LoginTest):
    def start_service(self):
        folder = os.path.join(self.root.path, "service")
        os.makedirs(folder)
        scenario = os.path.join(folder, "service.json")
        with open(scenario, "w", encoding="utf-8") as out:
            json.dump({"aktiv": True, "frage": [{"events": [{"type": "progress", "message": "lese Seite 42"},
                                                            ANSWER]}]}, out)
        # The port is the machine's: another test may hold it for a moment.
        deadline = time.monotonic() + PORT_WAIT_SECONDS
        while True:
            try:
                service = HttpRecorder(folder, ["--port", str(HELP_SERVICE_PORT), "--scenario", scenario],
                                       server="ai_gateway.py")
                break
            except AssertionError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.5)
        self.addCleanup(service.stop)
        return service

    def test_help_opens_with_the_chat_beside_it(self):
        service = self.start_service()
        sshd_dir = os.path.join(self.root.path, "sshd")
        sshd = self.server([os.path.join(SERVERS, "sshd", "sshd_fixture.py"), "--dir", sshd_dir])
        self.assertTrue(wait_until(lambda: b"Server listening" in read_bytes(os.path.join(sshd_dir, "sshd.log")), 10))
        help_page = os.path.join(self.root.path, "A100.html")
        with open(help_page, "w", encoding="utf-8") as out:
            out.write("<html><head><title>Kundenhilfe</title></head><body>Kunden</body></html>")
        out = os.path.join(sshd_dir, "remote", "e2e-out")
        command = ("/usr/bin/python3 %s/remote_fgl_program.py --pid 601 --out %s --hold 1 --window w_remote "
                   "--open-help de:A100:%s --hold-after 120" % (sshd_dir, out, help_page))
        store_login(self.root, server="127.0.0.1", user="nyxtest", checked="ssh", application_nyx5=command)
        store_local(self.root, sshport=sshd.ready[-1])
        debug_port = free_port()
        self.start_and_log_in(args=["-squish"], password=SSH_TEST_PASSWORD, env=debugging_env(debug_port))
        question = self.nyx.wait_for_window("^Unknown server$", timeout=TIMEOUT)
        subprocess.run(["xdotool", "windowactivate", "--sync", question], check=False, capture_output=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+y"], check=True)
        self.nyx.wait_for_log(">>> HilfeChat: status aktiv (erreichbar)", timeout=TIMEOUT)

        page = PageDom(debug_port, "nyx_ai.html", timeout=TIMEOUT)
        self.addCleanup(page.close)
        page.wait_for("document.body.className === 'help' && "
                      "document.querySelector('#chat .card').textContent === 'Wie kann ich Ihnen helfen?'")
        self.assertEqual(page.evaluate("window.innerWidth"), 340)

        page.evaluate("document.getElementById('input').value = 'Wie lege ich einen Kunden an?';"
                      "document.getElementById('send').click(); 1")
        page.wait_for("document.querySelector('#chat .sources a') !== null")
        self.assertEqual(page.text("#chat .card:last-child p"), "Über Neu[1].")
        questions = [r for r in service.requests() if r["path"] == "/hilfe/frage"]
        self.assertEqual(len(questions), 1)
        body = json.loads(questions[0]["body"])
        self.assertEqual(body["frage"], "Wie lege ich einen Kunden an?")
        self.assertEqual(body["verlauf"], [])
        # Help for the program's window: its form, and its current field (none while no dialog runs).
        self.assertEqual((body["kontext"]["lang"], body["kontext"]["nr_hilfe"], body["kontext"]["module"],
                          body["kontext"]["form"], body["kontext"]["field"]), ("de", "A100", "remote601", "f_remote", ""))

        # The cited page opens in the browser beside the chat.
        page.click("#chat .sources a")
        self.assertTrue(wait_until(lambda: any(r["path"] == "/hilfe/seite/de/42.html" for r in service.requests()),
                                   TIMEOUT), service.requests())

        # A question far longer than a page title may be reaches the help chat whole, blanks included.
        question = long_question()
        page.evaluate("document.getElementById('input').value = %s;"
                      "document.getElementById('send').click(); 1" % json.dumps(question))
        self.assertTrue(wait_until(lambda: len([r for r in service.requests() if r["path"] == "/hilfe/frage"]) == 2,
                                   TIMEOUT))
        questions = [r for r in service.requests() if r["path"] == "/hilfe/frage"]
        self.assertEqual(json.loads(questions[1]["body"])["frage"], question)
        page.wait_for("document.querySelectorAll('#chat .raterow').length === 2")
        self.assertEqual(page.evaluate("[...document.querySelectorAll('#chat .frage')].pop().textContent"), question)


if __name__ == "__main__":
    unittest.main()

"""The windows a program opens beside its forms, in the real NYX5 under a window manager: the text editor
on a file the program sent, the browser window, the progress window, and the Markdown and HTML help
editors, each reached by its frontcall and answering the program as the user closes it."""

import base64
import glob
import os
import re
import subprocess
import sys
import time
import unittest

from fakefgl import base64_text, element, program_startup
from nyxprocess import wait_until
from programcase import WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, read_screen_fixture, xdotool
from screenshots import screenshot
from test_dispatch import frontcall, frontcall_values

PID = 4900
SERVERS_DIR = os.path.join(os.environ.get("NYX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")),
                           "tests", "servers")
EDITOR_TITLE = "^KORVEL - Text Editor"
CLOSE_REPLY_VALUES = ["1"]
# The editor's tool bar is scanned along this row (window coordinates) for the button that is wanted.
TOOL_BAR_ROW_Y = 20
# The HTML editor's tool bar is longer.
EDITOR_TOOL_BAR_SCAN_TO = 780
# The browser window's navigation bar, whose buttons are larger.
BROWSER_TOOL_BAR_ROW_Y = 24
TOOL_BAR_SCAN_FROM = 8
TOOL_BAR_SCAN_TO = 400
TOOL_BAR_SCAN_STEP = 12
TOOL_BAR_CLICK_TIMEOUT = 1.5


def setUpModule():
    # A keyboard layout with "á" on a key of its own: typing it then needs no key remapped for the moment,
    # which the client might read only after the mapping is already undone (the letter is lost).
    subprocess.run(["setxkbmap", "hu"], check=True)


def read_bytes(path):
    with open(path, "rb") as handle:
        return handle.read()


def stacking_order():
    """The windows the window manager manages, bottom to top (_NET_CLIENT_LIST_STACKING)."""
    output = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], capture_output=True, text=True,
                            check=True).stdout
    return [int(window, 16) for window in re.findall(r"0x[0-9a-fA-F]+", output)]


def stacked_above(upper, lower):
    order = stacking_order()
    return int(upper) in order and int(lower) in order and order.index(int(upper)) > order.index(int(lower))


def type_text(text):
    xdotool("type", "--delay", "40", text)


class DocumentWindowTest(ProgramTestCase):
    def start_program(self, locale="de_DE.8859-1"):
        self.send(1, PID, program_startup("p_doc.42r", env={"DB_LOCALE": locale}, envelope_id=1))

    def send_file(self, envelope_id, name, data):
        self.send(envelope_id, PID, element("FILE", {"NAME": name}, text=base64_text(data)))
        path = os.path.join(self.nyx.root.tmp, name)
        self.assertTrue(wait_until(lambda: os.path.exists(path) and read_bytes(path) == data, 10), name)
        return path

    def editor_window(self):
        return self.nyx.wait_for_window(EDITOR_TITLE, timeout=WINDOW_TIMEOUT)

    def test_text_editor_answers_on_close_and_saves_what_was_typed(self):
        self.start_program()
        original = b"Gr\x81\xdfe aus dem Haus"
        path = self.send_file(2, "notiz.txt", original)

        # Closed unchanged: the close answer, the file as it was.
        self.send(3, PID, frontcall("ui.nyx.texteditor", 1, parameters=["notiz.txt", "wordwrap", "10"]))
        window = self.editor_window()
        self.fgl.expect_no_reply(wait=0.5)
        self.nyx.send_key(window, "Escape")
        self.assertEqual(frontcall_values(self.fgl.read_reply()), CLOSE_REPLY_VALUES)
        self.assertEqual(read_bytes(path), original)

        # Typed text past the width, then F12: saved in Latin-1, held to ten columns.
        self.send(4, PID, frontcall("ui.nyx.texteditor", 1, parameters=["notiz.txt", "wordwrap", "10"]))
        window = self.editor_window()
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, capture_output=True)
        xdotool("key", "--clearmodifiers", "ctrl+End")
        type_text(" m")
        xdotool("key", "aacute")
        type_text("s")
        self.assertTrue(wait_until(lambda: "modified" in self.nyx.window_title(window), 5))
        self.nyx.send_key(window, "F12")
        self.assertEqual(frontcall_values(self.fgl.read_reply()), CLOSE_REPLY_VALUES)
        saved = read_bytes(path)
        self.assertEqual(saved, b"Gr\xfc\xdfe aus\ndem Haus\nm\xe1s")

        # Closed with edits: the question first; Escape there discards them.
        self.send(5, PID, frontcall("ui.nyx.texteditor", 1, parameters=["notiz.txt", "wordwrap", "10"]))
        window = self.editor_window()
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, capture_output=True)
        type_text("x")
        self.nyx.send_key(window, "Escape")
        question = self.nyx.wait_for_window("^File has been modified$", timeout=WINDOW_TIMEOUT)
        self.fgl.expect_no_reply(wait=0.3)
        self.nyx.send_key(question, "Escape")
        self.assertEqual(frontcall_values(self.fgl.read_reply()), CLOSE_REPLY_VALUES)
        self.assertEqual(read_bytes(path), saved)

    def click_toolbar_until(self, window, title, others=("Open File",), row=TOOL_BAR_ROW_Y,
                            scan_to=TOOL_BAR_SCAN_TO):
        """Clicks along the window's tool bar from the left until a window of the title (a regular
        expression) comes up; a dialog of another button on the way (one of the others) is cancelled.
        The id of that window."""
        for x in range(TOOL_BAR_SCAN_FROM, scan_to, TOOL_BAR_SCAN_STEP):
            subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, capture_output=True)
            xdotool("mousemove", "--window", window, str(x), str(row))
            xdotool("click", "1")
            pattern = "^(%s)$" % "|".join([title] + [re.escape(other) for other in others])
            wait_until(lambda: self.nyx.find_windows(pattern), TOOL_BAR_CLICK_TIMEOUT)
            found = self.nyx.find_windows("^(%s)$" % title)
            if found:
                return found[0]
            for other in others:
                for shown in self.nyx.find_windows("^%s$" % re.escape(other)):
                    self.nyx.send_key(shown, "Escape")
                    self.assertTrue(wait_until(lambda: not self.nyx.find_windows("^%s$" % re.escape(other)),
                                               WINDOW_TIMEOUT))
        self.fail("no tool-bar button opened %r (windows: %r)"
                  % (title, [self.nyx.window_title(shown) for shown in self.nyx.find_windows(".*")]))

    def test_text_editor_saves_a_page_in_the_charset_it_declares(self):
        self.start_program()
        self.send_file(2, "gruss.txt", b"Gr")
        self.send(3, PID, frontcall("ui.nyx.texteditor", 1, parameters=["gruss.txt", "", "0"]))
        window = self.editor_window()
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, capture_output=True)
        xdotool("key", "--clearmodifiers", "ctrl+End")
        # Both letters sit on keys of the layout: ü on its own key, ß on the third level of the á key.
        xdotool("key", "udiaeresis")
        xdotool("key", "ISO_Level3_Shift+aacute")
        type_text("e")
        self.assertTrue(wait_until(lambda: "modified" in self.nyx.window_title(window), 5))

        target = os.path.join(self.nyx.root.path, "gruss.html")
        dialog = self.click_toolbar_until(window, "Save File")
        subprocess.run(["xdotool", "windowactivate", "--sync", dialog], check=False, capture_output=True)
        xdotool("key", "--clearmodifiers", "ctrl+a")
        xdotool("type", "--delay", "20", target)
        xdotool("key", "--clearmodifiers", "Return")
        self.assertTrue(wait_until(lambda: os.path.exists(target) and os.path.getsize(target) > 0, WINDOW_TIMEOUT))

        page = read_bytes(target)
        declared = re.search(rb'<meta charset="([^"]+)"', page)
        self.assertIsNotNone(declared, page[:300])
        self.assertIn("Gr\u00fc\u00dfe", page.decode(declared.group(1).decode("ascii")))
        # Save as leaves the editor's own file and state alone.
        self.assertEqual(read_bytes(os.path.join(self.nyx.root.tmp, "gruss.txt")), b"Gr")
        self.assertIn("modified", self.nyx.window_title(window))

    def test_browser_window_shows_a_page_and_keeps_its_size(self):
        self.start_program(locale="de_DE.UTF-8")
        self.send_file(2, "seite.html", "<html><head><title>Kundenseite</title></head><body>Hallo</body></html>"
                       .encode("utf-8"))
        self.send(3, PID, frontcall("ui.browser.create", 1))
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["0"])
        self.send(4, PID, frontcall("ui.browser.openurl", 1, parameters=["0", "seite.html"]))
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["0"])
        window = self.nyx.wait_for_window("^Kundenseite$", timeout=30)
        # A page of a web server: the title follows the page.
        server = subprocess.Popen([sys.executable, os.path.join(SERVERS_DIR, "http_recorder.py"),
                                   "--content-type", "text/html; charset=utf-8", "--body",
                                   "<html><head><title>Loopback Seite</title></head><body>Web</body></html>"],
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(self.stop_server, server)
        port = int(server.stdout.readline().strip())
        self.send(41, PID, frontcall("ui.browser.openurl", 1, parameters=["0", "http://127.0.0.1:%d/seite" % port]))
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["0"])
        self.assertTrue(wait_until(lambda: self.nyx.window_title(window) == "Loopback Seite", 30),
                        self.nyx.window_title(window))
        self.send(5, PID, frontcall("ui.browser.openurl", 1, parameters=["7", "seite.html"]))
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["408"])
        self.send(6, PID, frontcall("ui.browser.close", 0, parameters=["0"]))
        self.nyx.wait_for_log("BROWSER-GEOM save key='WebBrowser'")
        self.assertTrue(wait_until(lambda: not self.nyx.find_windows("^Kundenseite$"), 10))

        self.send(7, PID, frontcall("ui.browser.create", 1))
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["1"])
        self.send(8, PID, frontcall("ui.browser.openurl", 1, parameters=["1", "seite.html"]))
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["0"])
        self.nyx.wait_for_log("BROWSER-GEOM restore key='WebBrowser' valid=1")

    def test_browser_window_rises_when_the_program_waits_for_input(self):
        self.start_program(locale="de_DE.UTF-8")
        for name, title in (("seite_a.html", "Seite A"), ("seite_b.html", "Seite B")):
            self.send_file(2, name, ("<html><head><title>%s</title></head><body>%s</body></html>" % (title, title))
                           .encode("utf-8"))
        self.send(3, PID, open_window_with_form("w_kunden", "f_custinput", read_screen_fixture("custinput_form.xml"), 2),
                  element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                          element("FIELDLIST", None, element("FIELD", {"NAME": "custno"}))),
                  element("WAITFOREVENT"))
        form = self.nyx.wait_for_window("^w_kunden$", timeout=WINDOW_TIMEOUT)
        for envelope_id, (browser_id, page) in enumerate((("0", "seite_a.html"), ("1", "seite_b.html")), 4):
            self.send(envelope_id, PID, frontcall("ui.browser.create", 1))
            self.assertEqual(frontcall_values(self.fgl.read_reply()), [browser_id])
            self.send(envelope_id, PID, frontcall("ui.browser.openurl", 1, parameters=[browser_id, page]))
            self.assertEqual(frontcall_values(self.fgl.read_reply()), ["0"])
        self.nyx.wait_for_window("^Seite A$", timeout=30)
        browser = self.nyx.wait_for_window("^Seite B$", timeout=30)

        # The user brings the program's window to the front; when the program waits for input again, the
        # browser window it opened last comes back above it.
        self.bring_to_front(form, over=browser)
        self.wait_for_input()
        self.assertTrue(wait_until(lambda: stacked_above(browser, form), 10), stacking_order())

        # Closing a browser window ends the form's link to its browser: nothing rises any more.
        self.send(6, PID, frontcall("ui.browser.close", 0, parameters=["0"]))
        self.assertTrue(wait_until(lambda: not self.nyx.find_windows("^Seite A$"), 10))
        self.bring_to_front(form, over=browser)
        self.wait_for_input()
        self.assertTrue(stacked_above(form, browser), stacking_order())
        self.fgl.expect_no_reply(wait=0.3)

    def bring_to_front(self, window, over):
        xdotool("windowactivate", "--sync", window)
        self.assertTrue(wait_until(lambda: stacked_above(window, over), 10), stacking_order())

    def wait_for_input(self):
        """WAITFOREVENT, returning once the client has run it (its function trace line is in the log)."""
        trace = "ScreenHandler::waitForEvent()"
        count = self.nyx.read_log().count(trace)
        self.send(7, PID, element("WAITFOREVENT"))
        self.nyx.wait_for_log(trace, timeout=10, count=count + 1)

    @staticmethod
    def stop_server(server):
        server.stdout.close()
        server.terminate()
        server.wait(timeout=5)

    def test_progress_window_is_shown_with_its_title(self):
        self.start_program()
        self.send(2, PID, frontcall("ui.progress.create", 1))
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["0"])
        self.send(3, PID, frontcall("ui.progress.settitle", 0, parameters=["1", "Export der Kunden"]),
                  frontcall("ui.progress.settext", 0, parameters=["1", "Zeile 40", "40"]),
                  frontcall("ui.progress.show", 0, parameters=["1"]))
        window = self.nyx.wait_for_window("^Export der Kunden$", timeout=WINDOW_TIMEOUT)
        # Without a value the busy dots move: two pictures of the window differ.
        self.send(5, PID, frontcall("ui.progress.settext", 0, parameters=["1", "Warte", "0"]))
        time.sleep(0.3)
        first = screenshot(window, os.path.join(self.nyx.root.path, "progress1.png"))
        self.assertTrue(wait_until(
            lambda: screenshot(window, os.path.join(self.nyx.root.path, "progress2.png")) != first, 5))
        self.send(4, PID, frontcall("ui.progress.close", 0, parameters=["1"]))
        self.assertTrue(wait_until(lambda: not self.nyx.find_windows("^Export der Kunden$"), 10), window)

    def test_markdown_help_editor_sends_the_page_once(self):
        self.start_program(locale="de_DE.UTF-8")
        self.send(2, PID, frontcall("ui.nyx.openhelpeditor", 1, parameters=["D", "A100", "Kunden", "module"]))
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["0"])
        window = self.nyx.wait_for_window(r"^Help Editor - Kunden \[A100\] \(module\)$", timeout=WINDOW_TIMEOUT)
        self.nyx.send_key(window, "F12")
        reply = self.fgl.read_reply()
        self.assertEqual(reply.get("ID"), "HELPSAVE")
        values = {sv.get("FN"): sv.text or "" for sv in reply.iter("SV")}
        self.assertEqual(values["MDPATH"], "$NHELP/md_de/A100.md")
        self.assertEqual(values["HTMLPATH"], "$NHELP/html_de/A100.html")
        markdown = base64.b64decode(values["MDCONTENT"]).decode("utf-8")
        self.assertTrue(markdown.startswith("---\nnr_hilfe: A100\nbez: Kunden\nsatzart: MODULE\nlang: de\n"), markdown)
        self.assertIn("---\n\n# Kunden\n\nDescription of the module.", markdown)
        self.assertIn("<h1>Kunden</h1>", base64.b64decode(values["HTMLCONTENT"]).decode("utf-8"))
        self.fgl.expect_no_reply(wait=0.5)

    def test_html_editor_keeps_the_program_waiting_until_it_is_closed(self):
        self.start_program(locale="de_DE.UTF-8")
        path = self.send_file(2, "hilfe.html", "<html><body><h2>Hilfe</h2><p>Gr\u00fc\u00dfe</p></body></html>"
                              .encode("utf-8"))
        self.send(3, PID, frontcall("ui.nyx.openeditor", 1, parameters=["x", "hilfe.html"]))
        window = self.nyx.wait_for_window("^hilfe.html - NYX HTML Editor", timeout=WINDOW_TIMEOUT)
        self.fgl.expect_no_reply(wait=1.0)
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, capture_output=True)
        xdotool("key", "--clearmodifiers", "ctrl+End")
        type_text(" neu")
        self.assertTrue(wait_until(lambda: self.nyx.window_title(window).endswith(" - Modified"), 5))
        self.nyx.send_key(window, "F12")
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["0"])
        saved = read_bytes(path).decode("utf-8")
        self.assertIn("Gr\u00fc\u00dfe neu", saved)

    def insert_picture(self, window, path):
        dialog = self.click_toolbar_until(window, "Open File", others=("Select Color",),
                                          scan_to=EDITOR_TOOL_BAR_SCAN_TO)
        subprocess.run(["xdotool", "windowactivate", "--sync", dialog], check=False, capture_output=True)
        xdotool("key", "--clearmodifiers", "ctrl+a")
        xdotool("type", "--delay", "20", path)
        xdotool("key", "--clearmodifiers", "Return")
        self.assertTrue(wait_until(lambda: not self.nyx.find_windows("^Open File$"), WINDOW_TIMEOUT))

    def shows_colour(self, window, colour, minimum):
        """Whether at least that many pixels of the window have exactly the colour (an RGB triple)."""
        def count():
            width, height, pixels = screenshot(window, os.path.join(self.nyx.root.path, "editor.png"))
            wanted = bytes(colour)
            return sum(1 for i in range(0, 3 * width * height, 3) if pixels[i:i + 3] == wanted) >= minimum
        return wait_until(count, 10)

    def test_html_editor_pictures_preview_save_as_and_print(self):
        self.start_program(locale="de_DE.UTF-8")
        path = self.send_file(2, "hilfe.html", "<html><body><h2>Hilfe</h2><p>Gr\u00fc\u00dfe</p></body></html>"
                              .encode("utf-8"))
        red = os.path.join(self.nyx.root.path, "rot.png")
        blue = os.path.join(self.nyx.root.path, "blau.png")
        for picture, colour in ((red, "#ff0000"), (blue, "#0000ff")):
            subprocess.run(["convert", "-size", "60x60", "xc:" + colour, picture], check=True)

        # First session: the picture is copied beside the page and shown in the editor.
        self.send(3, PID, frontcall("ui.nyx.openeditor", 1, parameters=["x", "hilfe.html"]))
        window = self.nyx.wait_for_window("^hilfe.html - NYX HTML Editor", timeout=WINDOW_TIMEOUT)
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, capture_output=True)
        xdotool("key", "--clearmodifiers", "ctrl+End")
        self.insert_picture(window, red)
        first = os.path.join(self.nyx.root.tmp, "hilfe-1.png")
        self.assertTrue(wait_until(lambda: os.path.exists(first) and read_bytes(first) == read_bytes(red), 10))
        self.assertTrue(self.shows_colour(window, (255, 0, 0), 50 * 50), "the picture is not drawn")

        # The preview of the edited page: Save As over an existing file writes the page's bytes.
        browser = self.click_toolbar_until(window, "(KORVEL.browser|.*previewhilfe.*)",
                                           others=("Open File", "Select Color"), scan_to=EDITOR_TOOL_BAR_SCAN_TO)
        preview = os.path.join(self.nyx.root.tmp, "previewhilfe.html")
        self.assertTrue(wait_until(lambda: os.path.exists(preview), 10))
        target = os.path.join(self.nyx.root.path, "ziel.html")
        with open(target, "wb") as out:
            out.write(b"an older page that is to be replaced")
        self.assertTrue(wait_until(lambda: self.nyx.window_title(browser) != "KORVEL.browser", 30))
        dialog = self.click_toolbar_until(browser, "Save File", others=("Print",), row=BROWSER_TOOL_BAR_ROW_Y)
        subprocess.run(["xdotool", "windowactivate", "--sync", dialog], check=False, capture_output=True)
        xdotool("key", "--clearmodifiers", "ctrl+a")
        xdotool("type", "--delay", "20", target)
        xdotool("key", "--clearmodifiers", "Return")
        # The file dialog asks before it replaces the file.
        self.assertTrue(wait_until(lambda: len(self.nyx.find_windows("^Save File$")) == 2, WINDOW_TIMEOUT))
        confirm = [shown for shown in self.nyx.find_windows("^Save File$") if shown != dialog][0]
        self.nyx.send_key(confirm, "alt+y")
        self.assertTrue(wait_until(lambda: read_bytes(target) == read_bytes(preview), WINDOW_TIMEOUT),
                        read_bytes(target)[:200])
        self.assertIn("Gr\u00fc\u00dfe", read_bytes(target).decode("utf-8"))

        # Print to a PDF file.
        dialog = self.click_toolbar_until(browser, "Print", others=("Save File",), row=BROWSER_TOOL_BAR_ROW_Y)
        pdf = self.print_to_file(dialog)
        self.assertTrue(wait_until(lambda: read_bytes(pdf).startswith(b"%PDF-") and read_bytes(pdf).rstrip()
                                   .endswith(b"%%EOF"),
                                   WINDOW_TIMEOUT), pdf)
        text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True, check=True).stdout
        self.assertIn("Hilfe", text)
        self.nyx.close_window(browser)

        self.nyx.send_key(window, "F12")
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["0"])

        # A later session of the page: its picture gets a new name, and both keep their own bytes.
        self.send(4, PID, frontcall("ui.nyx.openeditor", 1, parameters=["x", "hilfe.html"]))
        window = self.nyx.wait_for_window("^hilfe.html - NYX HTML Editor", timeout=WINDOW_TIMEOUT)
        self.assertTrue(self.shows_colour(window, (255, 0, 0), 50 * 50), "the saved page's picture is not drawn")
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, capture_output=True)
        xdotool("key", "--clearmodifiers", "ctrl+End")
        self.insert_picture(window, blue)
        second = os.path.join(self.nyx.root.tmp, "hilfe-2.png")
        self.assertTrue(wait_until(lambda: os.path.exists(second) and read_bytes(second) == read_bytes(blue), 10))
        self.assertEqual(read_bytes(first), read_bytes(red))
        self.assertTrue(self.shows_colour(window, (0, 0, 255), 50 * 50), "the second picture is not drawn")
        self.nyx.send_key(window, "F12")
        self.assertEqual(frontcall_values(self.fgl.read_reply()), ["0"])
        saved = read_bytes(path).decode("latin-1")
        self.assertIn("hilfe-1.png", saved)
        self.assertIn("hilfe-2.png", saved)

    def print_to_file(self, dialog):
        """Prints from Qt's print dialog, whose only printer on this machine is its PDF file, with the file
        name it proposes. The path of the PDF written."""
        before = set(glob.glob(os.path.join(self.nyx.root.path, "**", "*.pdf"), recursive=True))
        self.nyx.send_key(dialog, "Return")
        self.assertTrue(wait_until(lambda: not self.nyx.find_windows("^Print$"), WINDOW_TIMEOUT))
        written = wait_until(lambda: sorted(set(glob.glob(os.path.join(self.nyx.root.path, "**", "*.pdf"),
                                                          recursive=True)) - before), WINDOW_TIMEOUT)
        self.assertTrue(written, "no PDF written")
        return written[0]

if __name__ == "__main__":
    unittest.main()

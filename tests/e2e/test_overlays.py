"""The overlays on the real NYX5: toasts stacked in the main window's corner, the universal search on
Ctrl+K, the window navigator on Ctrl+W, and the proposals of an autocomplete field, which asks the program
with a background request while the user types. Replies are parsed as XML; colours and places are read
from screenshots."""

import json
import os
import subprocess
import time
import unittest
import xml.etree.ElementTree as ElementTree

from fakefgl import base64_text, element, program_startup
from nyxprocess import MAIN_WINDOW_TITLE, wait_until
from programcase import WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, xdotool
from screenshots import screenshot
from test_dispatch import frontcall, frontcall_values

PROGRAM_ID = 1
PROGRAM_PID = 4700
# The window manager needs a moment after the activation before the keyboard reaches the window.
SETTLE_SECONDS = 0.3
WARNING_BACKGROUND = (0xff, 0xf3, 0xcd)
INFO_BACKGROUND = (0xcc, 0xe5, 0xff)
ERROR_TOAST_SECONDS = 5.0
UNTITLED = "NYX - Korvel Desktop Client"

AUTOCOMPLETE_FORM = """<?xml version="1.0" encoding="UTF-8"?>
<Form name="f_kunde" width="44" height="2">
  <Grid width="44" height="2">
    <FormField name="formonly.kunde" colName="kunde" sqlTabName="formonly" sqlType="CHAR(10)" fieldId="0" tabIndex="1">
      <Edit width="10" posX="14" posY="0" gridWidth="10" autocomplete="kunden"/>
    </FormField>
    <FormField name="formonly.name" colName="name" sqlTabName="formonly" sqlType="CHAR(30)" fieldId="1" tabIndex="2">
      <Edit width="30" posX="14" posY="1" gridWidth="30"/>
    </FormField>
  </Grid>
</Form>
"""


def window_geometry(window):
    """(x, y, width, height) of the window's client area on the screen (xwininfo's absolute corner: the
    one xdotool reports is relative to the window manager's frame)."""
    out = subprocess.run(["xwininfo", "-id", window], check=True, capture_output=True, text=True).stdout
    values = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return tuple(int(values[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def pixel(width, pixels, x, y):
    offset = 3 * (width * y + x)
    return tuple(pixels[offset:offset + 3])


def runs(values):
    """(first, last) of each run of consecutive integers."""
    found = []
    for value in sorted(values):
        if found and value == found[-1][1] + 1:
            found[-1][1] = value
        else:
            found.append([value, value])
    return [tuple(run) for run in found]


class OverlayTestCase(ProgramTestCase):
    def shot(self, name, window="root"):
        path = os.path.join(os.environ.get("NYX_SCREENSHOT_DIR", self.nyx.root.path), name)
        print("screenshot:", path)
        return screenshot(window, path)

    def main_window(self):
        window = self.nyx.wait_for_window(MAIN_WINDOW_TITLE)
        xdotool("windowactivate", "--sync", window)
        time.sleep(SETTLE_SECONDS)
        return window

    def untitled_window_of_width(self, width):
        for window in self.nyx.find_windows(".*"):
            if self.nyx.window_title(window) == UNTITLED and window_geometry(window)[2] == width:
                return window
        return None


class ToastTest(OverlayTestCase):
    def settled_bands(self, colour=WARNING_BACKGROUND):
        """warning_bands once two screenshots in a row agree on them: the stack is complete and no toast is
        still coming in."""
        last = None
        deadline = time.monotonic() + WINDOW_TIMEOUT
        while time.monotonic() < deadline:
            now = self.warning_bands(colour)
            if now[1] and now == last:
                return now
            last = now
            time.sleep(0.2)
        return last
    def warning_bands(self, colour=WARNING_BACKGROUND):
        """The toasts of that colour on the screen: (their rightmost coloured column, the runs of rows
        coloured in a column just inside it)."""
        width, height, pixels = self.shot("test_overlays_toasts.png")
        columns = {x for y in range(0, height, 3) for x in range(width)
                   if pixel(width, pixels, x, y) == colour}
        if not columns:
            return None, []
        right = max(columns)
        probe = right - 8
        return right, runs(y for y in range(height) if pixel(width, pixels, probe, y) == colour)

    def test_program_toasts_are_answered_and_stack_five_info_toasts(self):
        main = self.main_window()
        left, top, width, height = window_geometry(main)
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_toast.42r", envelope_id=PROGRAM_ID))
        for number in range(1, 7):
            self.send(PROGRAM_ID + number, PROGRAM_PID,
                      frontcall("ui.nyx.toast", 1, parameters=["T%d" % number, "3", "8000"]))
            self.assertEqual(frontcall_values(self.fgl.read_reply()), ["0"])
        self.nyx.wait_for_log('toast 3 8000 "T6"')
        right, bands = self.settled_bands(INFO_BACKGROUND)
        self.assertEqual(len(bands), 5, bands)
        self.assertLessEqual(abs((left + width - 20) - (right + 2)), 2, (left, width, right))
        bands.sort()
        for upper, lower in zip(bands, bands[1:]):
            self.assertLessEqual(abs((lower[0] - upper[1] - 1) - (10 + 2)), 2, bands)

    def test_errors_without_a_window_stack_five_warning_toasts_and_hover_pauses_one(self):
        main = self.main_window()
        left, top, width, height = window_geometry(main)
        # No window of the program is shown: each ERROR becomes a warning toast of 5000 ms.
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_toast.42r", envelope_id=PROGRAM_ID),
                  *[element("ERROR", {"TEXT": "Fehler %d" % n}) for n in range(1, 7)])
        self.nyx.wait_for_log('toast 2 5000 "Fehler 6"')
        shown_at = time.monotonic()

        right, bands = self.settled_bands()
        self.assertEqual(len(bands), 5, bands)
        # 20 px of the main window right of the stack (behind the toast's 1 px border and round corner).
        self.assertLessEqual(abs((left + width - 20) - (right + 2)), 2, (left, width, right))
        # The oldest lowest, 20 px above the window's bottom; 10 px between toasts (plus their borders).
        bands.sort()
        self.assertLessEqual(abs((top + height - 20) - (bands[-1][1] + 2)), 2, (top, height, bands))
        for upper, lower in zip(bands, bands[1:]):
            self.assertLessEqual(abs((lower[0] - upper[1] - 1) - (10 + 2)), 2, bands)

        # The pointer on the oldest (lowest) toast holds it past its time; the others go.
        oldest = bands[-1]
        xdotool("mousemove", str(right - 30), str((oldest[0] + oldest[1]) // 2))
        # Past the toasts' own time (at the earliest), only the hovered one is left, however long the
        # others take to fade.
        time.sleep(max(0.0, ERROR_TOAST_SECONDS + 1.0 - (time.monotonic() - shown_at)))
        bands = wait_until(lambda: (lambda found: found if len(found) == 1 else None)(self.warning_bands()[1]),
                           WINDOW_TIMEOUT)
        self.assertIsNotNone(bands, self.warning_bands()[1])
        self.assertLessEqual(abs(bands[0][1] - oldest[1]), 1, (bands, oldest))
        # Left alone again it goes a second later.
        xdotool("mousemove", "0", "0")
        self.assertTrue(wait_until(lambda: not self.warning_bands()[1], WINDOW_TIMEOUT))


class UniversalSearchTest(OverlayTestCase):
    def setUp(self):
        super().setUp()
        # A record a program reported earlier, in the store the popup reads.
        records = [{"firma": "01", "userId": "alice", "program": "kunde_bearb", "tableName": "kunden",
                    "seriell": 17, "id": "AS1", "text": "Anna Berg", "timestamp": "2026-03-01T14:05:09"},
                   {"firma": "01", "userId": "alice", "program": "artikel", "tableName": "artikel",
                    "seriell": 3, "id": "A3", "text": "Schraube", "timestamp": "2026-03-01T14:00:00"}]
        store = os.path.join(self.nyx.root.config_home, "Korvel AG", "Korvel Desktop Client.conf")
        os.makedirs(os.path.dirname(store), exist_ok=True)
        text = json.dumps(records, separators=(",", ":")).replace("\\", "\\\\").replace('"', '\\"')
        with open(store, "w", encoding="utf-8") as out:
            out.write('[UniversalSearch]\nRecentItems="@ByteArray(%s)"\n' % text)

    def open_search(self):
        # Ctrl+K belongs to the client: one of its windows must have the keyboard (a closed popup leaves
        # the activation to the window manager).
        self.main_window()
        xdotool("key", "--clearmodifiers", "ctrl+k")
        found = wait_until(lambda: self.untitled_window_of_width(500), WINDOW_TIMEOUT)
        self.assertTrue(found, "no search popup")
        return found

    def test_ctrl_k_finds_a_recent_record_and_escape_or_a_click_outside_closes(self):
        popup = self.open_search()
        x, y, width, _ = window_geometry(popup)
        screen_width, screen_height = (int(v) for v in
                                       subprocess.run(["xdotool", "getdisplaygeometry"], check=True,
                                                      capture_output=True, text=True).stdout.split())
        self.assertEqual(width, 500)
        # Centred, its top a third down the screen (the window manager's frame may add a few pixels).
        self.assertLessEqual(abs(x - (screen_width - 500) // 2), 8, x)
        self.assertLessEqual(abs(y - screen_height // 3), 40, y)

        time.sleep(SETTLE_SECONDS)
        xdotool("type", "--delay", "40", "anna")
        xdotool("key", "--clearmodifiers", "Return")
        self.nyx.wait_for_log('UniversalSearch: Opening recent record: "AS1" program: "kunde_bearb" '
                              'table: "kunden" seriell: 17')
        self.assertTrue(wait_until(lambda: not self.untitled_window_of_width(500), WINDOW_TIMEOUT))

        self.open_search()
        time.sleep(SETTLE_SECONDS)
        xdotool("key", "--clearmodifiers", "Escape")
        self.assertTrue(wait_until(lambda: not self.untitled_window_of_width(500), WINDOW_TIMEOUT))

        left, top, _, _ = window_geometry(self.nyx.wait_for_window(MAIN_WINDOW_TITLE))
        self.open_search()
        xdotool("mousemove", str(left + 10), str(top + 10), "click", "1")
        self.assertTrue(wait_until(lambda: not self.untitled_window_of_width(500), WINDOW_TIMEOUT))
        self.assertEqual(self.nyx.read_log().count("UniversalSearch: Opening recent record:"), 1)


class WindowNavigatorTest(OverlayTestCase):
    def test_ctrl_w_shows_the_open_windows_panel_at_the_screens_right_and_hides_it(self):
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_auftrag.42r", envelope_id=PROGRAM_ID),
                  open_window_with_form("m_auftrag", "f_kunde", AUTOCOMPLETE_FORM, 2), element("WAITFOREVENT"))
        window = self.nyx.wait_for_window("^m_auftrag$")
        xdotool("windowactivate", "--sync", window)
        time.sleep(SETTLE_SECONDS)
        xdotool("key", "--clearmodifiers", "ctrl+w")
        navigator = self.nyx.wait_for_window("^Window Navigator$")
        x, y, width, height = window_geometry(navigator)
        screen_width = int(subprocess.run(["xdotool", "getdisplaygeometry"], check=True, capture_output=True,
                                          text=True).stdout.split()[0])
        self.assertEqual((width, height), (250, 400))
        # The frame's corner at the available area's right edge - 270 and its top + 100; the client area
        # lies inside the window manager's frame.
        self.assertLessEqual(abs(x - (screen_width - 1 - 270)), 10, x)
        self.assertTrue(100 <= y <= 140, y)

        xdotool("windowactivate", "--sync", window)
        time.sleep(SETTLE_SECONDS)
        xdotool("key", "--clearmodifiers", "ctrl+w")
        self.assertTrue(wait_until(lambda: not self.nyx.find_windows("^Window Navigator$"), WINDOW_TIMEOUT))


def records(count):
    return [{"id": "K%d" % n, "display": "Anna Berg" if n == 1 else "Kunde %d" % n,
             "secondary": "4711" if n == 1 else ""} for n in range(1, count + 1)]


class AutocompleteTest(OverlayTestCase):
    def start_input(self):
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_kunde.42r", envelope_id=PROGRAM_ID),
                  open_window_with_form("w_kunde", "f_kunde", AUTOCOMPLETE_FORM, 2),
                  element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                          element("FIELDLIST", None, element("FIELD", {"NAME": "kunde"}),
                                  element("FIELD", {"NAME": "name"}))),
                  element("WAITFOREVENT"))
        window = self.nyx.wait_for_window("^w_kunde$")
        xdotool("windowactivate", "--sync", window)
        time.sleep(SETTLE_SECONDS)

    def read_request(self):
        root = ElementTree.fromstring(self.fgl.read_line(timeout=10))
        self.assertEqual(root.tag, "BACKGROUNDREQUEST")
        return root.get("TYPE"), root.get("ID"), json.loads(root.get("PARAMS"))

    def answer(self, request_id, results):
        self.send(PROGRAM_ID, PROGRAM_PID,
                  element("BACKGROUNDRESPONSE", {"TYPE": "autocomplete", "STATUS": "OK"},
                          text=json.dumps({"id": request_id, "results": results})))

    def answer_and_wait_for_the_list(self, request_id, results):
        """Answers the request and waits until the proposals are on the screen (a window of their own)."""
        before = self.untitled_windows()
        self.answer(request_id, results)
        self.assertTrue(wait_until(lambda: self.untitled_windows() - before, WINDOW_TIMEOUT), "no proposals shown")

    def accept(self):
        xdotool("key", "--clearmodifiers", "F12")
        root, values = self.read_triggered()
        self.assertEqual(root.get("ID"), "ACCEPT")
        return values

    def test_typing_asks_once_after_the_pause_and_return_takes_the_record(self):
        self.start_input()
        started = time.monotonic()
        xdotool("type", "--delay", "60", "qzx")
        request_type, request_id, params = self.read_request()
        self.assertGreaterEqual(time.monotonic() - started, 0.3)
        self.assertEqual(request_type, "autocomplete")
        self.assertEqual(request_id, "autocomplete_kunden_1")
        self.assertEqual(sorted(params), ["db", "firma", "limit", "search", "table"])
        self.assertEqual((params["search"], params["table"], params["limit"]), ("qzx", "kunden", 10))
        self.fgl.expect_no_reply(wait=0.6)

        self.answer_and_wait_for_the_list(request_id, records(15))
        xdotool("key", "--clearmodifiers", "Return")
        self.assertEqual(self.accept()["kunde"], "4711")
        log = self.nyx.read_log()
        self.assertIn("AutocompletePopup: Sent request", log)
        self.assertNotIn("AutocompletePopup::eventFilter", log)
        self.assertNotIn("qzx", log)

    def test_the_list_holds_ten_records_and_a_search_with_an_ampersand_stays_well_formed(self):
        self.start_input()
        xdotool("type", "--delay", "60", "A&B")
        _, request_id, params = self.read_request()
        self.assertEqual(params["search"], "A&B")
        self.answer_and_wait_for_the_list(request_id, records(15))
        # Down stops at the tenth row: its record has no secondary text, so its display text is taken.
        for _ in range(12):
            xdotool("key", "--clearmodifiers", "Down")
        xdotool("key", "--clearmodifiers", "Return")
        self.assertEqual(self.accept()["kunde"], "Kunde 10")

    def untitled_windows(self):
        return {window for window in self.nyx.find_windows(".*") if self.nyx.window_title(window) == UNTITLED}

    def test_a_key_typed_over_the_list_and_return_at_once_keep_what_was_typed(self):
        self.start_input()
        before = self.untitled_windows()
        xdotool("type", "--delay", "60", "Mei")
        _, request_id, params = self.read_request()
        self.assertEqual(params["search"], "Mei")
        self.answer(request_id, [{"id": "K1", "display": "Meier GmbH"}, {"id": "K2", "display": "Meister AG"}])
        self.assertTrue(wait_until(lambda: self.untitled_windows() - before, WINDOW_TIMEOUT), "no proposals shown")
        # One more letter and Return right after it, long before the next request could leave.
        xdotool("key", "--clearmodifiers", "x", "Return")
        self.assertTrue(wait_until(lambda: not (self.untitled_windows() - before), WINDOW_TIMEOUT),
                        "the list of Mei stays up")
        xdotool("key", "--clearmodifiers", "F12")
        while True:
            root = ElementTree.fromstring(self.fgl.read_line(timeout=10))
            if root.tag != "BACKGROUNDREQUEST":
                break
            # A request may leave for the new text, never again for the old one.
            self.assertEqual(json.loads(root.get("PARAMS"))["search"], "Meix")
        self.assertEqual((root.tag, root.get("ID")), ("TRIGGERED", "ACCEPT"))
        values = {sv.get("FN"): (sv.text or "") for sv in root.iter("SV")}
        self.assertEqual(values["kunde"], "Meix")


if __name__ == "__main__":
    unittest.main()

"""Table layouts on the real NYX5: the user clicks, drags and right-clicks the header of an article list
(s_art: artnr, bez, preis) in a DISPLAY ARRAY. A header click asks the program to sort (ON KEY F29) and
the program reads the choice back with get_last_sort; widths, the column order and hidden columns are kept
in settings.ini and come back after a restart, unless the form's columns changed. A row goes to the
clipboard from the table's menu, and a spreadsheet grid pasted into an INPUT ARRAY is typed through the
program's field logic (xclip plays the other program on the clipboard)."""

import hashlib
import os
import re
import subprocess
import time
import xml.etree.ElementTree as ElementTree

from fakefgl import element, program_startup
from nyxprocess import read_text, wait_for_texts, wait_until
from programcase import REPLY_TIMEOUT, WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, \
    mouse_drag, read_screen_fixture, xdotool
from screenshots import screenshot, selected

PROGRAM_ID = 1
PROGRAM_PID = 4600
SORT_EVENT_ID = "31"
GROUP = "f_art"
ARTICLES = [["A1", "Schraube", "0.10"], ["A2", "Mutter", "0.05"], ["A3", "Scheibe", "0.02"]]
FOURTH_COLUMN = ('<TableColumn name="s_art.menge" colName="menge" sqlType="INTEGER" fieldId="6">'
                 '<Edit width="6"/></TableColumn></Table>')


def article_form(fourth_column=False):
    text = read_screen_fixture("article_form.xml")
    return text.replace("</Table>", FOURTH_COLUMN) if fourth_column else text


def frontcall(name, *parameters):
    return element("FRONTCALL", {"MODULE": "INTERNAL", "NAME": name, "EXPECT": 1},
                   element("PARAMS", None, *[element("P", None, text=str(p)) for p in parameters]))


def ini_group(path, group):
    """The keys of one group of a Qt ini file ("a\\b" keys as "a/b"), values as written."""
    values = {}
    current = None
    for line in read_text(path).splitlines():
        section = re.match(r"^\[(.*)\]$", line)
        if section:
            current = section.group(1)
        elif current == group and "=" in line:
            key, value = line.split("=", 1)
            values[key.replace("\\", "/")] = value
    return values


def header_geometry(window, path):
    """(y of the header, [(left, right) of each visible column in visual order]) in window coordinates,
    read from the selected first row: the grid lines cut it into the columns."""
    width, height, pixels = screenshot(window, path)

    def pixel(x, y):
        at = 3 * (width * y + x)
        return tuple(pixels[at:at + 3])

    rows = [y for y in range(height) if sum(1 for x in range(0, width, 2) if selected(pixel(x, y))) > 40]
    assert rows, "no selected row in the screenshot %s" % path
    top = rows[0]
    bottom = top
    while bottom + 1 in rows:
        bottom += 1
    # A line above the text: only the grid lines interrupt the selection there.
    middle = top + 1
    columns = []
    start = None
    for x in range(width):
        if selected(pixel(x, middle)):
            if start is None:
                start = x
        elif start is not None:
            columns.append((start, x - 1))
            start = None
    if start is not None:
        columns.append((start, width - 1))
    return top - 8, columns, top, bottom - top + 1


class ArticleListCase(ProgramTestCase):
    """The program p_art with its article list, and the user's mouse on the table."""

    def open_articles(self, sort_key=True, fourth_column=False, statement="DISPLAYARRAY", events=None,
                      arr_count=3):
        if events is None:
            events = [element("ONKEY_EVENT", {"ID": SORT_EVENT_ID, "KEY": 3028})] if sort_key else []
        rows = ARTICLES[:arr_count]
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_art.42r", envelope_id=PROGRAM_ID),
                  open_window_with_form("w_art", GROUP, article_form(fourth_column), 2),
                  element("DISPLAYTO", {"ATTRIBUTE": "0"},
                          element("FIELDLIST", None, *[element("FIELD", {"NAME": name})
                                                       for name in ("h_artnr", "h_bez", "h_preis")]),
                          element("VS", None, *[element("V", None, text=text)
                                                for text in ("Art.-Nr.", "Bez", "Preis")])),
                  element(statement, {"CONTEXT": 0, "ARRCOUNT": arr_count, "MAXARRSIZE": 10, "ARRVARIABLES": 3},
                          element("EVENTS", None, *events),
                          element("FIELDLIST", None, element("FIELD", {"NAME": "s_art.*"})),
                          element("ROWS", None, *[
                              element("ROW", {"SUBSCRIPT": n},
                                      element("VS", None, *[element("V", None, text=v) for v in row]))
                              for n, row in enumerate(rows, 1)])),
                  element("WAITFOREVENT"))
        self.window = self.nyx.wait_for_window("^w_art$", timeout=WINDOW_TIMEOUT)
        xdotool("windowactivate", "--sync", self.window)
        time.sleep(0.5)
        if statement == "DISPLAYARRAY":
            shot = os.path.join(self.nyx.root.path, "header-%d.png" % time.monotonic_ns())
            self.header_y, self.columns, self.first_row_y, self.row_height = header_geometry(self.window, shot)
            self.assertGreaterEqual(len(self.columns), 3, self.columns)

    def settings(self):
        return ini_group(os.path.join(self.nyx.root.settings_dir, "settings.ini"), GROUP)

    def settings_log(self):
        return read_text(os.path.join(self.nyx.root.data_dir, "settings.log"))

    def click_header(self, visual, button=1):
        left, right = self.columns[visual]
        xdotool("mousemove", "--window", self.window, str((left + right) // 2), str(self.header_y))
        xdotool("click", str(button))

    def last_sort(self):
        self.send(PROGRAM_ID, PROGRAM_PID, frontcall("ui.nyx.get_last_sort", GROUP))
        root = ElementTree.fromstring(self.fgl.read_line(timeout=REPLY_TIMEOUT))
        self.assertEqual(root.get("ID"), "-123")
        return [sv.text or "" for sv in root.iter("SV")]

    def open_menu(self, x, y):
        """Right-clicks there; the menu window and the middle y of each of its text lines."""
        before = set(self.nyx.find_windows(".*"))
        xdotool("mousemove", "--window", self.window, str(x), str(y))
        xdotool("click", "3")
        menu = wait_until(lambda: sorted(set(self.nyx.find_windows(".*")) - before), 5)
        self.assertTrue(menu, "the header menu did not open")
        width, height, pixels = screenshot(menu[0], os.path.join(self.nyx.root.path, "menu.png"))
        dark = [any(sum(pixels[3 * (width * y + x):3 * (width * y + x) + 3]) < 300 for x in range(width))
                for y in range(height)]
        lines = []
        for y in range(1, height):
            if dark[y] and not dark[y - 1]:
                lines.append([y, y])
            elif dark[y] and lines:
                lines[-1][1] = y
        return menu[0], [(top + bottom) // 2 for top, bottom in lines]

    def open_header_menu(self, visual):
        left, right = self.columns[visual]
        return self.open_menu((left + right) // 2, self.header_y)


class TableLayoutTest(ArticleListCase):
    def test_header_click_asks_the_program_to_sort(self):
        self.open_articles()
        before = int(time.time() * 1000)
        self.click_header(1)
        root, _ = self.read_triggered()
        self.assertEqual((root.get("ID"), root.get("ENVELOPEID")), (SORT_EVENT_ID, str(PROGRAM_ID)))
        stored = self.settings()
        self.assertEqual((stored.get("sortIndicator"), stored.get("sortLogicalIndex")), ("ASC", "1"))
        self.assertGreaterEqual(int(stored.get("sortUpdatedAt", "0")), before)
        wait_for_texts(self.settings_log, "TABLE sort-save group=f_art table=s_art logical=1 order=ASC")
        self.assertEqual(self.last_sort(), ["2 ASC"])

        self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT"))
        time.sleep(0.3)
        self.click_header(1)
        root, _ = self.read_triggered()
        self.assertEqual(root.get("ID"), SORT_EVENT_ID)
        self.assertEqual(self.last_sort(), ["2 DESC"])

    def test_header_click_without_sort_key_sends_nothing(self):
        self.open_articles(sort_key=False)
        self.click_header(1)
        self.fgl.expect_no_reply(wait=1.0)
        self.nyx.wait_for_log("saveSortOrder: no ON KEY F29 in this dialog -> ignoring header sort")
        self.assertNotIn("sortIndicator", self.settings())

    def test_layout_comes_back_after_a_restart_unless_the_columns_changed(self):
        self.open_articles()
        # A border drag: one width saved at the release.
        left, right = self.columns[1]
        bez_width = right - left
        xdotool("mousemove", "--window", self.window, str(right + 1), str(self.header_y))
        xdotool("mousedown", "1")
        for step in range(1, 5):
            xdotool("mousemove", "--window", self.window, str(right + 1 + 10 * step), str(self.header_y))
            time.sleep(0.05)
        xdotool("mouseup", "1")
        self.assertTrue(wait_until(lambda: "s_art/h_bez/columnWidth" in self.settings(), 5))
        time.sleep(0.6)
        self.assertEqual(self.settings_log().count("TABLE width-save group=f_art table=s_art column=h_bez"), 1)

        # Preis moved in front of Art.-Nr.
        shot = os.path.join(self.nyx.root.path, "header-moved.png")
        self.header_y, self.columns, _, _ = header_geometry(self.window, shot)
        left, right = self.columns[2]
        xdotool("mousemove", "--window", self.window, str((left + right) // 2), str(self.header_y))
        xdotool("mousedown", "1")
        target = self.columns[0][0] + 3
        for x in range((left + right) // 2, target - 1, -15):
            xdotool("mousemove", "--window", self.window, str(x), str(self.header_y))
            time.sleep(0.03)
        xdotool("mousemove", "--window", self.window, str(target), str(self.header_y))
        xdotool("mouseup", "1")
        self.assertTrue(wait_until(lambda: "s_art/state" in self.settings(), 5))
        stored = self.settings()
        self.assertEqual(stored.get("s_art/columnCount"), "3")
        self.assertEqual(stored.get("s_art/schemaSignature"),
                         hashlib.md5(b"s_art|3|artnr|bez|preis").hexdigest())

        # After a restart the first header is Preis: clicking it asks for logical column 2.
        self.restart()
        self.open_articles()
        # Bez, now the third column, keeps its wider width (the view may cut it at its right edge).
        self.assertGreater(self.columns[2][1] - self.columns[2][0], bez_width + 10)
        self.click_header(0)
        root, _ = self.read_triggered()
        self.assertEqual(root.get("ID"), SORT_EVENT_ID)
        self.assertEqual(self.settings().get("sortLogicalIndex"), "2")

        # A form with a fourth column takes none of the old state, but the stored widths.
        self.restart()
        self.open_articles(fourth_column=True)
        ignored = "TABLE state-ignored group=f_art table=s_art savedColumns=3 actualColumns=4"
        self.assertEqual(wait_for_texts(self.settings_log, ignored).count(ignored), 1)
        self.assertGreater(self.columns[1][1] - self.columns[1][0], bez_width + 10)

    def test_header_menu_hides_a_column_and_resets(self):
        self.open_articles()
        menu, lines = self.open_header_menu(1)
        # Art.-Nr., Bez, Preis, Reset column widths, Reset table layout.
        self.assertEqual(len(lines), 5, lines)
        xdotool("mousemove", "--window", menu, "40", str(lines[1]))
        xdotool("click", "1")
        self.assertTrue(wait_until(lambda: self.settings().get("s_art/h_bez/hideColumn") == "1", 5))
        self.assertEqual(self.settings().get("h_bez/hideColumn"), "1")
        wait_for_texts(self.settings_log, "TABLE menu-restore group=f_art table=s_art column=h_bez hidden=0",
                       "TABLE visibility-save group=f_art table=s_art column=h_bez hidden=1",
                       "TABLE state-save group=f_art table=s_art bytes=")
        # The menu stays open for more choices; a click beside it closes it.
        xdotool("mousemove", "--window", self.window, "20", str(self.header_y + 250))
        xdotool("click", "1")
        self.assertTrue(wait_until(lambda: menu not in self.nyx.find_windows(".*"), 5), "the menu stayed open")

        # "Reset table layout", the last entry: Bez is back and both keys say "no choice".
        menu, lines = self.open_header_menu(0)
        xdotool("mousemove", "--window", menu, "40", str(lines[-1]))
        xdotool("click", "1")
        self.assertTrue(wait_until(lambda: "TABLE layout-reset group=f_art table=s_art" in self.settings_log(), 5))
        wait_for_texts(self.settings_log, "TABLE width-reset group=f_art table=s_art stored=")
        self.assertEqual(self.settings().get("s_art/h_bez/hideColumn"), "-1")
        self.assertEqual(self.settings().get("h_bez/hideColumn"), "-1")


class TableClipboardTest(ArticleListCase):
    """Rows to the clipboard from the table's menu, and a spreadsheet's grid pasted into an INPUT ARRAY."""

    def set_clipboard(self, text):
        """xclip owns the clipboard with the text until the test ends."""
        owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        owner.stdin.write(text.encode("utf-8"))
        owner.stdin.close()
        self.addCleanup(lambda: (owner.kill(), owner.wait()))
        time.sleep(0.3)

    def clipboard(self):
        return subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, check=True,
                              timeout=5).stdout.decode("utf-8")

    def test_copy_row_from_the_table_menu(self):
        self.open_articles(sort_key=False)
        left, right = self.columns[1]
        menu, lines = self.open_menu((left + right) // 2, self.first_row_y + self.row_height + self.row_height // 2)
        # Copy table, Copy row, Copy cell, Copy column, the three hard copies.
        self.assertGreaterEqual(len(lines), 7, lines)
        xdotool("mousemove", "--window", menu, "30", str(lines[1]))
        xdotool("click", "1")
        self.assertTrue(wait_until(lambda: self.clipboard() == "A2\tMutter\t0.05", 5), repr(self.clipboard()))

    def test_pasted_grid_runs_through_the_programs_field_logic(self):
        self.open_articles(statement="INPUTARRAY", arr_count=1, events=[
            element("AFTER_FIELD_EVENT", {"ID": 41, "FIELD": "artnr"}),
            element("AFTER_FIELD_EVENT", {"ID": 42, "FIELD": "bez"})])
        self.set_clipboard("Art.-Nr.\tBez\nA7\tSchraube\nA8\tMutter\n")
        xdotool("key", "--clearmodifiers", "ctrl+v")
        # Every cell left is reported; the paste goes on when the program waits again.
        seen = []
        for _ in range(3):
            root, values = self.read_triggered()
            seen.append(root.get("ID"))
            self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT"))
        self.assertEqual(seen, ["41", "42", "41"])
        time.sleep(0.5)
        xdotool("key", "--clearmodifiers", "F12")
        root, _ = self.read_triggered()
        if root.get("ID") == "42":
            self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT"))
            root, _ = self.read_triggered()
        self.assertEqual(root.get("ID"), "ACCEPT")
        rows = {row.get("SUBSCRIPT"): [sv.text or "" for sv in row.iter("SV")] for row in root.iter("ROW")}
        self.assertEqual(rows.get("1", [])[:2], ["A7", "Schraube"], rows)
        self.assertEqual(rows.get("2", [])[:2], ["A8", "Mutter"], rows)

    def drag(self, *points):
        mouse_drag(self.window, *points)

    def test_cell_dropped_on_another_cell_raises_dragdrop(self):
        self.open_articles(events=[element("ON_ACTION_EVENT", {"ID": 51, "ACTION": "dragdrop"})])
        row = lambda n: self.first_row_y + n * self.row_height + self.row_height // 2
        middle = lambda visual: (self.columns[visual][0] + self.columns[visual][1]) // 2
        # A cell dragged away and dropped back on itself raises nothing.
        self.drag((middle(0), row(0)), (middle(1), row(1)), (middle(0) + 3, row(0) + 1))
        self.fgl.expect_no_reply(wait=1.0)
        # Schraube's number dropped on Scheibe's price.
        self.drag((middle(0), row(0)), (middle(2), row(2)))
        root, _ = self.read_triggered()
        self.assertEqual((root.get("ID"), root.get("ENVELOPEID")), ("51", str(PROGRAM_ID)))

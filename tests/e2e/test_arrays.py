"""Screen arrays on the real NYX5: a program shows its customers in a DISPLAY ARRAY and edits them in an
INPUT ARRAY; the user moves through the rows with the keyboard and types into cells. The program also
fills a combo box at run time and asks about it, and asks for a table's last sort order. Replies are
compared as parsed XML; a screenshot shows the rows and their colours."""

import os
import time
import xml.etree.ElementTree as ElementTree

from fakefgl import element, program_startup
from nyxprocess import wait_until
from programcase import REPLY_TIMEOUT, WINDOW_TIMEOUT, ProgramTestCase, open_window_with_form, \
    read_screen_fixture, xdotool
from screenshots import row_bands, screenshot, selected

PROGRAM_ID = 1
PROGRAM_PID = 4500
# Field ids of the form: the table's columns 0 to 2, the combo box 3, the line edit 4.
COMBO_ID = 3
EDIT_ID = 4

CUSTOMERS = [["1", "Meier", "Bern"], ["2", "Huber", "Basel"], ["3", "Keller", "Chur"]]


def rows(values, colours=None, full=None):
    colours = colours or {}
    attributes = {} if full is None else {"FULL": full}
    return element("ROWS", attributes, *[
        element("ROW", dict({"SUBSCRIPT": n}, **({"BGCOLOR": colours[n]} if n in colours else {})),
                element("VS", None, *[element("V", None, text=v) for v in row]))
        for n, row in enumerate(values, 1)])


def frontcall(name, *parameters):
    return element("FRONTCALL", {"MODULE": "INTERNAL", "NAME": name, "EXPECT": 1},
                   element("PARAMS", None, *[element("P", None, text=str(p)) for p in parameters]))


def yellowish(pixel):
    red, green, blue = pixel
    return red - blue >= 20 and green - blue >= 15


class ArrayTest(ProgramTestCase):
    def open_array_window(self, *commands):
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_arr.42r", envelope_id=PROGRAM_ID),
                  open_window_with_form("w_arr", "f_arr", read_screen_fixture("array_form.xml"), 2),
                  *commands, element("WAITFOREVENT"))
        self.window = self.nyx.wait_for_window("^w_arr$", timeout=WINDOW_TIMEOUT)
        xdotool("windowactivate", "--sync", self.window)
        time.sleep(0.5)

    def wait_for_event(self):
        self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT"))
        time.sleep(0.3)

    def assert_array_reply(self, root, event_id, arr_count, line):
        self.assertEqual(root.get("ID"), event_id)
        self.assertEqual(root.get("ENVELOPEID"), str(PROGRAM_ID))
        self.assertEqual((root.get("ARRCOUNT"), root.get("ARRLINE"), root.get("SCRLINE")),
                         (str(arr_count), str(line), str(line)))

    def sync_rows(self, root):
        return {row.get("SUBSCRIPT"): [sv.text or "" for sv in row.iter("SV")] for row in root.iter("ROW")}

    def test_display_array_rows_events_and_colours(self):
        self.open_array_window(
            element("DISPLAYARRAY", {"CONTEXT": 0, "ARRCOUNT": 3, "MAXARRSIZE": 3, "ARRVARIABLES": 3},
                    element("EVENTS", None, element("BEFORE_ROW_EVENT", {"ID": 21})),
                    element("FIELDLIST", None, element("FIELD", {"NAME": "s_cust.*"})),
                    rows(CUSTOMERS, colours={3: "yellow"})))

        # Three rows: the first selected, the third yellow, two row heights further down.
        shot = os.path.join(os.environ.get("NYX_SCREENSHOT_DIR", self.nyx.root.path), "test_arrays_display.png")
        print("screenshot:", shot)

        def bands():
            width, height, pixels = screenshot(self.window, shot)
            selection = row_bands(width, height, pixels, selected)
            # Below the selected first row (the window's header above it has its own colours).
            yellow = [band for band in row_bands(width, height, pixels, yellowish)
                      if selection and band[0] > selection[0][1]]
            return selection, yellow

        # The rows are painted once the window has settled; the bands are read from the first screenshot
        # that shows one selected row, then again to see that they stay.
        self.assertTrue(wait_until(lambda: len(bands()[0]) == 1, WINDOW_TIMEOUT), bands())
        selection, yellow = bands()
        self.assertEqual(len(selection), 1, selection)
        self.assertEqual(len(yellow), 1, yellow)
        row_height = selection[0][1] - selection[0][0] + 1
        self.assertGreater(row_height, 10)
        self.assertLessEqual(abs((yellow[0][0] - selection[0][0]) - 2 * row_height), 3, (selection, yellow))
        self.assertLessEqual(abs((yellow[0][1] - yellow[0][0] + 1) - row_height), 3, (selection, yellow))

        xdotool("key", "Down")
        root, _ = self.read_triggered()
        self.assert_array_reply(root, "21", 3, 2)
        self.assertEqual(list(root), [])

        self.wait_for_event()
        xdotool("key", "F12")
        root, _ = self.read_triggered()
        self.assert_array_reply(root, "ACCEPT", 3, 2)

    def test_row_move_answers_one_line_per_element_of_its_batch(self):
        customers = CUSTOMERS + [["4", "Frei", "Thun"]]
        self.open_array_window(
            element("DISPLAYARRAY", {"CONTEXT": 0, "ARRCOUNT": 4, "MAXARRSIZE": 4, "ARRVARIABLES": 3},
                    element("EVENTS", None, element("AFTER_ROW_EVENT", {"ID": 31}),
                            element("BEFORE_ROW_EVENT", {"ID": 32})),
                    element("FIELDLIST", None, element("FIELD", {"NAME": "s_cust.*"})),
                    rows(customers)))

        for row_left in (1, 2):
            # Down runs the AFTER ROW of the row left and the BEFORE ROW of the row entered: two lines of
            # the stream, each one element a program's XML reader takes alone.
            xdotool("key", "Down")
            after_row = self.fgl.read_line_reply(timeout=REPLY_TIMEOUT)
            before_row = self.fgl.read_line_reply(timeout=REPLY_TIMEOUT)
            for root, event_id, count, line in ((after_row, "31", 1, row_left),
                                                (before_row, "32", 2, row_left + 1)):
                self.assertEqual(root.tag, "TRIGGERED")
                self.assert_array_reply(root, event_id, 4, line)
                self.assertEqual((root.get("CNT"), root.get("MAXCNT")), (str(count), "2"))
            self.fgl.expect_no_reply(wait=0.3)

            # The program answers each element: the first from what it holds (CACHED), which sends
            # nothing, then it waits for input again.
            self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT", {"CACHED": 1}))
            self.fgl.expect_no_reply(wait=0.5)
            self.wait_for_event()

        # The cursor went on from the row entered: the accept leaves the third row, and stands on it.
        xdotool("key", "F12")
        root = self.fgl.read_line_reply(timeout=REPLY_TIMEOUT)
        self.assert_array_reply(root, "31", 4, 3)
        self.wait_for_event()
        root = self.fgl.read_line_reply(timeout=REPLY_TIMEOUT)
        self.assert_array_reply(root, "ACCEPT", 4, 3)

    def test_program_places_the_array_cursor(self):
        customers = CUSTOMERS + [["4", "Frei", "Thun"]]
        self.open_array_window(
            element("DISPLAYARRAY", {"CONTEXT": 0, "ARRCOUNT": 4, "MAXARRSIZE": 4, "ARRVARIABLES": 3},
                    element("EVENTS", None, element("BEFORE_ROW_EVENT", {"ID": 21})),
                    element("FIELDLIST", None, element("FIELD", {"NAME": "s_cust.*"})),
                    rows(customers)),
            element("SETARRLINE", {"LINE": 3}))

        # The program moved the cursor before it waited: the row it entered owes its BEFORE ROW.
        root, _ = self.read_triggered()
        self.assert_array_reply(root, "21", 4, 3)

        # The user goes on from there: the third row is the selected one on the screen.
        self.wait_for_event()
        shot = os.path.join(os.environ.get("NYX_SCREENSHOT_DIR", self.nyx.root.path), "test_arrays_arrline.png")
        width, height, pixels = screenshot(self.window, shot)
        selection = row_bands(width, height, pixels, selected)
        self.assertEqual(len(selection), 1, selection)
        xdotool("key", "Down")
        root, _ = self.read_triggered()
        self.assert_array_reply(root, "21", 4, 4)

        self.wait_for_event()
        shot_row4 = screenshot(self.window, shot)
        row4 = row_bands(*shot_row4, selected)
        self.assertEqual(len(row4), 1, row4)
        # The selection moved one row down.
        row_height = selection[0][1] - selection[0][0] + 1
        self.assertLessEqual(abs((row4[0][0] - selection[0][0]) - row_height), 3, (selection, row4))

        # Back to the first row by the program, between two waits.
        self.send(PROGRAM_ID, PROGRAM_PID, element("SETARRLINE", {"LINE": 1}), element("WAITFOREVENT"))
        root, _ = self.read_triggered()
        self.assert_array_reply(root, "21", 4, 1)
        self.wait_for_event()
        xdotool("key", "F12")
        root = self.read_until("ACCEPT")
        self.assert_array_reply(root, "ACCEPT", 4, 1)

    def test_input_array_sends_the_row_left(self):
        self.open_array_window(
            element("INPUTARRAY", {"CONTEXT": 0, "ARRCOUNT": 2, "MAXARRSIZE": 5, "ARRVARIABLES": 3},
                    element("EVENTS", None, element("AFTER_ROW_EVENT", {"ID": 31})),
                    element("FIELDLIST", None, element("FIELD", {"NAME": "s_cust.*"})),
                    rows(CUSTOMERS[:2], full=1)))

        # The cursor starts in the first cell of the first row, the keyboard in its editor.
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "50", "17")
        xdotool("key", "Down")
        root, _ = self.read_triggered()
        self.assert_array_reply(root, "31", 2, 1)
        self.assertEqual(root.get("BUFFERTOUCHED"), "1")
        self.assertEqual(self.sync_rows(root), {"1": ["17", "Meier", "Bern"]})

        self.wait_for_event()
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "50", "9")
        xdotool("key", "F12")
        root = self.read_until("ACCEPT")
        self.assertEqual(self.sync_rows(root), {"1": ["17", "Meier", "Bern"], "2": ["9", "Huber", "Basel"]})

    def test_combo_box_frontcalls(self):
        self.open_array_window()
        self.send(PROGRAM_ID, PROGRAM_PID,
                  frontcall("ui.combobox.additem", COMBO_ID, "CH", "Schweiz & <Liechtenstein>"),
                  frontcall("ui.combobox.additem", COMBO_ID, "DE", "Deutschland"),
                  frontcall("ui.combobox.getitemcount", COMBO_ID),
                  frontcall("ui.combobox.getitemname", COMBO_ID, 2),
                  frontcall("ui.combobox.getitemtext", COMBO_ID, 1),
                  frontcall("ui.combobox.getindexof", COMBO_ID, "Deutschland"),
                  frontcall("ui.combobox.getindexof", COMBO_ID, "deutschland"),
                  frontcall("ui.combobox.getitemcount", EDIT_ID),
                  frontcall("ui.combobox.clear", COMBO_ID),
                  frontcall("ui.combobox.getitemcount", COMBO_ID),
                  frontcall("ui.nyx.get_last_sort", "s_cust"),
                  frontcall("ui.combobox.forname", "s_cust.city"))
        answers = []
        for _ in range(12):
            root = ElementTree.fromstring(self.fgl.read_line(timeout=REPLY_TIMEOUT))
            self.assertEqual((root.tag, root.get("ID"), root.get("ENVELOPEID")), ("TRIGGERED", "-123", None))
            answers.append([sv.text or "" for sv in root.iter("SV")])
        self.assertEqual(answers, [[], [], ["2"], ["DE"], ["Schweiz & <Liechtenstein>"], ["1"], ["-1"], ["-1"], [],
                                   ["0"], ["1 DESC"], ["2"]])
        self.fgl.expect_no_reply(wait=0.5)

    def read_until(self, event_id, attempts=3):
        """The first reply with that ID; the program answers replies of other events (the row and field
        blocks passed on the way) by waiting again, as a 4GL program does."""
        for _ in range(attempts):
            root, _ = self.read_triggered()
            if root.get("ID") == event_id:
                return root
            self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT"))
        self.fail("no reply with ID %s" % event_id)

    def test_input_array_insert_and_delete_rows(self):
        self.open_array_window(
            element("INPUTARRAY", {"CONTEXT": 0, "ARRCOUNT": 2, "MAXARRSIZE": 5, "ARRVARIABLES": 3},
                    element("EVENTS", None, element("BEFORE_INSERT_EVENT", {"ID": 17}),
                            element("AFTER_INSERT_EVENT", {"ID": 18}),
                            element("BEFORE_DELETE_EVENT", {"ID": 19}),
                            element("AFTER_DELETE_EVENT", {"ID": 20})),
                    element("FIELDLIST", None, element("FIELD", {"NAME": "s_cust.*"})),
                    rows(CUSTOMERS[:2], full=1)))
        xdotool("key", "Down")
        time.sleep(0.3)

        # Insert before the second row: the new empty row is row 2, Huber moves to row 3.
        xdotool("key", "F3")
        root, _ = self.read_triggered()
        self.assert_array_reply(root, "17", 3, 2)
        self.assertEqual(self.sync_rows(root), {"2": ["", "", ""], "3": ["2", "Huber", "Basel"]})
        # AFTER INSERT follows with the program's next WAITFOREVENT, nothing before it.
        self.wait_for_event()
        root, _ = self.read_triggered()
        self.assert_array_reply(root, "18", 3, 2)
        self.assertEqual(self.sync_rows(root), {"2": ["", "", ""]})

        # Delete the new row again: BEFORE DELETE still sees it, AFTER DELETE the array as before.
        self.wait_for_event()
        self.fgl.expect_no_reply(wait=0.3)
        xdotool("key", "F4")
        root, _ = self.read_triggered()
        self.assert_array_reply(root, "19", 3, 2)
        self.assertEqual(self.sync_rows(root), {"2": ["", "", ""]})
        self.wait_for_event()
        root, _ = self.read_triggered()
        self.assert_array_reply(root, "20", 2, 1)
        self.assertEqual(self.sync_rows(root), {"1": CUSTOMERS[0], "2": CUSTOMERS[1]})
        self.wait_for_event()
        self.fgl.expect_no_reply(wait=0.3)
        xdotool("key", "F12")
        root = self.read_until("ACCEPT")
        self.assertEqual(root.get("ARRCOUNT"), "2")
        self.assertEqual(self.sync_rows(root), {"1": CUSTOMERS[0], "2": CUSTOMERS[1]})

    def test_insert_into_a_full_input_array_fails(self):
        self.open_array_window(
            element("INPUTARRAY", {"CONTEXT": 0, "ARRCOUNT": 2, "MAXARRSIZE": 2, "ARRVARIABLES": 3},
                    element("FIELDLIST", None, element("FIELD", {"NAME": "s_cust.*"})),
                    rows(CUSTOMERS[:2], full=1)))
        xdotool("key", "F3")
        self.nyx.wait_for_log("Max rows reached. Insert row failed.")
        xdotool("key", "F12")
        root = self.read_until("ACCEPT")
        self.assertEqual(root.get("ARRCOUNT"), "2")
        self.assertEqual(self.sync_rows(root), {"1": CUSTOMERS[0], "2": CUSTOMERS[1]})

    def test_click_while_the_program_is_busy_is_answered_when_it_waits(self):
        customers = CUSTOMERS + [["4", "Frei", "Thun"], ["5", "Roth", "Genf"]]
        self.open_array_window(
            element("DISPLAYARRAY", {"CONTEXT": 0, "ARRCOUNT": 5, "MAXARRSIZE": 5, "ARRVARIABLES": 3},
                    element("EVENTS", None, element("BEFORE_ROW_EVENT", {"ID": 21})),
                    element("FIELDLIST", None, element("FIELD", {"NAME": "s_cust.*"})),
                    rows(customers)))
        shot = os.path.join(os.environ.get("NYX_SCREENSHOT_DIR", self.nyx.root.path), "test_arrays_click.png")
        width, height, pixels = screenshot(self.window, shot)
        selection = row_bands(width, height, pixels, selected)
        self.assertEqual(len(selection), 1, selection)
        top, bottom = selection[0]
        row_height = bottom - top + 1

        xdotool("key", "Down")
        root, _ = self.read_triggered()
        self.assert_array_reply(root, "21", 5, 2)

        # The program is still busy with that row when the user clicks into the fourth one.
        xdotool("mousemove", "--window", self.window, str(width // 2), str(top + 3 * row_height + row_height // 2))
        xdotool("click", "1")
        self.fgl.expect_no_reply(wait=0.5)

        # Once it waits, the click is answered with the row it entered.
        self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT"))
        root, _ = self.read_triggered()
        self.assert_array_reply(root, "21", 5, 4)
        self.wait_for_event()
        self.fgl.expect_no_reply(wait=0.3)
        xdotool("key", "F12")
        root = self.read_until("ACCEPT")
        self.assert_array_reply(root, "ACCEPT", 5, 4)

    def test_held_down_leaves_the_program_on_the_row_reached(self):
        customers = [[str(n), "Kunde %d" % n, "Ort"] for n in range(1, 31)]
        self.open_array_window(
            element("DISPLAYARRAY", {"CONTEXT": 0, "ARRCOUNT": 30, "MAXARRSIZE": 30, "ARRVARIABLES": 3},
                    element("EVENTS", None, element("BEFORE_ROW_EVENT", {"ID": 21}),
                            element("ONKEY_EVENT", {"ID": 30, "KEY": 3004})),
                    element("FIELDLIST", None, element("FIELD", {"NAME": "s_cust.*"})),
                    rows(customers)))

        # The first press moves at once and reports its row; the program answers before the key repeats.
        xdotool("keydown", "Down")
        try:
            root, _ = self.read_triggered()
            self.assert_array_reply(root, "21", 30, 2)
            self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT"))
            time.sleep(1.5)
        finally:
            xdotool("keyup", "Down")

        # The program answers every reply by waiting again. Repeats move the cursor without a reply; a
        # press the window system does not mark as a repeat reports its row as any press does.
        replies = []

        def answer_all(timeout):
            try:
                while True:
                    root, _ = self.read_triggered(timeout=timeout)
                    replies.append(root)
                    self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT"))
            except TimeoutError:
                pass

        answer_all(1.2)
        xdotool("key", "F5")
        answer_all(1.5)

        ids = [reply.get("ID") for reply in replies]
        self.assertEqual(ids.count("30"), 1, ids)
        line = int(replies[ids.index("30")].get("ARRLINE"))
        self.assertGreater(line, 4, "the held key moved only to row %d" % line)
        for reply in replies:
            self.assert_array_reply(reply, reply.get("ID"), 30, int(reply.get("ARRLINE")))
        # The program ends on the row the cursor reached; it never hears of a row behind one it knows.
        rows_told = [int(reply.get("ARRLINE")) for reply in replies if reply.get("ID") == "21"]
        self.assertTrue(rows_told, ids)
        self.assertEqual(rows_told[-1], line, rows_told)
        self.assertEqual(rows_told, sorted(rows_told), rows_told)

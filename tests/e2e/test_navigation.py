"""Local navigation on the real NYX5: the program runs INPUT over ten fields with a BEFORE FIELD and an
AFTER FIELD block on each; the user moves with Tab, Backtab and the arrow keys, and each move answers with
the blocks it passed, in the order they run. Field values are checked as the field types say: an invalid
INTEGER criterion holds ACCEPT back until it is valid, an invalid date is removed with a toast. Replies
are compared as parsed XML."""

import os
import subprocess
import time

import test_arrays as arrays
from fakefgl import element, program_startup
from nyxprocess import wait_until
from programcase import ProgramTestCase, open_window_with_form, xdotool

PROGRAM_ID = 1
PROGRAM_PID = 4320
FIELD_COUNT = 10
# The window manager needs a moment after the activation before the keyboard reaches the field.
SETTLE_SECONDS = 0.3
# How long the program takes to answer a move in the busy-program cases.
BUSY_SECONDS = 0.5
INVALID_DATE_TOAST = "Invalid date format \u2014 field cleared"


def setUpModule():
    subprocess.run(["setxkbmap", "us"], check=True)


def before_id(index):
    return str(100 + index)


def after_id(index):
    return str(200 + index)


def form_with_fields(name, fields):
    """A form layout with one Edit per (column name, SQL type, widget kind), one per line."""
    rows = []
    for index, (column, sql_type, kind) in enumerate(fields):
        rows.append('<FormField name="formonly.%s" colName="%s" sqlTabName="formonly" sqlType="%s" fieldId="%d" '
                    'tabIndex="%d"><%s width="12" posX="0" posY="%d" gridWidth="12"/></FormField>'
                    % (column, column, sql_type, index, index + 1, kind, index))
    return ('<?xml version="1.0" encoding="UTF-8"?><Form name="%s" width="20" height="%d"><Grid width="20" '
            'height="%d">%s</Grid></Form>' % (name, len(fields), len(fields), "".join(rows)))


def ten_fields():
    return [("f%d" % index, "CHAR(10)", "Edit") for index in range(FIELD_COUNT)]


def input_with_blocks(wrap):
    blocks = []
    for index in range(FIELD_COUNT):
        blocks.append(element("BEFORE_FIELD_EVENT", {"ID": before_id(index), "FIELD": "f%d" % index}))
        blocks.append(element("AFTER_FIELD_EVENT", {"ID": after_id(index), "FIELD": "f%d" % index}))
    return element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 1 if wrap else 0},
                   element("EVENTS", None, *blocks),
                   element("FIELDLIST", None, *[element("FIELD", {"NAME": "f%d" % i}) for i in range(FIELD_COUNT)]))


def screen_pixels():
    """The screen as (width, height, RGB bytes), from ImageMagick's import."""
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True,
                          check=True).stdout
    magic, size, maxval, pixels = data.split(b"\n", 3)
    width, height = map(int, size.split())
    return width, height, pixels


def window_rectangle(window):
    result = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                            check=True)
    values = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def unfocused_field_centres(window, expected):
    """Screen points in the empty (white) line edits of the window, top to bottom: found on the pixel
    column inside the window that crosses the most white boxes of a line edit's height."""
    width, height, pixels = screen_pixels()
    left, top, window_width, window_height = window_rectangle(window)
    best = []
    for x in range(max(left, 0), min(left + window_width, width), 4):
        boxes, start = [], None
        for y in range(max(top, 0), min(top + window_height, height)):
            offset = (y * width + x) * 3
            white = min(pixels[offset:offset + 3]) >= 250
            if white and start is None:
                start = y
            elif not white and start is not None:
                if 10 <= y - start <= 40:
                    boxes.append((x, (start + y) // 2))
                start = None
        if len(boxes) == expected:
            return boxes
        if len(boxes) > len(best):
            best = boxes
    raise AssertionError("found %d of %d empty fields" % (len(best), expected))


def forward_ids(first, last):
    """The blocks of a forward walk: AFTER of first, BEFORE and AFTER of each field between, BEFORE of last."""
    ids = [after_id(first)]
    for index in range(first + 1, last):
        ids += [before_id(index), after_id(index)]
    return ids + [before_id(last)]


class NavigationTestCase(ProgramTestCase):
    def start(self, window, form_name, form_text, statement, *before_wait):
        self.window_name = window
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_nav.42r", envelope_id=PROGRAM_ID),
                  open_window_with_form(window, form_name, form_text, 2), statement, *before_wait,
                  element("WAITFOREVENT"))
        self.window = self.nyx.wait_for_window("^%s$" % window)
        xdotool("windowactivate", "--sync", self.window)
        time.sleep(SETTLE_SECONDS)

    def wait_again(self):
        self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT"))

    def expect_first_field_entered(self, index):
        """The field the cursor enters first runs its BEFORE FIELD block, and nothing else runs."""
        elements = self.read_answer()
        self.assertEqual([(element_.get("ID"), element_.get("INFIELD")) for element_ in elements],
                         [(before_id(index), "f%d" % index)])
        self.fgl.expect_no_reply(wait=0.3)
        self.wait_again()

    def read_answer(self):
        """The elements of one answer: one TRIGGERED, or the elements of a batch (CNT of MAXCNT), one per line."""
        elements = self.fgl.read_batch(timeout=10.0)
        for number, element_ in enumerate(elements, 1):
            self.assertEqual(element_.tag, "TRIGGERED")
            if len(elements) > 1:
                self.assertEqual((element_.get("CNT"), element_.get("MAXCNT")), (str(number), str(len(elements))))
        return elements

    def move(self, key, expected_ids, infield):
        """Presses the key; the answer lists the expected ids, names the field entered, and is the only one."""
        xdotool("key", "--clearmodifiers", key)
        elements = self.read_answer()
        self.assertEqual([element_.get("ID") for element_ in elements], expected_ids, key)
        self.assertEqual({element_.get("INFIELD") for element_ in elements}, {infield}, key)
        self.fgl.expect_no_reply(wait=0.3)
        self.wait_again()


class NavigationTest(NavigationTestCase):
    def start_input(self, wrap, *before_wait, first=0):
        self.start("w_nav", "f_nav", form_with_fields("f_nav", ten_fields()), input_with_blocks(wrap),
                   *before_wait)
        self.expect_first_field_entered(first)

    def click_from_third_to_last_field(self, wrap):
        # The program puts the cursor on f2 (only its BEFORE FIELD runs); the user clicks f9.
        self.start_input(wrap, element("NEXTFIELD", {"FIELD": "f2"}), first=2)
        x, y = unfocused_field_centres(self.window, FIELD_COUNT - 1)[-1]
        xdotool("mousemove", str(x), str(y), "click", "1")
        elements = self.read_answer()
        self.assertEqual({element_.get("INFIELD") for element_ in elements}, {"f9"})
        self.fgl.expect_no_reply(wait=0.3)
        return [element_.get("ID") for element_ in elements]

    def test_click_jump_with_wrap_walks_round_the_end(self):
        self.assertEqual(self.click_from_third_to_last_field(wrap=True),
                         [after_id(2), before_id(1), before_id(0), before_id(9)])

    def test_click_jump_without_wrap_walks_every_field_between(self):
        self.assertEqual(self.click_from_third_to_last_field(wrap=False), forward_ids(2, 9))

    def test_moves_without_wrap_list_the_blocks_passed(self):
        self.start_input(wrap=False)
        self.move("Tab", [after_id(0), before_id(1)], "f1")
        self.move("Down", [after_id(1), before_id(2)], "f2")
        self.move("Up", [after_id(2), before_id(1)], "f1")
        self.move("shift+Tab", [after_id(1), before_id(0)], "f0")
        # Back past the first field: round to the last one, walking forward over every field.
        self.move("shift+Tab", forward_ids(0, 9), "f9")

    def test_wrap_goes_round_the_end_of_the_list(self):
        self.start_input(wrap=True)
        self.move("shift+Tab", [after_id(0), before_id(9)], "f9")
        self.move("Tab", [after_id(9), before_id(0)], "f0")
        self.move("Return", [after_id(0), before_id(1)], "f1")

    def test_tab_on_the_last_field_without_wrap_accepts(self):
        self.start_input(wrap=False)
        self.move("shift+Tab", forward_ids(0, 9), "f9")
        xdotool("key", "--clearmodifiers", "Tab")
        self.assertEqual([element_.get("ID") for element_ in self.read_answer()], [after_id(9)])
        self.wait_again()
        self.assertEqual([element_.get("ID") for element_ in self.read_answer()], ["ACCEPT"])


def check_fields():
    return [("f_int", "INTEGER", "Edit"), ("f_date", "DATE", "DateEdit"), ("f_name", "CHAR(10)", "Edit")]


def field_list(names):
    return element("FIELDLIST", None, *[element("FIELD", {"NAME": name}) for name in names])


class ValueCheckTest(NavigationTestCase):
    NAMES = ("f_int", "f_date", "f_name")

    def start_statement(self, statement):
        self.start("w_chk", "f_chk", form_with_fields("f_chk", check_fields()), statement)

    def test_invalid_integer_criterion_holds_accept_back_until_it_is_valid(self):
        self.start_statement(element("CONSTRUCT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WRAP": 0}, field_list(self.NAMES)))
        xdotool("type", "--delay", "50", "abc")
        xdotool("key", "--clearmodifiers", "Tab")
        xdotool("key", "--clearmodifiers", "F12")
        self.fgl.expect_no_reply(wait=0.5)

        # The cursor stayed in the field: the criterion is mended there.
        xdotool("key", "--delay", "50", "BackSpace", "BackSpace", "BackSpace")
        xdotool("type", "--delay", "50", "5")
        xdotool("key", "--clearmodifiers", "Tab")
        xdotool("key", "--clearmodifiers", "F12")
        root, values = self.read_triggered()
        self.assertEqual(root.get("ID"), "ACCEPT")
        self.assertEqual(values, {"f_int": "5", "f_date": "", "f_name": ""})
        self.fgl.expect_no_reply(wait=0.5)

    def test_invalid_date_outside_construct_is_removed_with_a_toast(self):
        after_date = "31"
        self.start_statement(element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                                     element("EVENTS", None,
                                             element("AFTER_FIELD_EVENT", {"ID": after_date, "FIELD": "f_date"})),
                                     field_list(self.NAMES)))
        xdotool("key", "--clearmodifiers", "Tab")
        xdotool("type", "--delay", "50", "99.99.9999")
        xdotool("key", "--clearmodifiers", "Tab")
        root, values = self.read_triggered()
        self.assertEqual((root.get("ID"), root.get("INFIELD")), (after_date, "f_name"))
        self.assertEqual(values, {"f_int": "", "f_date": "", "f_name": ""})
        self.nyx.wait_for_log(INVALID_DATE_TOAST)


def form_with_attributes(name, fields):
    """A form layout with one widget per (column name, SQL type, widget kind, extra widget attributes)."""
    rows = []
    for index, (column, sql_type, kind, attributes) in enumerate(fields):
        rows.append('<FormField name="formonly.%s" colName="%s" sqlTabName="formonly" sqlType="%s" fieldId="%d" '
                    'tabIndex="%d"><%s width="12" posX="0" posY="%d" gridWidth="12" %s/></FormField>'
                    % (column, column, sql_type, index, index + 1, kind, index, attributes))
    return ('<?xml version="1.0" encoding="UTF-8"?><Form name="%s" width="20" height="%d"><Grid width="20" '
            'height="%d">%s</Grid></Form>' % (name, len(fields), len(fields), "".join(rows)))


class FastTypingTest(NavigationTestCase):
    """What a fast typist types reaches the fields as the field attributes say, nothing lost or reordered."""

    def start_input(self, fields):
        names = [field[0] for field in fields]
        self.start("w_typ", "f_typ", form_with_attributes("f_typ", fields),
                   element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                           field_list(names)))

    def test_autonext_moves_on_when_the_field_is_full_and_keeps_every_key(self):
        self.start_input([("f_code", "CHAR(3)", "Edit", 'autoNext="1"'), ("f_name", "CHAR(10)", "Edit", "")])
        xdotool("type", "--delay", "20", "abcxyz")
        self.assertEqual(self.accepted_values(), {"f_code": "abc", "f_name": "xyz"})

    def test_overwrite_mode_replaces_and_upshift_shows_capitals(self):
        self.start_input([("f_text", "CHAR(10)", "Edit", ""), ("f_upper", "CHAR(10)", "Edit", 'shift="up"')])
        xdotool("type", "--delay", "20", "abc")
        # Insert switches to overwrite mode: "x" replaces the first letter instead of going before it.
        xdotool("key", "--delay", "50", "Home", "Insert")
        xdotool("type", "--delay", "20", "x")
        xdotool("key", "--delay", "50", "Insert", "Tab")
        xdotool("type", "--delay", "20", "a1b")
        self.assertEqual(self.accepted_values(), {"f_text": "xbc", "f_upper": "A1B"})


class CalendarKeyTest(NavigationTestCase):
    """F9 opens the calendar of the date field that holds the cursor, one calendar for the key's press and
    release; on another field it opens none."""

    def new_windows(self, before):
        return [window for window in self.nyx.find_windows(".*") if window not in before]

    def test_f9_opens_one_calendar_only_in_a_date_field(self):
        self.start("w_cal", "f_cal", form_with_fields("f_cal", [("f_name", "CHAR(10)", "Edit"),
                                                                  ("f_date", "DATE", "DateEdit")]),
                   element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                           field_list(("f_name", "f_date"))))
        before = self.nyx.find_windows(".*")
        xdotool("key", "--clearmodifiers", "F9")
        time.sleep(1.0)
        self.assertEqual(self.new_windows(before), [], "F9 outside a date field opened a window")

        xdotool("key", "--clearmodifiers", "Tab")
        time.sleep(SETTLE_SECONDS)
        xdotool("key", "--clearmodifiers", "F9")
        self.assertTrue(wait_until(lambda: self.new_windows(before), 10.0), "F9 opened no calendar")
        # The key went up through the field's parents: give any further calendar time to come up.
        time.sleep(1.0)
        self.assertEqual(len(self.new_windows(before)), 1, "F9 opened more than one calendar")
        self.fgl.expect_no_reply(wait=0.3)


class ActivateInputTest(NavigationTestCase):
    """A click on a screen array that a DISPLAY ARRAY shows asks the program to activate input: the
    program hears of its ON ACTION "activateinput" at once, and the statement goes on."""

    def test_click_on_a_display_array_sends_activateinput(self):
        activate = "40"
        self.start("w_arr", "f_arr", arrays.read_screen_fixture("array_form.xml"),
                   element("DISPLAYARRAY", {"CONTEXT": 0, "ARRCOUNT": 3, "MAXARRSIZE": 3, "ARRVARIABLES": 3},
                           element("EVENTS", None, element("BEFORE_ROW_EVENT", {"ID": 21}),
                                   element("ON_ACTION_EVENT", {"ID": activate, "ACTION": "activateinput"})),
                           element("FIELDLIST", None, element("FIELD", {"NAME": "s_cust.*"})),
                           arrays.rows(arrays.CUSTOMERS)))
        shot = os.path.join(self.nyx.root.path, "activateinput.png")
        width, height, pixels = arrays.screenshot(self.window, shot)
        selection = arrays.row_bands(width, height, pixels, arrays.selected)
        self.assertEqual(len(selection), 1, selection)
        # On the row the cursor stands on: the click moves nothing.
        xdotool("mousemove", "--window", self.window, str(width // 2), str(sum(selection[0]) // 2), "click", "1")
        root, _ = self.read_triggered()
        self.assertEqual((root.get("ID"), root.get("ARRLINE")), (activate, "1"))
        self.fgl.expect_no_reply(wait=0.5)

        self.wait_again()
        self.fgl.expect_no_reply(wait=0.5)
        xdotool("key", "--clearmodifiers", "F12")
        root, _ = self.read_triggered()
        self.assertEqual(root.get("ID"), "ACCEPT")



def folder_form():
    """Fields f0 and f1 on the folder page "Kopf", f2 and f3 on the page "Details"."""
    def field(index):
        return ('<FormField name="formonly.f%d" colName="f%d" sqlTabName="formonly" sqlType="CHAR(10)" fieldId="%d" '
                'tabIndex="%d"><Edit width="12" posX="0" posY="%d" gridWidth="12"/></FormField>'
                % (index, index, index, index + 1, index % 2))
    return ('<?xml version="1.0" encoding="UTF-8"?><Form name="f_fold" width="20" height="4"><Folder>'
            '<Page text="Kopf"><Grid width="20" height="2">%s%s</Grid></Page>'
            '<Page text="Details"><Grid width="20" height="2">%s%s</Grid></Page></Folder></Form>'
            % (field(0), field(1), field(2), field(3)))


class FolderNavigationTest(NavigationTestCase):
    """Tab and Backtab cross folder pages: the page of the field entered comes up and takes the typing."""

    def start_folder_input(self):
        blocks = []
        for index in range(4):
            blocks.append(element("BEFORE_FIELD_EVENT", {"ID": before_id(index), "FIELD": "f%d" % index}))
            blocks.append(element("AFTER_FIELD_EVENT", {"ID": after_id(index), "FIELD": "f%d" % index}))
        self.start("w_fold", "f_fold", folder_form(),
                   element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                           element("EVENTS", None, *blocks), field_list(["f0", "f1", "f2", "f3"])))
        self.expect_first_field_entered(0)

    def test_tab_and_backtab_cross_the_folder_pages(self):
        self.start_folder_input()
        self.move("Tab", [after_id(0), before_id(1)], "f1")
        self.move("Tab", [after_id(1), before_id(2)], "f2")
        xdotool("type", "--delay", "50", "two")
        # Back to the first page, where the typing goes on.
        self.move("shift+Tab", [after_id(2), before_id(1)], "f1")
        xdotool("type", "--delay", "50", "one")
        # Accepting leaves the field first (its AFTER FIELD), then ACCEPT carries the values.
        xdotool("key", "--clearmodifiers", "F12")
        self.assertEqual([element_.get("ID") for element_ in self.read_answer()], [after_id(1)])
        self.wait_again()
        root, values = self.read_triggered()
        self.assertEqual(root.get("ID"), "ACCEPT")
        self.assertEqual(values, {"f0": "", "f1": "one", "f2": "two", "f3": ""})

    def test_letters_typed_while_the_program_answers_a_move_across_pages_all_arrive(self):
        self.start_folder_input()
        self.move("Tab", [after_id(0), before_id(1)], "f1")
        self.move("Tab", [after_id(1), before_id(2)], "f2")
        # Backtab to the first page and type at once, before and after the program waits again: the
        # entered field's value is selected when the cursor arrives, but never what the user typed.
        xdotool("key", "--clearmodifiers", "shift+Tab")
        xdotool("type", "--delay", "20", "on")
        self.assertEqual([element_.get("ID") for element_ in self.read_answer()], [after_id(2), before_id(1)])
        time.sleep(BUSY_SECONDS)
        self.wait_again()
        time.sleep(BUSY_SECONDS)
        xdotool("type", "--delay", "20", "e")
        # Forward to the second page the same way.
        xdotool("key", "--clearmodifiers", "Tab")
        xdotool("type", "--delay", "20", "tw")
        self.assertEqual([element_.get("ID") for element_ in self.read_answer()], [after_id(1), before_id(2)])
        time.sleep(BUSY_SECONDS)
        self.wait_again()
        time.sleep(BUSY_SECONDS)
        xdotool("type", "--delay", "20", "o")
        xdotool("key", "--clearmodifiers", "F12")
        self.assertEqual([element_.get("ID") for element_ in self.read_answer()], [after_id(2)])
        self.wait_again()
        root, values = self.read_triggered()
        self.assertEqual(root.get("ID"), "ACCEPT")
        self.assertEqual(values, {"f0": "", "f1": "one", "f2": "two", "f3": ""})
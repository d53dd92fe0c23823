"""The date picker on the real NYX5: the program runs INPUT over a date field with DBDATE "DMY4."; the user
types a date, opens the calendar with F9 and moves to another day with the keyboard. The popup must open
on the day the field holds (the moves are relative to it), write the day picked in the DBDATE layout, and
leave the field alone when it is closed without a pick. Replies are compared as parsed XML."""

import subprocess
import time

from fakefgl import element, program_startup
from nyxprocess import wait_until
from programcase import ProgramTestCase, open_window_with_form, xdotool

PROGRAM_ID = 1
PROGRAM_PID = 4330
SETTLE_SECONDS = 0.3
POPUP_TIMEOUT = 10.0


def date_form():
    rows = []
    for index, (column, sql_type, kind) in enumerate((("f_date", "DATE", "DateEdit"),
                                                      ("f_name", "CHAR(10)", "Edit"))):
        rows.append('<FormField name="formonly.%s" colName="%s" sqlTabName="formonly" sqlType="%s" fieldId="%d" '
                    'tabIndex="%d"><%s width="12" posX="0" posY="%d" gridWidth="12"/></FormField>'
                    % (column, column, sql_type, index, index + 1, kind, index))
    return ('<?xml version="1.0" encoding="UTF-8"?><Form name="f_date" width="20" height="2"><Grid width="20" '
            'height="2">%s</Grid></Form>' % "".join(rows))


def active_window():
    result = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True, check=False)
    return result.stdout.strip()


class DatePickerTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        statement = element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                            element("FIELDLIST", None, element("FIELD", {"NAME": "f_date"}),
                                    element("FIELD", {"NAME": "f_name"})))
        self.send(PROGRAM_ID, PROGRAM_PID,
                  program_startup("p_date.42r", {"DBDATE": "DMY4."}, envelope_id=PROGRAM_ID),
                  open_window_with_form("w_date", "f_date", date_form(), 2), statement, element("WAITFOREVENT"))
        self.window = self.nyx.wait_for_window("^w_date$")
        xdotool("windowactivate", "--sync", self.window)
        time.sleep(SETTLE_SECONDS)

    def open_picker(self):
        """F9 in the date field; the calendar popup is the active window once it returns."""
        xdotool("key", "--clearmodifiers", "F9")
        popup = wait_until(lambda: (lambda w: w if w and w != self.window else None)(active_window()),
                           POPUP_TIMEOUT)
        self.assertIsNotNone(popup, "the calendar popup did not open")
        time.sleep(SETTLE_SECONDS)
        return popup

    def back_to_form_and_accept(self, popup):
        self.assertTrue(wait_until(lambda: popup not in self.nyx.find_windows(".*"), POPUP_TIMEOUT),
                        "the calendar popup stayed open")
        xdotool("windowactivate", "--sync", self.window)
        time.sleep(SETTLE_SECONDS)
        # Leaving the date field runs its check; F12 accepts.
        xdotool("key", "--clearmodifiers", "Tab")
        return self.accepted_values()

    def test_picker_opens_on_the_fields_day_and_writes_the_pick(self):
        xdotool("type", "--delay", "50", "31.12.2024")
        popup = self.open_picker()
        # From 31 December 2024: nine months back (30 March), the first of the month, four days on.
        xdotool("key", "--delay", "60", *(["Prior"] * 9), "Home", "Right", "Right", "Right", "Right")
        xdotool("key", "--clearmodifiers", "Return")
        values = self.back_to_form_and_accept(popup)
        self.assertEqual(values, {"f_date": "05.03.2024", "f_name": ""})

    def test_picker_closed_without_a_pick_leaves_the_field(self):
        xdotool("type", "--delay", "50", "31.12.2024")
        popup = self.open_picker()
        xdotool("key", "--delay", "60", "Right", "Right")
        xdotool("key", "--clearmodifiers", "Escape")
        values = self.back_to_form_and_accept(popup)
        self.assertEqual(values, {"f_date": "31.12.2024", "f_name": ""})

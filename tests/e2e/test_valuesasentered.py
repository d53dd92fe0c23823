"""What the user types and what the server loaded reach the program unchanged, on the real NYX5: a query
on a window leaves its fields as the form defined them for the INPUT and DISPLAY that follow, an INPUT
ARRAY passed through sends back the server's list and mark values, and text that looks like a character
reference arrives as typed. Replies are compared as parsed XML."""

import subprocess
import time
import unittest
import xml.etree.ElementTree as ElementTree

from fakefgl import element, program_startup
from programcase import ProgramTestCase, open_window_with_form, xdotool

PROGRAM_ID = 1
PROGRAM_PID = 4360
SETTLE_SECONDS = 0.3
# Row and field replies the walk through the array may send before the ACCEPT.
MAX_REPLIES_BEFORE_ACCEPT = 10

QUERY_FORM = """<?xml version="1.0" encoding="UTF-8"?>
<Form name="f_query" width="44" height="3">
  <Grid width="44" height="3">
    <FormField name="formonly.custno" colName="custno" sqlTabName="formonly" sqlType="INTEGER" fieldId="0" tabIndex="1">
      <Edit width="10" posX="0" posY="0" gridWidth="10"/>
    </FormField>
    <FormField name="formonly.custname" colName="custname" sqlTabName="formonly" sqlType="CHAR(30)" fieldId="1" tabIndex="2">
      <Edit width="30" posX="0" posY="1" gridWidth="30"/>
    </FormField>
    <FormField name="formonly.amount" colName="amount" sqlTabName="formonly" sqlType="DECIMAL(10,2)" fieldId="2" tabIndex="3">
      <Edit width="14" posX="0" posY="2" gridWidth="14" format="---,--&amp;.&amp;&amp;"/>
    </FormField>
  </Grid>
</Form>
"""

ARRAY_FORM = """<?xml version="1.0" encoding="UTF-8"?>
<Form name="f_pos" width="40" height="5">
  <Grid width="40" height="5">
    <Table tabName="s_pos" pageSize="3">
      <TableColumn name="s_pos.mark" colName="mark" sqlType="CHAR(1)" fieldId="0">
        <Edit width="2"/>
      </TableColumn>
      <TableColumn name="s_pos.qty" colName="qty" sqlType="INTEGER" fieldId="1" text="Qty">
        <Edit width="6"/>
      </TableColumn>
      <TableColumn name="s_pos.unit" colName="unit" sqlType="CHAR(3)" fieldId="2" text="Unit">
        <ComboBox width="10"><Item name="pc" text="Piece"/><Item name="m" text="Metre"/></ComboBox>
      </TableColumn>
    </Table>
  </Grid>
</Form>
"""


def setUpModule():
    subprocess.run(["setxkbmap", "us"], check=True)


def field_list(fields):
    return element("FIELDLIST", None, *[element("FIELD", {"NAME": name}) for name in fields])


def construct_command(fields):
    return element("CONSTRUCT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WRAP": 0}, field_list(fields))


def input_command(fields, without_defaults=0):
    return element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": without_defaults, "WRAP": 0},
                   field_list(fields))


def display_to(pairs):
    return element("DISPLAYTO", {"ATTRIBUTE": "0"}, field_list([name for name, _ in pairs]),
                   element("VS", None, *[element("V", None, text=value) for _, value in pairs]))


class ValuesTestCase(ProgramTestCase):
    def open(self, form_name, form_text, *commands):
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_values.42r", envelope_id=PROGRAM_ID),
                  open_window_with_form("w_values", form_name, form_text, 2), *commands, element("WAITFOREVENT"))
        self.window = self.nyx.wait_for_window("^w_values$")
        xdotool("windowactivate", "--sync", self.window)
        time.sleep(SETTLE_SECONDS)

    def next_statement(self, *commands):
        self.send(PROGRAM_ID, PROGRAM_PID, *commands, element("WAITFOREVENT"))
        time.sleep(SETTLE_SECONDS)

    def type_text(self, text):
        xdotool("type", "--delay", "50", text)

    def accept(self):
        """F12: the values of the ACCEPT reply."""
        xdotool("key", "--clearmodifiers", "F12")
        root = ElementTree.fromstring(self.fgl.read_line(timeout=10.0))
        self.assertEqual((root.tag, root.get("ID")), ("TRIGGERED", "ACCEPT"))
        return root, {sv.get("FN"): sv.text or "" for sv in root.iter("SV")}


class QueryThenEditTest(ValuesTestCase):
    def test_fields_get_their_type_back_after_a_query(self):
        self.open("f_query", QUERY_FORM, construct_command(("custno", "custname", "amount")))
        self.type_text(">40")
        self.assertEqual(self.accept()[1], {"custno": ">40", "custname": "", "amount": ""})

        # The query is over: the INTEGER field takes digits only, the CHAR(30) field 30 characters.
        self.next_statement(element("FREE", {"TYPE": "CONSTRUCT", "CONTEXT": 0}),
                            input_command(("custno", "custname")))
        self.type_text("4a")
        xdotool("key", "--clearmodifiers", "Tab")
        self.type_text("abcdefghij" * 4)
        self.assertEqual(self.accept()[1], {"custno": "4", "custname": "abcdefghij" * 3})

        # A DECIMAL with a FORMAT shows its value formatted again.
        self.next_statement(element("FREE", {"TYPE": "INPUT", "CONTEXT": 0}), display_to([("amount", "1234.5")]),
                            input_command(("amount",), without_defaults=1))
        self.assertEqual(self.accept()[1], {"amount": "1234.50"})

        # A second query checks a numeric criterion against the column's type again: "abc" is refused
        # (no ACCEPT), a comparison goes through.
        self.next_statement(element("FREE", {"TYPE": "INPUT", "CONTEXT": 0}), construct_command(("custno",)))
        xdotool("key", "--clearmodifiers", "ctrl+a")
        self.type_text("abc")
        xdotool("key", "--clearmodifiers", "F12")
        self.fgl.expect_no_reply(wait=1.5)
        xdotool("key", "--clearmodifiers", "ctrl+a")
        self.type_text(">40")
        self.assertEqual(self.accept()[1], {"custno": ">40"})

    def test_the_next_statement_without_free_ends_the_query_as_well(self):
        self.open("f_query", QUERY_FORM, construct_command(("custno", "custname")))
        self.type_text(">40")
        self.assertEqual(self.accept()[1], {"custno": ">40", "custname": ""})
        self.next_statement(input_command(("custno", "custname")))
        xdotool("key", "--clearmodifiers", "ctrl+a")
        self.type_text("7b")
        self.assertEqual(self.accept()[1], {"custno": "7", "custname": ""})


class TypedTextTest(ValuesTestCase):
    def test_a_typed_character_reference_arrives_as_typed(self):
        self.open("f_query", QUERY_FORM, input_command(("custname",)))
        self.type_text("a&#x0A;b")
        root, values = self.accept()
        self.assertEqual(values, {"custname": "a&#x0A;b"})


class InputArrayPassThroughTest(ValuesTestCase):
    def test_cells_passed_with_tab_keep_the_servers_values(self):
        self.open("f_pos", ARRAY_FORM,
                  element("INPUTARRAY", {"CONTEXT": 0, "ARRCOUNT": 2, "MAXARRSIZE": 5, "ARRVARIABLES": 3},
                          field_list(("s_pos.*",)),
                          element("ROWS", {"FULL": 1},
                                  element("ROW", {"SUBSCRIPT": 1},
                                          element("VS", None, *[element("V", None, text=v) for v in ("x", "3", "m")])),
                                  element("ROW", {"SUBSCRIPT": 2},
                                          element("VS", None, *[element("V", None, text=v) for v in ("", "5", "pc")])))))
        # Through every cell of the first row into the second, changing nothing.
        for _ in range(4):
            xdotool("key", "--clearmodifiers", "Tab")
            time.sleep(0.2)
        # One F12; the row or field replies on the way are answered by waiting again, and the ACCEPT
        # comes behind them.
        xdotool("key", "--clearmodifiers", "F12")
        replies = []
        for _ in range(MAX_REPLIES_BEFORE_ACCEPT):
            root = ElementTree.fromstring(self.fgl.read_line(timeout=10.0))
            replies.append(root.get("ID"))
            if root.get("ID") == "ACCEPT":
                break
            self.send(PROGRAM_ID, PROGRAM_PID, element("WAITFOREVENT"))
        self.assertEqual(replies[-1], "ACCEPT", replies)
        rows = {row.get("SUBSCRIPT"): [sv.text or "" for sv in row.iter("SV")] for row in root.iter("ROW")}
        self.assertEqual(rows, {"1": ["x", "3", "m"], "2": ["", "5", "pc"]})


if __name__ == "__main__":
    unittest.main()

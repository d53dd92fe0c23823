"""Drag and drop that reaches the program in the real NYX5: the program runs an INPUT on two fields beside
its article list (s_art, disabled while the fields have the input) and registered ON ACTION dragdrop and
drag. The user drags with the mouse (xdotool): a cell of the disabled list dropped on a field types its
text there and raises "drag"; a cell dropped on another cell of the list goes through the form to the
disabled table, which raises "dragdrop" and keeps the two cells for the program."""

import os
import time
import xml.etree.ElementTree as ElementTree

from fakefgl import element, program_startup
from programcase import REPLY_TIMEOUT, WINDOW_TIMEOUT, ProgramTestCase, mouse_drag, open_window_with_form, \
    xdotool
from screenshots import screenshot, selected
from test_tables import header_geometry

PROGRAM_ID = 1
PROGRAM_PID = 4700
ARTICLES = [["A1", "Schraube", "0.10"], ["A2", "Mutter", "0.05"], ["A3", "Scheibe", "0.02"]]
DRAG_EVENT, DROP_EVENT = "61", "62"

FORM = """<?xml version="1.0" encoding="UTF-8"?>
<Form name="f_drag" width="60" height="10">
  <Grid width="60" height="2">
    <FormField name="formonly.ziel" colName="ziel" sqlTabName="formonly" sqlType="CHAR(20)" fieldId="0" tabIndex="1">
      <Edit width="20" posX="0" posY="0" gridWidth="20"/>
    </FormField>
    <FormField name="formonly.notiz" colName="notiz" sqlTabName="formonly" sqlType="CHAR(20)" fieldId="1" tabIndex="2">
      <Edit width="20" posX="30" posY="0" gridWidth="20"/>
    </FormField>
  </Grid>
  <Grid width="60" height="6">
    <Table tabName="s_art" pageSize="5">
      <TableColumn name="s_art.artnr" colName="artnr" sqlTabName="art" sqlType="CHAR(10)" fieldId="2">
        <Edit width="10"/>
      </TableColumn>
      <TableColumn name="s_art.bez" colName="bez" sqlTabName="art" sqlType="CHAR(20)" fieldId="3">
        <Edit width="20"/>
      </TableColumn>
      <TableColumn name="s_art.preis" colName="preis" sqlTabName="art" sqlType="DECIMAL(8,2)" fieldId="4">
        <Edit width="8"/>
      </TableColumn>
    </Table>
  </Grid>
  <RecordView tabName="s_art">
    <Link colName="artnr" fieldIdRef="2"/>
    <Link colName="bez" fieldIdRef="3"/>
    <Link colName="preis" fieldIdRef="4"/>
  </RecordView>
</Form>
"""


def display_array():
    return element("DISPLAYARRAY", {"CONTEXT": 0, "ARRCOUNT": len(ARTICLES), "MAXARRSIZE": 10, "ARRVARIABLES": 3},
                   element("EVENTS", None),
                   element("FIELDLIST", None, element("FIELD", {"NAME": "s_art.*"})),
                   element("ROWS", None, *[
                       element("ROW", {"SUBSCRIPT": n}, element("VS", None, *[element("V", None, text=v) for v in row]))
                       for n, row in enumerate(ARTICLES, 1)]))


def field_input():
    return element("INPUT", {"CONTEXT": 1, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                   element("EVENTS", None,
                           element("ON_ACTION_EVENT", {"ID": DRAG_EVENT, "ACTION": "drag"}),
                           element("ON_ACTION_EVENT", {"ID": DROP_EVENT, "ACTION": "dragdrop"})),
                   element("FIELDLIST", None, element("FIELD", {"NAME": "ziel"}), element("FIELD", {"NAME": "notiz"})))


def frontcall(name, *parameters):
    return element("FRONTCALL", {"MODULE": "INTERNAL", "NAME": name, "EXPECT": 1},
                   element("PARAMS", None, *[element("P", None, text=str(p)) for p in parameters]))


class DragEventTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_drag.42r", envelope_id=PROGRAM_ID),
                  open_window_with_form("w_drag", "f_drag", FORM, 2), display_array(), element("WAITFOREVENT"))
        self.window = self.nyx.wait_for_window("^w_drag$", timeout=WINDOW_TIMEOUT)
        xdotool("windowactivate", "--sync", self.window)
        time.sleep(0.5)
        # The list's geometry while its DISPLAY ARRAY shows the selected first row.
        shot = os.path.join(self.nyx.root.path, "list.png")
        self.header_y, self.columns, self.first_row_y, self.row_height = header_geometry(self.window, shot)
        # The user accepts the list; the program goes on with the INPUT, the list keeps its rows.
        xdotool("key", "--clearmodifiers", "F12")
        root, _ = self.read_triggered()
        self.assertEqual(root.get("ID"), "ACCEPT")
        self.send(PROGRAM_ID, PROGRAM_PID, element("FREE", {"TYPE": "DISPLAYARRAY", "CONTEXT": 0}), field_input(),
                  element("WAITFOREVENT"))
        time.sleep(1.0)

    def cell(self, row, column):
        left, right = self.columns[column]
        return (left + right) // 2, self.first_row_y + row * self.row_height + self.row_height // 2

    def current_field(self):
        """The middle of the entry field that holds the cursor (highlighted) above the list."""
        width, height, pixels = screenshot(self.window, os.path.join(self.nyx.root.path, "fields.png"))
        marked = [(x, y) for y in range(self.header_y - 8) for x in range(width)
                  if selected(tuple(pixels[3 * (width * y + x):3 * (width * y + x) + 3]))]
        self.assertTrue(marked, "no highlighted field above the list")
        xs = [x for x, _ in marked]
        ys = [y for _, y in marked]
        return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2

    def drag(self, start, end):
        mouse_drag(self.window, start, end, steps=10, pause=0.3)

    def test_cell_dropped_on_a_field_raises_drag(self):
        self.drag(self.cell(1, 1), self.current_field())
        root = ElementTree.fromstring(self.fgl.read_line(timeout=REPLY_TIMEOUT))
        self.assertEqual((root.tag, root.get("ID")), ("TRIGGERED", DRAG_EVENT))
        values = {sv.get("FN"): sv.text or "" for sv in root.iter("SV")}
        self.assertEqual(values.get("ziel"), "Mutter", ElementTree.tostring(root))

    def test_cell_dropped_on_the_disabled_list_raises_dragdrop(self):
        self.drag(self.cell(0, 0), self.cell(2, 2))
        root = ElementTree.fromstring(self.fgl.read_line(timeout=REPLY_TIMEOUT))
        self.assertEqual((root.tag, root.get("ID")), ("TRIGGERED", DROP_EVENT))
        self.send(PROGRAM_ID, PROGRAM_PID, frontcall("ui.nyx.action", "DRAGDROP"))
        reply = ElementTree.fromstring(self.fgl.read_line(timeout=REPLY_TIMEOUT))
        values = [sv.text or "" for sv in reply.iter("SV")]
        self.assertEqual(values[:6], ["s_art", "1", "artnr", "s_art", "3", "preis"], values)

"""Form actions on the real NYX5: the program hands its action-defaults document (accelerators for its
ON ACTION commands), opens its customer window and runs an INPUT; the user presses the accelerator keys.
The replies are compared as parsed XML."""

import subprocess
import time
import unittest

from fakefgl import ProtocolError, base64_text, element, program_startup
from programcase import ProgramTestCase, read_screen_fixture, open_window_with_form, xdotool

PROGRAM_ID = 3
PROGRAM_PID = 4500
DRUCK_ID = "21"
ZOOM_ID = "22"
SETTLE_SECONDS = 0.3
# The function trace's line of each wait for input (the form is armed within the same call).
WAIT_LINE = "ScreenHandler::waitForEvent()"

# "druck" and "zoom" both want F6; the later definition keeps the key while both are enabled.
ACTION_DEFAULTS = (
    '<ActionDefaultList>'
    '<ActionDefault name="druck" text="Drucken" acceleratorName="F6" acceleratorName2="Ctrl+P"/>'
    '<ActionDefault name="zoom" text="Zoom" acceleratorName="F6"/>'
    '</ActionDefaultList>')


def transferred(name, text):
    return element("FILE", {"NAME": name}, text=base64_text(text))


def input_command(actions):
    events = [element("ON_ACTION_EVENT", {"ID": event_id, "ACTION": name}) for name, event_id in actions]
    return element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 0, "WRAP": 0},
                   element("EVENTS", None, *events),
                   element("FIELDLIST", None, element("FIELD", {"NAME": "custno"}),
                           element("FIELD", {"NAME": "custname"})))


class ActionsTest(ProgramTestCase):
    # With a trace switch on, the log is written line by line, so a wait can be seen as it happens.
    NYX_ENV = {"NYX_PROTOTRACE": "1"}

    def send_and_wait_for_input(self, *commands):
        waits = self.nyx.read_log().count(WAIT_LINE)
        self.send(PROGRAM_ID, PROGRAM_PID, *commands, element("WAITFOREVENT"))
        self.nyx.wait_for_log(WAIT_LINE, count=waits + 1)

    def start_input(self, actions):
        self.send(PROGRAM_ID, PROGRAM_PID, program_startup("p_actions.42r", envelope_id=PROGRAM_ID),
                  transferred("p_actions.4ad", ACTION_DEFAULTS),
                  open_window_with_form("w_cust", "f_custinput", read_screen_fixture("custinput_form.xml"), 2),
                  input_command(actions), element("WAITFOREVENT"))
        window = self.nyx.wait_for_window("^w_cust$")
        xdotool("windowactivate", "--sync", window)
        time.sleep(SETTLE_SECONDS)

    def press(self, key):
        xdotool("key", "--clearmodifiers", key)
        root, _ = self.read_triggered()
        self.assertEqual(root.get("ENVELOPEID"), str(PROGRAM_ID))
        return root.get("ID")

    def test_accelerators_fire_the_programs_actions_and_the_later_one_keeps_a_shared_key(self):
        self.start_input([("druck", DRUCK_ID), ("zoom", ZOOM_ID)])
        self.assertEqual(self.press("F6"), ZOOM_ID)
        self.send_and_wait_for_input()
        self.assertEqual(self.press("ctrl+p"), DRUCK_ID)
        self.fgl.expect_no_reply(wait=0.5)

    def test_a_shared_key_comes_back_when_the_later_action_is_no_longer_enabled(self):
        self.start_input([("druck", DRUCK_ID), ("zoom", ZOOM_ID)])
        self.assertEqual(self.press("F6"), ZOOM_ID)
        # The program ends that INPUT; its next one registers only "druck": F6 is its key again.
        self.send_and_wait_for_input(element("FREE", {"TYPE": "INPUT", "CONTEXT": 0}),
                                     input_command([("druck", DRUCK_ID)]))
        self.assertEqual(self.press("F6"), DRUCK_ID)
        self.fgl.expect_no_reply(wait=0.5)


# The border colour of an action-panel button of the neutral kind (the program's own actions).
NEUTRAL_ACCENT = (0x64, 0x76, 0x84)
# At the default button scale a button is 120 px wide at least and 36 px high at least.
BORDER_MIN = 100
BUTTON_HEIGHT_MIN = 30
BUTTON_HEIGHT_MAX = 80
CONFIRM_ACCENT = (0x7A, 0xA1, 0x86)
CANCEL_ACCENT = (0x98, 0x44, 0x23)
TOOL_BAR = (
    '<ToolBar name="std">'
    '<ToolBarItem name="accept" text="OK" comment="Speichern"/>'
    '<ToolBarItem name="zoom" text="Zoom" comment="Vergr\u00f6\u00dfern"/>'
    '</ToolBar>')
# Clicks that look for the tool bar's items (window coordinates), and how long a click may take to answer.
TOOL_BAR_SCAN_X = 24
TOOL_BAR_SCAN_TOP = 30
TOOL_BAR_SCAN_STEP = 6
CLICK_ANSWER_SECONDS = 0.25


def window_geometry(window):
    result = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                            check=True)
    values = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def window_pixels(window):
    """(width, height, rows) of the window's contents; rows[y][x] is an (r, g, b) tuple."""
    data = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], capture_output=True,
                          check=True).stdout
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    position += 1
    assert fields[0] == b"P6", fields[0]
    width, height = int(fields[1]), int(fields[2])
    pixels = data[position:position + width * height * 3]
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return width, height, rows


def button_centres(window, colour):
    """The centres of the push buttons whose border has that colour, top to bottom, in window
    coordinates: a button lies between two rows in which the colour runs across the button's width."""
    width, height, rows = window_pixels(window)
    border_rows = []
    for y in range(height):
        row = rows[y]
        x = 0
        while x < width:
            if row[x] != colour:
                x += 1
                continue
            start = x
            while x < width and row[x] == colour:
                x += 1
            if x - start >= BORDER_MIN:
                border_rows.append((y, start, x))
                break
    bands = []
    for entry in border_rows:
        if bands and entry[0] == bands[-1][-1][0] + 1:
            bands[-1].append(entry)
        else:
            bands.append([entry])
    centres = []
    for upper, lower in zip(bands, bands[1:]):
        top, bottom = upper[-1][0] + 1, lower[0][0] - 1
        if BUTTON_HEIGHT_MIN <= bottom - top + 1 <= BUTTON_HEIGHT_MAX:
            _, left, right = upper[-1]
            centres.append(((left + right) // 2, (top + bottom) // 2))
    return centres


class ActionPanelTest(ProgramTestCase):
    """The program's ON ACTION commands come up as buttons of the action panel beside the form; a click on
    one sends its action. The client's accept command gets no panel button while the tool bar shows it;
    the tool-bar items send their actions."""

    NYX_ENV = ActionsTest.NYX_ENV
    send_and_wait_for_input = ActionsTest.send_and_wait_for_input

    def start_input_with(self, tool_bar=None):
        commands = [program_startup("p_actions.42r", envelope_id=PROGRAM_ID),
                    transferred("p_actions.4ad", ACTION_DEFAULTS)]
        if tool_bar:
            commands.append(transferred("p_actions.4tb", tool_bar))
        commands += [open_window_with_form("w_cust", "f_custinput", read_screen_fixture("custinput_form.xml"), 2),
                     input_command([("druck", DRUCK_ID), ("zoom", ZOOM_ID)]), element("WAITFOREVENT")]
        self.send(PROGRAM_ID, PROGRAM_PID, *commands)
        self.window = self.nyx.wait_for_window("^w_cust$")
        xdotool("windowactivate", "--sync", self.window)
        time.sleep(SETTLE_SECONDS)

    def click(self, point):
        x, y, _, _ = window_geometry(self.window)
        xdotool("mousemove", "--sync", str(x + point[0]), str(y + point[1]))
        xdotool("click", "1")

    def panel_button_ids(self):
        """The actions of the panel's neutral buttons (the program's own actions), top to bottom, each
        found by its border and clicked once."""
        ids = []
        for centre in button_centres(self.window, NEUTRAL_ACCENT):
            self.click(centre)
            root, _ = self.read_triggered()
            self.assertEqual(root.get("ENVELOPEID"), str(PROGRAM_ID))
            ids.append(root.get("ID"))
            self.send_and_wait_for_input()
        return ids

    def test_clicking_a_panel_button_sends_its_action(self):
        self.start_input_with()
        self.assertEqual(self.panel_button_ids(), [DRUCK_ID, ZOOM_ID])
        self.fgl.expect_no_reply(wait=0.5)

    def answer_to_click(self, point):
        """The ID of the reply to a click at the point, None when nothing answers."""
        self.click(point)
        try:
            self.fgl.expect_no_reply(wait=CLICK_ANSWER_SECONDS)
            return None
        except ProtocolError:
            pass
        root, _ = self.read_triggered()
        self.send_and_wait_for_input()
        return root.get("ID")

    def tool_bar_ids(self):
        """The actions of the tool-bar items from left to right: the tool bar's row is found by clicking
        down the window's left edge, its items by clicking along that row."""
        _, _, width, height = window_geometry(self.window)
        ids = []
        for y in range(TOOL_BAR_SCAN_TOP, height // 2, TOOL_BAR_SCAN_STEP):
            found = self.answer_to_click((TOOL_BAR_SCAN_X, y))
            if found:
                ids.append(found)
                break
        else:
            self.fail("no tool-bar item answered a click")
        for x in range(TOOL_BAR_SCAN_STEP, width // 2, TOOL_BAR_SCAN_STEP):
            found = self.answer_to_click((x, y))
            if found and found != ids[-1]:
                ids.append(found)
        return ids

    def test_the_tool_bar_takes_the_accept_button_and_its_items_send_their_actions(self):
        self.start_input_with(TOOL_BAR)
        # "accept" is on the tool bar: the panel offers no OK button already in the window's first
        # statement. The program's own actions keep their buttons.
        self.assertEqual(button_centres(self.window, CONFIRM_ACCENT), [])
        self.assertEqual(len(button_centres(self.window, CANCEL_ACCENT)), 1)
        self.assertEqual(self.panel_button_ids(), [DRUCK_ID, ZOOM_ID])
        self.assertEqual(self.tool_bar_ids(), ["ACCEPT", ZOOM_ID])


if __name__ == "__main__":
    unittest.main()

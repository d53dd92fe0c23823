"""Field commands in the real NYX5: DISPLAY TO writes the program's values into the fields, a field the
form lacks is reported in the status bar and leaves the client running, and a program that keeps sending
the cursor into the same field has its loop broken and reported."""

import os
import subprocess
import time
import unittest

from fakefgl import FakeFgl, base64_text, element, envelope, program_startup
from nyxprocess import NyxProcess, wait_until
from programcase import ProgramTestCase, open_window_with_form, read_screen_fixture, xdotool
from screenshots import screenshot

FIXTURES_DIR = os.path.join(os.environ.get("NYX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")),
                            "tests", "fixtures", "screen")
WINDOW_TIMEOUT = 15.0
LOOP_REQUESTS = 30


def read_fixture(name):
    with open(os.path.join(FIXTURES_DIR, name), encoding="utf-8") as handle:
        return handle.read()


def display_to(pairs):
    fields = [element("FIELD", {"NAME": name}) for name, _ in pairs]
    values = [element("V", None, text=value) for _, value in pairs]
    return element("DISPLAYTO", {"ATTRIBUTE": "0"}, element("FIELDLIST", None, *fields),
                   element("VS", None, *values))


class DisplayToTest(unittest.TestCase):
    def setUp(self):
        self.nyx = NyxProcess()
        self.addCleanup(self.nyx.cleanup)
        self.nyx.start()
        self.fgl = FakeFgl.connect(self.nyx.port)
        self.addCleanup(self.fgl.close)

    def send(self, envelope_id, pid, *commands):
        self.fgl.send_bytes(envelope(envelope_id, pid, *commands).encode("utf-8") + b"\n")

    def open_customer_window(self):
        form = read_fixture("customer_form.xml")
        self.send(1, 4500, program_startup("p_cust.42r", envelope_id=1),
                  element("OPENWINDOWWITHFORM", {"WINDOW": "w_cust", "SOURCE": "f_cust", "ID": 2},
                          element("XMLFORM", None, text=base64_text(form))),
                  element("WAITFOREVENT"))
        self.nyx.wait_for_window("^w_cust$", timeout=WINDOW_TIMEOUT)

    def test_missing_field_does_not_end_the_client_and_a_nextfield_loop_is_broken(self):
        self.open_customer_window()
        self.send(3, 4500, display_to([("cust_no", "42"), ("no_such_field", "x")]))

        # The program keeps sending the cursor back into one field.
        loop = [element("NEXTFIELD", {"FIELD": "cust_name"}) for _ in range(LOOP_REQUESTS)]
        self.send(4, 4500, *loop)
        log = self.nyx.wait_for_log("[NEXTFIELD-LOOP] broke self-redirect on 'cust_name' (30 repeats in ")
        self.assertEqual(log.count("[NEXTFIELD-LOOP]"), 1)

        incidents = wait_until(lambda: [name for name in os.listdir(self.nyx.root.pending_incident_dir)
                                        if name.startswith("nextfieldloop_")]
                               if os.path.isdir(self.nyx.root.pending_incident_dir) else None, 10)
        self.assertTrue(incidents)
        with open(os.path.join(self.nyx.root.pending_incident_dir, incidents[0]), encoding="utf-8") as handle:
            report = handle.read()
        self.assertIn("field        : cust_name\n", report)
        self.assertIn("form         : f_cust\n", report)

        self.assertTrue(self.nyx.running())
        self.assertEqual(len(self.nyx.find_windows("^w_cust$")), 1)



class DisplayToValuesTest(ProgramTestCase):
    """The values are read back through an INPUT that keeps them (WITHOUT DEFAULTS) and its accept."""

    PROGRAM_ID = 1
    PROGRAM_PID = 4510

    def test_two_values_are_shown_and_a_missing_field_is_reported(self):
        form = read_screen_fixture("custinput_form.xml")
        self.send(self.PROGRAM_ID, self.PROGRAM_PID,
                  program_startup("p_cust.42r", envelope_id=self.PROGRAM_ID),
                  open_window_with_form("w_cust", "f_custinput", form, 2),
                  element("WAITFOREVENT"))
        window = self.nyx.wait_for_window("^w_cust$", timeout=WINDOW_TIMEOUT)
        errors = self.nyx.read_log().count("StatusBar::displayError(")
        self.send(self.PROGRAM_ID, self.PROGRAM_PID, display_to([("custno", "42"), ("custname", "Müller")]),
                  display_to([("nosuchfield", "x")]))
        # The status text itself is compared in-process; the function trace shows that it was shown.
        self.nyx.wait_for_log("StatusBar::displayError(", count=errors + 1)

        self.send(self.PROGRAM_ID, self.PROGRAM_PID,
                  element("INPUT", {"CONTEXT": 0, "ATTRIBUTE": 0, "WITHOUT_DEFAULTS": 1, "WRAP": 0},
                          element("FIELDLIST", None, element("FIELD", {"NAME": "custno"}),
                                  element("FIELD", {"NAME": "custname"}))),
                  element("WAITFOREVENT"))
        xdotool("windowactivate", "--sync", window)
        time.sleep(0.3)
        xdotool("key", "--clearmodifiers", "F12")
        root, values = self.read_triggered()
        self.assertEqual(root.get("ID"), "ACCEPT")
        self.assertEqual(values, {"custno": "42", "custname": "Müller"})
        self.assertTrue(self.nyx.running())


PICTURE_FORM = """<?xml version="1.0" encoding="UTF-8"?>
<Form name="f_artikel" width="44" height="8">
  <Grid width="44" height="8">
    <FormField name="formonly.artno" colName="artno" sqlTabName="formonly" sqlType="INTEGER" fieldId="0" tabIndex="1">
      <Edit width="10" posX="0" posY="0" gridWidth="10"/>
    </FormField>
    <FormField name="formonly.bild" colName="bild" sqlTabName="formonly" sqlType="CHAR(80)" fieldId="1" tabIndex="2">
      <Image pixelWidth="160" pixelHeight="120" posX="0" posY="1" gridWidth="20" gridHeight="6"/>
    </FormField>
  </Grid>
</Form>
"""
RED = (0xD0, 0x10, 0x10)


class PictureValueTest(ProgramTestCase):
    """A picture value that names a file by its own path, outside the exchange folder."""

    PROGRAM_ID = 1
    PROGRAM_PID = 4520

    def red_pixels(self, window):
        width, height, pixels = screenshot(window, os.path.join(self.nyx.root.path, "artikel.png"))
        return sum(1 for offset in range(0, 3 * width * height, 3)
                   if all(abs(pixels[offset + i] - RED[i]) <= 8 for i in range(3)))

    def test_a_picture_named_by_its_path_is_shown(self):
        folder = os.path.join(self.nyx.root.home, "srv", "bilder", "artikel")
        os.makedirs(folder)
        picture = os.path.join(folder, "4711.png")
        subprocess.run(["convert", "-size", "100x80", "xc:#d01010", picture], check=True)
        self.send(self.PROGRAM_ID, self.PROGRAM_PID, program_startup("p_artikel.42r", envelope_id=self.PROGRAM_ID),
                  open_window_with_form("w_artikel", "f_artikel", PICTURE_FORM, 2),
                  display_to([("artno", "4711"), ("bild", picture)]), element("WAITFOREVENT"))
        window = self.nyx.wait_for_window("^w_artikel$", timeout=WINDOW_TIMEOUT)
        # The picture is shown unscaled: all of its 100 x 80 pixels.
        self.assertTrue(wait_until(lambda: self.red_pixels(window) >= 100 * 80, 10), self.red_pixels(window))

        # An empty value takes it away again.
        self.send(self.PROGRAM_ID, self.PROGRAM_PID, display_to([("bild", "")]))
        self.assertTrue(wait_until(lambda: self.red_pixels(window) == 0, 10), self.red_pixels(window))
        self.assertTrue(self.nyx.running())


def write_red_pdf(path, width=200, height=150):
    """Writes a one-page PDF whose page is filled with RED all over."""
    colour = " ".join("%.4f" % (c / 255.0) for c in RED)
    content = ("%s rg 0 0 %d %d re f" % (colour, width, height)).encode()
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 4 0 R >>" % (width, height),
               b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as handle:
        handle.write(bytes(out))


class PdfValueTest(ProgramTestCase):
    """A picture field whose value names a PDF shows its page, for a path and for a bare exchange file name."""

    PROGRAM_ID = 1
    PROGRAM_PID = 4521
    red_pixels = PictureValueTest.red_pixels

    def test_a_pdf_value_shows_its_page(self):
        folder = os.path.join(self.nyx.root.home, "srv", "belege")
        os.makedirs(folder)
        by_path = os.path.join(folder, "rechnung.pdf")
        write_red_pdf(by_path)
        write_red_pdf(os.path.join(self.nyx.root.tmp, "lieferschein.pdf"))
        self.send(self.PROGRAM_ID, self.PROGRAM_PID, program_startup("p_artikel.42r", envelope_id=self.PROGRAM_ID),
                  open_window_with_form("w_artikel", "f_artikel", PICTURE_FORM, 2),
                  display_to([("artno", "4711")]), element("WAITFOREVENT"))
        window = self.nyx.wait_for_window("^w_artikel$", timeout=WINDOW_TIMEOUT)
        # The page is fitted to the width of the 160 x 120 field, less the view's margins: most of the field
        # turns red once the page is drawn, not merely its white sheet.
        shown = 100 * 60
        for value in (by_path, "lieferschein.pdf"):
            with self.subTest(value=value):
                self.send(self.PROGRAM_ID, self.PROGRAM_PID, display_to([("bild", value)]))
                self.assertTrue(wait_until(lambda: self.red_pixels(window) >= shown, 10), self.red_pixels(window))
                self.send(self.PROGRAM_ID, self.PROGRAM_PID, display_to([("bild", "")]))
                self.assertTrue(wait_until(lambda: self.red_pixels(window) == 0, 10), self.red_pixels(window))
        self.assertTrue(self.nyx.running())


if __name__ == "__main__":
    unittest.main()

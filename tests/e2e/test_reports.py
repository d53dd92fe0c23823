"""Reports from OpenDocument templates in the real NYX5: the program sends a template and a data file with
FILE, calls "ui.nyx.repgen" and fetches the document with REQUESTFILE; LibreOffice reads what came back.
The template check "ui.nyx.checkodffile" writes its info file into the exchange folder."""

import base64
import io
import os
import shutil
import struct
import subprocess
import tempfile
import threading
import unittest
import zipfile
import zlib
from xml.sax.saxutils import escape

from fakefgl import FakeFgl, base64_text, element, envelope, program_startup, reply_values
from nyxprocess import wait_for_texts
from programcase import ProgramTestCase, REPLY_TIMEOUT

# A report job of a few rows, LibreOffice's start included, stays well inside these bounds.
JOB_TIMEOUT = 60.0
OFFICE_TIMEOUT = 180.0

NAMESPACES = (
    'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
    'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
    'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
    'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
    'xmlns:xlink="http://www.w3.org/1999/xlink" '
    'xmlns:dc="http://purl.org/dc/elements/1.1/" '
    'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" '
    'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
    'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" '
    'office:version="1.3"')
SPREADSHEET = "application/vnd.oasis.opendocument.spreadsheet"
TEXT = "application/vnd.oasis.opendocument.text"
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76"
TXT_FILTER = "txt:Text (encoded):UTF8"


def frontcall(name, *parameters):
    return element("FRONTCALL", {"MODULE": "INTERNAL", "NAME": name, "EXPECT": 1},
                   element("PARAMS", None, *[element("P", None, text=str(p)) for p in parameters]))


def spreadsheet_content(rows):
    """content.xml of one table; every cell of style ce3 (with cell properties), "" an empty cell."""
    body = ""
    for row in rows:
        body += "<table:table-row>"
        for cell in row:
            if cell:
                body += ('<table:table-cell table:style-name="ce3" office:value-type="string" '
                         'calcext:value-type="string"><text:p>%s</text:p></table:table-cell>' % escape(cell))
            else:
                body += '<table:table-cell table:style-name="ce3"/>'
        body += "</table:table-row>"
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s><office:automatic-styles>'
            '<style:style style:name="ce3" style:family="table-cell"><style:table-cell-properties '
            'fo:border="none"/></style:style></office:automatic-styles><office:body><office:spreadsheet>'
            '<table:table table:name="Tabelle1"><table:table-column/>%s</table:table></office:spreadsheet>'
            '</office:body></office:document-content>' % (NAMESPACES, body))


def text_content(body):
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s><office:automatic-styles/>'
            '<office:body><office:text>%s</office:text></office:body></office:document-content>'
            % (NAMESPACES, body))


def styles():
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document-styles %s><office:styles/>'
            '</office:document-styles>' % NAMESPACES)


def meta(description):
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document-meta %s><office:meta>'
            '<dc:description>%s</dc:description></office:meta></office:document-meta>'
            % (NAMESPACES, escape(description)))


def template(content, media_type, extra=None):
    """The bytes of an OpenDocument package as an office program writes it."""
    extra = extra or {}
    entries = ['<manifest:file-entry manifest:full-path="/" manifest:version="1.3" manifest:media-type="%s"/>'
               % media_type]
    for path in ["content.xml", "styles.xml"] + list(extra):
        entries.append('<manifest:file-entry manifest:full-path="%s" manifest:media-type="text/xml"/>' % path)
    manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
                'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">'
                '%s</manifest:manifest>' % "".join(entries))
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as package:
        package.writestr(zipfile.ZipInfo("mimetype"), media_type)
        package.writestr("content.xml", content, zipfile.ZIP_DEFLATED)
        package.writestr("styles.xml", styles(), zipfile.ZIP_DEFLATED)
        for path, data in extra.items():
            package.writestr(path, data, zipfile.ZIP_DEFLATED)
        package.writestr("META-INF/manifest.xml", manifest, zipfile.ZIP_DEFLATED)
    return buffer.getvalue()


def png(width, height, rgb):
    """A plain PNG of one colour."""
    row = b"\0" + bytes(rgb) * width
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def office_convert(paths, target):
    """LibreOffice headless converts every file (one run, its own profile); the folder of the results."""
    out = tempfile.mkdtemp(prefix="office-out-", dir=os.environ.get("TMPDIR"))
    profile = tempfile.mkdtemp(prefix="office-profile-", dir=os.environ.get("TMPDIR"))
    try:
        subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
                        "--convert-to", target, "--outdir", out, *paths],
                       check=True, capture_output=True, timeout=OFFICE_TIMEOUT)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    return out


def read_text(path, encoding="utf-8"):
    with open(path, encoding=encoding) as handle:
        return handle.read()


class ReportTestCase(ProgramTestCase):
    PID = 5100

    def setUp(self):
        super().setUp()
        self.exchange = self.nyx.root.tmp
        self.send(1, self.PID, program_startup("reports"))

    def send_file(self, name, data, envelope_id=2):
        self.send(envelope_id, self.PID, element("FILE", {"NAME": name}, text=base64_text(data)))

    def call(self, name, *parameters, envelope_id=3, timeout=JOB_TIMEOUT):
        self.send(envelope_id, self.PID, frontcall(name, *parameters))
        reply = self.fgl.read_reply(timeout)
        self.assertEqual(reply.tag, "TRIGGERED")
        self.assertEqual(reply.get("ID"), "-123")
        return reply_values(reply)

    def fetch(self, name):
        """The bytes REQUESTFILE brings for the name."""
        self.send(4, self.PID, element("REQUESTFILE", {"FILEID": name}))
        data = ""
        while True:
            reply = self.fgl.read_reply(REPLY_TIMEOUT)
            self.assertEqual((reply.get("ID"), reply.get("FILEID")), ("FILEREQUEST", name))
            data += reply.findtext("SVS/SV") or ""
            if not reply.get("FILELEN", "0").startswith("-"):
                return base64.b64decode(data)

    def keep(self, name, data):
        path = os.path.join(self.nyx.root.path, name)
        with open(path, "wb") as handle:
            handle.write(data)
        return path


CUSTOMER_ROWS = [["@TITLE"], ["[P1[", "@NAME"], ["[P2[", "@ITEM", "]P2]"], ["]P1]"]]
CUSTOMER_DATA = ("@TITLE%/Kundenliste@#\n@1NAME%/Anna@#\n@1_1ITEM%/x@#\n@1_2ITEM%/y@#\n"
                 "@2NAME%/Bert@#\n@2_1ITEM%/z@#\n")


class ReportGenerationTest(ReportTestCase):
    def test_spreadsheet_rows_and_text_document_open_in_office(self):
        self.send_file("Liste.ods", template(spreadsheet_content(CUSTOMER_ROWS), SPREADSHEET,
                                             {"Configurations2/accelerator/current.xml": ""}))
        self.send_file("daten.sed", CUSTOMER_DATA)
        self.assertEqual(self.call("ui.nyx.repgen", "Liste.ods", "daten.sed", "C:/Temp/Kundenliste.ods"), ["0", "0"])
        self.send_file("Zahlen.ods", template(spreadsheet_content([["[P1[", "@SUM", "@PLAIN", "]P1]"]]), SPREADSHEET))
        self.send_file("zahlen.sed", "@1SUM%R/ 1.234,56@#\n@1PLAIN%/1.234,56@#\n")
        self.assertEqual(self.call("ui.nyx.repgen", "Zahlen.ods", "zahlen.sed", "zahlen.ods"), ["0", "0"])
        body = ("<text:p>Bericht: @TITLE (@YEAR)</text:p><text:p>@NOTE</text:p>"
                "<text:p><text:span>Herr</text:span> <text:span>M\u00fcller</text:span></text:p>")
        self.send_file("Brief.odt", template(text_content(body), TEXT))
        # Control characters between the words of a value are left out; the paragraphs after it stay.
        self.send_file("brief.sed", "@TITLE%/Jahresbericht@#\n@YEAR%/Stand\u0001 Mai\u0008 2027@#\n"
                                    "@NOTE%/erste\nzweite\ndritte@#\n")
        self.assertEqual(self.call("ui.nyx.repgen", "Brief.odt", "brief.sed", "brief.odt"), ["0", "0"])

        # REQUESTFILE of the same text finds the document; nothing of the jobs is left behind.
        sheet = self.fetch("C:/Temp/Kundenliste.ods")
        self.assertEqual(sheet[30:38], b"mimetype")
        with zipfile.ZipFile(io.BytesIO(sheet)) as package:
            self.assertEqual(package.infolist()[0].compress_type, zipfile.ZIP_STORED)
            self.assertIn("Configurations2/accelerator/current.xml", package.namelist())
        numbers = self.fetch("zahlen.ods")
        with zipfile.ZipFile(io.BytesIO(numbers)) as package:
            content = package.read("content.xml").decode("utf-8")
        self.assertIn('<style:style style:family="table-cell" style:name="ce3-R">', content.replace(
            'style:name="ce3-R" style:family="table-cell"', 'style:family="table-cell" style:name="ce3-R"'))
        self.assertIn('fo:background-color="#ff8080"', content)
        letter = self.fetch("brief.odt")
        self.assertEqual([name for name in os.listdir(self.exchange) if name.startswith("repgen_")], [])

        sheet_path = self.keep("Kundenliste.ods", sheet)
        letter_path = self.keep("brief.odt", letter)
        csv_folder = office_convert([sheet_path, self.keep("zahlen.ods", numbers)], CSV_FILTER)
        lines = [line.rstrip(",") for line in read_text(os.path.join(csv_folder, "Kundenliste.csv")).splitlines()]
        self.assertEqual(lines, ["Kundenliste", ",Anna", ",x", ",y", "", ",Bert", ",z", ""])
        # The number cell holds the value; the text without its leading blank stays text.
        self.assertEqual(read_text(os.path.join(csv_folder, "zahlen.csv")).splitlines(), [",1234.56,\"1.234,56\","])
        txt_folder = office_convert([letter_path], TXT_FILTER)
        text = read_text(os.path.join(txt_folder, "brief.txt"), "utf-8-sig").splitlines()
        self.assertEqual(text, ["Bericht: Jahresbericht (Stand Mai 2027)", "erste", "zweite", "dritte",
                                "Herr M\u00fcller"])

        pdf_folder = office_convert([sheet_path, letter_path], "pdf")
        sheet_text = subprocess.run(["pdftotext", os.path.join(pdf_folder, "Kundenliste.pdf"), "-"],
                                    check=True, capture_output=True, text=True).stdout
        self.assertIn("Kundenliste", sheet_text)
        self.assertIn("Bert", sheet_text)
        letter_text = subprocess.run(["pdftotext", os.path.join(pdf_folder, "brief.pdf"), "-"],
                                     check=True, capture_output=True, text=True).stdout
        self.assertIn("Herr M\u00fcller", letter_text)

    def test_answers_for_wrong_missing_and_broken_templates(self):
        content = spreadsheet_content([["@TITLE"]])
        for name in ["a.b.ods", "Liste.ODS", "rechnung.docx"]:
            self.send_file(name, template(content, SPREADSHEET))
            self.assertEqual(self.call("ui.nyx.repgen", name, "daten.sed", "out.ods"), ["500", "0"], name)
        self.assertEqual(self.call("ui.nyx.repgen", "fehlt.ods", "daten.sed", "out.ods"), ["0"])

        self.send_file("kaputt.ods", b"this is no zip")
        self.assertEqual(self.call("ui.nyx.repgen", "kaputt.ods", "daten.sed", "out.ods"), ["-1", "0"])
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w") as package:
            package.writestr("content.xml", content)
            package.writestr("../../evil.txt", "evil")
        self.send_file("boese.ods", buffer.getvalue())
        self.assertEqual(self.call("ui.nyx.repgen", "boese.ods", "daten.sed", "out.ods"), ["-1", "0"])
        for folder in [self.exchange, os.path.dirname(self.exchange), self.nyx.root.path,
                       os.path.dirname(self.nyx.root.path)]:
            self.assertFalse(os.path.exists(os.path.join(folder, "evil.txt")), folder)
        self.assertFalse(os.path.exists(os.path.join(self.exchange, "out.ods")))
        wait_for_texts(self.nyx.read_log, "Failed to extract Template. ABORT!",
                       ">>> ui.nyx.repgen: 'boese.ods' with 'daten.sed' gave no document 'out.ods'")

    def test_two_programs_at_once(self):
        second = FakeFgl.connect(self.nyx.port)
        self.addCleanup(second.close)
        rows = [["@TITLE"], ["[P1[", "@NAME", "]P1]"]]
        self.send_file("Liste.ods", template(spreadsheet_content(rows), SPREADSHEET))
        count = 2000
        for pid, word in [(self.PID, "eins"), (self.PID + 1, "zwei")]:
            data = "@TITLE%/" + word + "@#\n" + "".join("@%dNAME%%/%s%d@#\n" % (n, word, n) for n in range(1, count + 1))
            connection = self.fgl if pid == self.PID else second
            connection.send_bytes(envelope(1, pid, program_startup("reports"),
                                           element("FILE", {"NAME": word + ".sed"}, text=base64_text(data)))
                                  .encode("utf-8") + b"\n")
        results = {}

        def run(connection, pid, word):
            connection.send_bytes(envelope(2, pid, frontcall("ui.nyx.repgen", "Liste.ods", word + ".sed",
                                                             word + ".ods")).encode("utf-8") + b"\n")
            results[word] = reply_values(connection.read_reply(JOB_TIMEOUT))

        threads = [threading.Thread(target=run, args=(self.fgl, self.PID, "eins")),
                   threading.Thread(target=run, args=(second, self.PID + 1, "zwei"))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(JOB_TIMEOUT + 5)
        self.assertEqual(results, {"eins": ["0", "0"], "zwei": ["0", "0"]})
        for word in ["eins", "zwei"]:
            with zipfile.ZipFile(os.path.join(self.exchange, word + ".ods")) as package:
                content = package.read("content.xml").decode("utf-8")
            other = "zwei" if word == "eins" else "eins"
            self.assertEqual(content.count("<text:p>%s" % word), count + 1, word)
            self.assertNotIn(other, content)

    def test_pictures_and_diagram(self):
        logo = os.path.join(self.exchange, "logo.png")
        with open(logo, "wb") as handle:
            handle.write(png(1200, 600, (200, 30, 30)))
        frame = ('<text:p><draw:frame draw:name="Logo"><draw:image xlink:href="@LOGO" xlink:type="simple"/>'
                 '</draw:frame></text:p>')
        # The diagram fields are the placeholders from the second line with a level-1 start marker on, one
        # to a line: category, first series name and value, second series name and value.
        fields = "".join("<text:p>@%s</text:p>" % name for name in ["MONTH", "PLANNAME", "PLAN", "ISTNAME", "IST"])
        body = ("<text:p>@DIAG_BAR</text:p><text:p>[P1[</text:p>" + frame + "<text:p>[P1[</text:p>" + fields
                + "<text:p>]P1]</text:p>")
        self.send_file("Bericht.odt", template(text_content(body), TEXT))
        data = ""
        for row, (month, plan, ist) in enumerate([("Jan", "40", "25"), ("Feb", "30", "60")], 1):
            data += ("@%dLOGO%%/%s@#\n@%dMONTH%%/%s@#\n@%dPLANNAME%%/Plan@#\n@%dPLAN%%/ %s@#\n@%dISTNAME%%/Ist@#\n"
                     "@%dIST%%/ %s@#\n" % (row, logo, row, month, row, row, plan, row, row, ist))
        self.send_file("bericht.sed", data)
        self.assertEqual(self.call("ui.nyx.repgen", "Bericht.odt", "bericht.sed", "bericht.odt"), ["0", "0"])

        document = self.fetch("bericht.odt")
        with zipfile.ZipFile(io.BytesIO(document)) as package:
            content = package.read("content.xml").decode("utf-8")
            manifest = package.read("META-INF/manifest.xml").decode("utf-8")
            diagram = package.read("Pictures/diagram.jpg")
            self.assertIn("Pictures/logo.png", package.namelist())
        self.assertIn('svg:width="5.08 cm"', content)
        self.assertIn('svg:height="2.54 cm"', content)
        self.assertIn('draw:name="Diagram"', content)
        self.assertIn('svg:width="211.60mm"', content)
        self.assertIn('svg:height="158.60mm"', content)
        self.assertEqual(manifest.count('manifest:full-path="Pictures/logo.png"'), 1)
        self.assertEqual(manifest.count('manifest:full-path="Pictures/diagram.jpg"'), 1)

        jpeg = self.keep("diagram.jpg", diagram)
        ppm = subprocess.run(["convert", jpeg, "ppm:-"], check=True, capture_output=True).stdout
        header = ppm.split(maxsplit=4)
        width, height, pixels = int(header[1]), int(header[2]), header[4]
        self.assertEqual((width, height), (980, 760))

        def near(pixel, colour):
            return all(abs(a - b) <= 12 for a, b in zip(pixel, colour))

        seen = {"plan": 0, "ist": 0}
        for index in range(0, len(pixels) - 2, 3 * 7):
            pixel = tuple(pixels[index:index + 3])
            seen["plan"] += near(pixel, (0x39, 0x87, 0xe5))
            seen["ist"] += near(pixel, (0xe5, 0x8a, 0x39))
        self.assertGreater(seen["plan"], 1000, seen)
        self.assertGreater(seen["ist"], 1000, seen)

        # LibreOffice finds the pictures in the package: the logo of each row and the diagram.
        pdf_folder = office_convert([self.keep("bericht.odt", document)], "pdf")
        images = subprocess.run(["pdfimages", "-list", os.path.join(pdf_folder, "bericht.pdf")],
                                check=True, capture_output=True, text=True).stdout.splitlines()[2:]
        sizes = [(int(line.split()[3]), int(line.split()[4])) for line in images]
        self.assertEqual(len(sizes), 3, images)
        self.assertIn((980, 760), sizes)
        # The export may scale a picture down to its print resolution, never its shape.
        self.assertEqual([width == 2 * height for width, height in sizes if (width, height) != (980, 760)],
                         [True, True])


class TemplateCheckTest(ReportTestCase):
    def test_info_file_of_a_template(self):
        rows = [["[P1[@ITEM", "@PRICE]P1]"]]
        package = io.BytesIO(template(spreadsheet_content(rows), SPREADSHEET))
        with zipfile.ZipFile(package, "a") as archive:
            archive.writestr("meta.xml", meta("Fill @NAME and @DATE."))
        self.send_file("Vorlage.ods", package.getvalue())
        self.assertEqual(self.call("ui.nyx.checkodffile", "Vorlage.ods", "C:/Temp/vorlage.info"), ["1"])
        with open(os.path.join(self.exchange, "vorlage.info"), "rb") as handle:
            self.assertEqual(handle.read(), b"EBENEN:01\n0:NAME\n0:DATE.\n1:ITEM\n0:PRICE\n")
        self.assertEqual(self.call("ui.nyx.checkodffile", "Fehlt.ods", "fehlt.info", envelope_id=5), ["0"])
        self.assertFalse(os.path.exists(os.path.join(self.exchange, "fehlt.info")))
        self.assertEqual([name for name in os.listdir(self.exchange) if name.startswith("odfcheck_")], [])


if __name__ == "__main__":
    unittest.main()

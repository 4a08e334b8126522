#!/usr/bin/env python3
"""Checks the documents the program carries: RTF templates, manual, PDF form, icon.

Usage: check_templates.py SOURCE_FOLDER

Every RTF of resources/models is read as the program's line-by-line filler reads it
(header before the first "\\pard" line, brace count, placeholders whole on one line,
the child line repeated per child) and checked against the placeholders the print
operations supply for its kind of document. LibreOffice then converts each template,
and each template filled the way the filler fills it, to text: the conversion must
succeed, the placeholders or the filled values must come out whole, the Romanian
letters right. The PDF form must open and hold its title, the icon must hold its five
sizes, and the scripts that make the generated files must give the committed bytes.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

SOURCE = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.getcwd()
MODELS = os.path.join(SOURCE, "resources", "models")
SCRIPTS = os.path.join(SOURCE, "scripts")

# Placeholders each kind of document may hold (D decision, R report, C request form).
# Names compare without regard to case, as the filler finds them.
ALLOWED = {
    "D": {"JUDET", "TIPLOC", "TIPLOCART", "LOCALIT", "PRIMAR", "SECRETAR", "VALTIC", "NRD",
          "DATAD", "ANUL", "STARTDATA", "LUNAREC", "MOTIV", "REFERAT", "NUMES", "PRENUMES",
          "CNPS", "DLUI", "LOCS", "NRC", "DATAC", "NRBENEF", "ADRESAS", "COPIL", "NRREF", "DATAREF",
          "NUMARCOPII", "NUMARTICHETE", "VALOARE"},
    "R": {"JUDET", "TIPLOC", "LOCALIT", "REFERENT", "ANSCOLAR", "NRD", "DATAD", "STARTDATA",
          "LUNA", "MOTIV", "NUMES", "PRENUMES", "CNPS", "DLUI", "LOCS", "NRC", "NRBENEF",
          "ADRESAS", "COPIL", "NRCERERI", "VALOARE", "NRREF", "DATAREF", "NUMARCOPII", "NUMARTICHETE",
          "NUMARCERERI"},
    "C": {"UAT", "NRC", "ANSCOLAR", "NUMES", "PRENUMES", "CNPS", "LOCS", "DATAC", "BITIP", "BISERIA",
          "BINR", "STRADAS", "STRNRS", "BLOCS", "SCARAS", "ETAJS", "APTS", "JUDS", "TELS", "BEN1",
          "BEN2", "TVENIT", "VENITM"}
         | {f + str(k) for f in ("NUMEB", "PRENUMEB", "CNPB", "GRADINITA") for k in (1, 2, 3, 4)},
}
ALLOWED["M"] = set().union(*ALLOWED.values())  # the manual may name any of them

DECISION_CORE = {"JUDET", "TIPLOC", "TIPLOCART", "LOCALIT", "PRIMAR", "SECRETAR", "NRD", "DATAD",
                 "ANUL", "NUMES", "PRENUMES", "CNPS", "DLUI", "LOCS", "ADRESAS", "NRC", "DATAC",
                 "NRREF", "DATAREF", "MOTIV", "COPIL"}
REPORT_CORE = {"JUDET", "TIPLOC", "LOCALIT", "REFERENT", "NRD", "DATAD", "ANSCOLAR", "NRREF", "DATAREF"}
APPLICANT = {"NUMES", "PRENUMES", "CNPS", "DLUI", "LOCS", "ADRESAS", "NRC", "MOTIV", "COPIL"}
# The common decisions' reports are printed with whichever request happens to be
# selected: an applicant's name there would name the wrong family.
COMMON_TOTALS = {"NUMARCOPII", "VALOARE"}

# File -> (kind, placeholders that must be there, placeholders that must not,
#          words whose Romanian letters must come out of LibreOffice as written).
TEMPLATES = {
    "DispModif.rtf": ("D", DECISION_CORE | {"STARTDATA", "VALTIC", "NRBENEF"}, set(),
                      ["DISPOZIȚIE", "JUDEȚUL", "ROMÂNIA", "preșcolari", "grădiniță"]),
    "DispSuspend.rtf": ("D", DECISION_CORE | {"STARTDATA", "LUNAREC", "VALTIC", "NUMARCOPII"}, set(),
                        ["DISPOZIȚIE", "suspendării", "educațional", "menține", "Împotriva"]),
    "DispIncet.rtf": ("D", DECISION_CORE | {"STARTDATA", "LUNAREC", "VALTIC", "NUMARCOPII"}, set(),
                      ["DISPOZIȚIE", "încetării", "Județene", "Inspecție"]),
    "DispIncetR.rtf": ("D", DECISION_CORE | {"STARTDATA", "LUNAREC", "VALTIC", "NUMARCOPII", "NUMARTICHETE",
                                             "VALOARE"}, set(),
                       ["recuperează", "necuvenit", "bunăvoie", "primăriei"]),
    "DispResping.rtf": ("D", DECISION_CORE, {"STARTDATA", "LUNAREC"},
                        ["respingerii", "Instituției", "dispoziții"]),
    "RefStab.rtf": ("R", REPORT_CORE | COMMON_TOTALS | {"STARTDATA", "NUMARCERERI"}, APPLICANT,
                    ["REFERAT", "asistență", "preșcolar", "școlar"]),
    "RefAcord.rtf": ("R", REPORT_CORE | COMMON_TOTALS | {"LUNA", "NRCERERI"}, APPLICANT,
                     ["prezenței", "îndeplinite", "aferente"]),
    "RefModif.rtf": ("R", REPORT_CORE | APPLICANT | {"STARTDATA", "NRBENEF", "VALOARE"},
                     {"NRCERERI"}, ["preșcolari", "Întocmit", "șef"]),
    "RefSuspend.rtf": ("R", REPORT_CORE | APPLICANT | {"STARTDATA", "LUNA", "NUMARTICHETE", "VALOARE"},
                       {"NRCERERI"}, ["situației", "învățământ", "Față"]),
    "RefIncet.rtf": ("R", REPORT_CORE | APPLICANT | {"STARTDATA", "NUMARTICHETE", "VALOARE"},
                     {"NRCERERI"}, ["încetarea", "îndeplinește"]),
    "RefResping.rtf": ("R", REPORT_CORE | APPLICANT, {"NRCERERI", "VALOARE"},
                       ["respingerea", "condițiile", "ulterioare"]),
    "Cerere.rtf": ("C", set(ALLOWED["C"]), set(),
                   ["CERERE", "Către", "județul", "școlar", "înscriși", "alocație"]),
    "Manual.rtf": ("M", set(), set(),
                   ["Evidenta", "Administrare", "școlar", "Închide", "Atenție", "ștergerea"]),
}

# Placeholders whose values are words of the sentence around them, not names or numbers.
PHRASES = {"TIPLOCART", "NUMARCOPII", "NUMARTICHETE", "NUMARCERERI"}

ROMANIAN = set("ăâîșțĂÂÎȘȚ")
TYPOGRAPHY = set("„”–…’→\ufeff")
PLACEHOLDER = re.compile(r"\[([A-Za-z][A-Za-z0-9]*)\]")
OPEN_BRACKET = re.compile(r"\[[A-Za-z0-9]*(?![A-Za-z0-9\]])")


def read_lines(name):
    with open(os.path.join(MODELS, name), "rb") as f:
        data = f.read()
    return data, data.decode("ascii", "replace").split("\n")


def split_header(lines):
    """Index of the first line holding "\\pard": everything before it is the header the
    filler copies without replacing anything."""
    for i, line in enumerate(lines):
        if "\\pard" in line:
            return i
    return None


def placeholders(text):
    return [m.group(1) for m in PLACEHOLDER.finditer(text)]


class StaticShape(unittest.TestCase):
    """What the filler needs of a template's source, for every RTF of the set."""

    def test_the_set_is_complete(self):
        present = {n for n in os.listdir(MODELS) if n.lower().endswith(".rtf")}
        self.assertEqual(present, set(TEMPLATES))

    def test_each_template(self):
        for name, (kind, required, forbidden, _) in TEMPLATES.items():
            with self.subTest(template=name):
                data, lines = read_lines(name)
                self.assertTrue(data.isascii(), "bytes outside 7-bit ASCII")
                self.assertNotIn(b"\r", data, "mixed line ends")
                first = split_header(lines)
                self.assertIsNotNone(first, "no line holds \\pard")
                header = lines[:first]
                self.assertEqual(placeholders("\n".join(header)), [], "placeholder in the header")
                self.assertTrue(lines[first].lstrip().startswith("\\pard"),
                                "text before \\pard on the first body line goes to the header")
                self.assertTrue(header[0].startswith("{\\rtf1\\ansi\\ansicpg1250"))
                # The filler counts every brace character, escaped or not.
                self.assertEqual(re.findall(r"\\[{}]", data.decode("ascii")), [], "escaped brace")
                self.assert_brace_walk(lines, first)
                found = set()
                for number, line in enumerate(lines, 1):
                    names = placeholders(line)
                    found |= {n.upper() for n in names}
                    broken = [m.group(0) for m in OPEN_BRACKET.finditer(line)]
                    self.assertEqual(broken, [], "placeholder broken on line %d" % number)
                    if kind != "M" and any(n.upper() == "COPIL" for n in names):
                        self.assert_child_line(line, number)
                self.assertLessEqual(found, ALLOWED[kind], "not for a document of kind " + kind)
                self.assertLessEqual(required, found, "missing")
                self.assertEqual(found & forbidden, set(), "must not be used here")

    def test_phrases_keep_their_letters(self):
        """A placeholder whose value is a phrase of the sentence ("comunei", "2 copii") is
        written with small letters, so that the filler does not raise it to capitals."""
        for name in TEMPLATES:
            with self.subTest(template=name):
                _, lines = read_lines(name)
                for written in placeholders("\n".join(lines)):
                    if written.upper() in PHRASES:
                        self.assertRegex(written, "[a-z]", "[%s] would come out in capitals" % written)

    def test_counts_are_not_left_before_their_noun(self):
        """A bare number before "copii" or "tichete" reads "1 copii"; the counted phrase
        placeholders carry the noun that agrees with the number."""
        bare = re.compile(r"\[(NRBENEF|NRCERERI|NRTIC)\][*\s]*(copii|tichete|cereri|familii)", re.I)
        for name in TEMPLATES:
            with self.subTest(template=name):
                with open(os.path.join(SCRIPTS, "templates", os.path.splitext(name)[0] + ".txt"),
                          encoding="utf-8") as f:
                    self.assertEqual(bare.findall(f.read()), [])

    def assert_brace_walk(self, lines, first):
        """The filler's walk: the document group opened in the header, counted from the
        first body line, must close on the last line and not before."""
        balance = 1
        body = [line for line in lines[first:] if line.strip()]
        for i, line in enumerate(body):
            balance += line.count("{") - line.count("}")
            if i < len(body) - 1:
                self.assertGreater(balance, 0, "the document group closes early: " + line[:60])
        self.assertEqual(balance, 0, "the last line does not close the document")
        self.assertEqual(body[-1].strip(), "}", "the closing brace stands alone on the last line")
        opened = sum(line.count("{") - line.count("}") for line in lines[:first])
        self.assertEqual(opened, 1, "the header leaves more than the document group open")

    def assert_child_line(self, line, number):
        where = "child line %d" % number
        self.assertEqual(len(placeholders(line)), 1, where + " holds another placeholder")
        self.assertTrue(line.startswith("\\pard"), where + " does not start a paragraph")
        self.assertTrue(line.rstrip().endswith("\\par"), where + " does not end its paragraph")
        self.assertEqual(len(re.findall(r"\\par(?![a-z])", line)), 1, where + " holds two paragraphs")
        self.assertEqual(line.count("{"), line.count("}"), where + " leaves a group open")


# Sample values of a print, as the records window supplies them; the applicant's first
# name and locality carry Romanian letters, which the filler writes as \uN escapes.
VALUES = {
    "JUDET": "BRAILA", "TIPLOC": "COMUNA", "TIPLOCART": "comunei", "LOCALIT": "Valea Mare",
    "PRIMAR": "IONESCU VASILE", "SECRETAR": "MARIN ELENA", "REFERENT": "DUMITRU ANA",
    "UAT": "PRIMARIA VALEA MARE", "VALTIC": "50", "NRD": "118", "DATAD": "14.10.2026",
    "ANUL": "2026", "STARTDATA": "01.11.2026", "LUNA": "11.2026", "LUNAREC": "Octombrie.2026",
    "MOTIV": "ABSENTE NEMOTIVATE", "REFERAT": "77/13.10.2026", "NRREF": "77", "DATAREF": "13.10.2026",
    "NUMARCOPII": "2 copii", "NUMARTICHETE": "un număr de 2 tichete", "NUMARCERERI": "o cerere",
    "NUMES": "Popescu",
    "PRENUMES": "\u0218TEF\u0102NI\u021aA", "CNPS": "2800101400011", "DLUI": "doamnei",
    "LOCS": "Br\u0103ila", "NRC": "42", "DATAC": "02.09.2026", "NRBENEF": "2",
    "ADRESAS": "strada Unirii nr.5 bloc A2 ap.12", "NRCERERI": "37", "VALOARE": "100",
    "ANSCOLAR": "2026 - 2027", "BITIP": "C.I.", "BISERIA": "XR", "BINR": "123456",
    "STRADAS": "UNIRII", "STRNRS": "5", "BLOCS": "A2", "SCARAS": "B", "ETAJS": "3", "APTS": "12",
    "JUDS": "BRAILA", "TELS": "0722000111", "BEN1": "X", "BEN2": " ", "TVENIT": "1800",
    "VENITM": "450.00",
}
CHILDREN = ["ALBU MARIA - C.N.P. 6210305400012", "ALBU RARES - C.N.P. 5190712400023",
            "ZAMFIR ION - C.N.P. 5200101400034"]
FORM_CHILDREN = [("ALBU", "MARIA", "6210305400012", "GRADINITA NR.1"),
                 ("ZAMFIR", "ION", "5200101400034", "GRADINITA CU PROGRAM PRELUNGIT")]


def safe(value):
    """A value as the filler writes it: braces to parentheses, backslashes doubled,
    control characters to blanks, anything beyond ASCII as a \\uN escape."""
    if not value:
        return b".........."
    out = []
    for ch in value.replace("{", "(").replace("}", ")"):
        code = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif code < 32:
            out.append(" ")
        elif code < 128:
            out.append(ch)
        else:
            out.append("\\u%d?" % (code - 65536 if code > 32767 else code))
    return "".join(out).encode("ascii")


def pairs_for(kind):
    if kind == "C":
        pairs = {k: v for k, v in VALUES.items() if k in ALLOWED["C"]}
        for k in (1, 2, 3, 4):
            child = FORM_CHILDREN[k - 1] if k <= len(FORM_CHILDREN) else ("-",) * 4
            for field, value in zip(("NUMEB", "PRENUMEB", "CNPB", "GRADINITA"), child):
                pairs[field + str(k)] = value
        return pairs, []
    return {k: v for k, v in VALUES.items() if k in ALLOWED[kind] and k != "COPIL"}, CHILDREN


def fill(name, kind):
    """The template filled as the program's filler fills it: header copied as it is,
    placeholders replaced (capitals when written in capitals and longer than 4
    characters), the line holding the child placeholder written once per child."""
    data, lines = read_lines(name)
    pairs, children = pairs_for(kind)
    first = split_header(lines)
    out = [line.encode("ascii") for line in lines[:first]]

    def replace(line, child):
        result, pos = b"", 0
        for m in PLACEHOLDER.finditer(line):
            key = m.group(1).upper()
            value = child if key == "COPIL" else pairs.get(key)
            if value is None:
                continue
            written = m.group(0)
            if len(written) > 4 and not re.search("[a-z]", written):
                value = value.upper()
            result += line[pos:m.start()].encode("ascii") + safe(value)
            pos = m.end()
        return result + line[pos:].encode("ascii")

    for line in lines[first:]:
        if "[COPIL]" in line.upper():
            out.extend(replace(line, child) for child in children)
        else:
            out.append(replace(line, None))
    return b"\n".join(out), pairs, children


class Converted(unittest.TestCase):
    """LibreOffice's reading of each template and of each filled document."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="template_set_")
        cls.filled = {}
        files = []
        for name, (kind, *_rest) in TEMPLATES.items():
            files.append(os.path.join(MODELS, name))
            if kind != "M":
                data, pairs, children = fill(name, kind)
                path = os.path.join(cls.work, "filled_" + name)
                with open(path, "wb") as f:
                    f.write(data)
                files.append(path)
                cls.filled[name] = (pairs, children)
        cls.text = convert(files, cls.work)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_templates_read_as_written(self):
        for name, (kind, _, _, words) in TEMPLATES.items():
            with self.subTest(template=name):
                text = self.text.get(name)
                self.assertTrue(text, "LibreOffice did not convert it")
                _, lines = read_lines(name)
                for written in set(PLACEHOLDER.findall("\n".join(lines))):
                    self.assertIn("[" + written + "]", text, "placeholder not whole in the text")
                for word in words:
                    self.assertIn(word, text)
                odd = {c for c in text if ord(c) > 127} - ROMANIAN - TYPOGRAPHY
                self.assertEqual(odd, set(), "letters other than the Romanian ones")
                self.assertNotRegex(text, r"\\[a-z]{2,}", "RTF control word shown as text")

    def test_filled_documents(self):
        for name, (pairs, children) in self.filled.items():
            with self.subTest(template=name):
                text = self.text.get("filled_" + name)
                self.assertTrue(text, "LibreOffice did not convert the filled document")
                self.assertEqual(PLACEHOLDER.findall(text), [], "placeholder left unfilled")
                _, lines = read_lines(name)
                used = {n.upper() for n in placeholders("\n".join(lines))}
                for key in used - {"COPIL"}:
                    value = pairs[key]
                    self.assertIn(value.upper(), text.upper(), key + " value missing")
                if "COPIL" in used:
                    # One line per child, in the order supplied.
                    shown = [line for line in text.splitlines() if "C.N.P." in line]
                    self.assertEqual(len(shown), len(children))
                    for line, child in zip(shown, children):
                        self.assertIn(child, line)
                if "PRENUMES" in used:
                    self.assertIn("\u0218TEF\u0102NI\u021aA", text, "Romanian letters of a value")
                if "LOCS" in used:
                    capitals = re.search(r"\[LOCS\]", "\n".join(lines))
                    self.assertIn("BR\u0102ILA" if capitals else "Br\u0103ila", text)
                # What the print knows is filled in: the report's number, the recovery's
                # vouchers and sum; dots stay only on the signature lines.
                self.assertNotRegex(text, r"Nr\. \.{5}", "number left as dots")
                self.assertNotRegex(text, r"\.{5,} (tichete|lei)", "count or sum left as dots")
                if name == "Cerere.rtf":
                    self.assertIn("GRADINITA CU PROGRAM PRELUNGIT", text)
                    self.assertIn("Numele și prenumele: - -, CNP -", text, "empty last slot")


def convert(files, work):
    """One LibreOffice run for all files (a start costs seconds); text keyed by name."""
    soffice = shutil.which("soffice")
    if soffice is None:
        raise RuntimeError("soffice not found: scripts/setup.sh installs libreoffice-writer-nogui")
    out = os.path.join(work, "text")
    profile = "file://" + os.path.join(work, "profile")
    cmd = ["nice", "-n", "10", soffice, "-env:UserInstallation=" + profile, "--headless",
           "--norestore", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", out] + files
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600,
                   check=True)
    texts = {}
    for path in files:
        base = os.path.splitext(os.path.basename(path))[0]
        target = os.path.join(out, base + ".txt")
        if os.path.exists(target):
            with open(target, encoding="utf-8-sig") as f:
                texts[base + ".rtf"] = f.read()
    return texts


class GeneratedFiles(unittest.TestCase):
    """The PDF form and the icon, and the scripts that make every generated file."""

    def test_scripts_reproduce_the_committed_bytes(self):
        cases = [("make_templates.py", None, [n for n in TEMPLATES]),
                 ("make_anexa1_pdf.py", "Anexa1.pdf", None),
                 ("make_archive_icon.py", "ico1.ico", None)]
        with tempfile.TemporaryDirectory() as work:
            for script, single, many in cases:
                with self.subTest(script=script):
                    target = os.path.join(work, single) if single else os.path.join(work, "models")
                    subprocess.run([sys.executable, os.path.join(SCRIPTS, script), target],
                                   check=True, timeout=300)
                    if single:
                        committed = os.path.join(SOURCE, "resources",
                                                 "models" if single.endswith(".pdf") else "",
                                                 single)
                        self.assert_same(target, committed)
                    else:
                        for name in many:
                            self.assert_same(os.path.join(target, name), os.path.join(MODELS, name))

    def assert_same(self, made, committed):
        with open(made, "rb") as a, open(committed, "rb") as b:
            self.assertTrue(a.read() == b.read(), os.path.basename(committed) + " is out of date")

    def test_pdf_form_opens_with_its_title(self):
        pdftotext = shutil.which("pdftotext")
        self.assertIsNotNone(pdftotext, "pdftotext not found: scripts/setup.sh installs poppler-utils")
        result = subprocess.run([pdftotext, "-layout", os.path.join(MODELS, "Anexa1.pdf"), "-"],
                                capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        text = re.sub(r"\s+", " ", result.stdout.decode("utf-8"))
        for words in ("CERERE", "Anexa nr. 1",
                      "pentru acordarea stimulentului educațional sub formă de tichete sociale "
                      "pentru grădiniță", "Subsemnatul", "Semnătura", "județul", "Situația familiei"):
            self.assertIn(words, text)

    def test_icon_holds_the_five_sizes(self):
        with open(os.path.join(SOURCE, "resources", "ico1.ico"), "rb") as f:
            data = f.read()
        reserved, kind, count = struct.unpack_from("<HHH", data, 0)
        self.assertEqual((reserved, kind), (0, 1), "not an icon file")
        sizes = []
        for i in range(count):
            w, h, colours, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
            self.assertEqual((w, h, colours, planes, bits), (w, w, 0, 1, 32))
            image = data[offset:offset + size]
            self.assertEqual(len(image), size, "image runs past the end of the file")
            pixels = decode_png(image)
            self.assertEqual(len(pixels), w * w * 4, "image is not %d px square" % w)
            alpha = pixels[3::4]
            self.assertIn(0, alpha, "no transparent background")
            self.assertIn(255, alpha, "nothing drawn")
            sizes.append(w)
        self.assertEqual(sorted(sizes), [16, 32, 48, 64, 128])


def decode_png(image):
    """RGBA bytes of an 8-bit RGBA PNG, filters undone."""
    assert image[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", None
    while pos < len(image):
        length, kind = struct.unpack_from(">I4s", image, pos)
        body = image[pos + 8:pos + 8 + length]
        assert zlib.crc32(kind + body) == struct.unpack_from(">I", image, pos + 8 + length)[0], "bad CRC"
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack_from(">IIBB", body)
            assert (depth, colour) == (8, 6) and width == height, "not square 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(width):
        ftype, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b, c = prev[x], prev[x - 4] if x >= 4 else 0
            if ftype == 1:
                line[x] = (line[x] + a) & 255
            elif ftype == 2:
                line[x] = (line[x] + b) & 255
            elif ftype == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return b"".join(rows)


if __name__ == "__main__":
    unittest.main(verbosity=2)

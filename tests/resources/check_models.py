#!/usr/bin/python3
"""Checks the model workbooks the program carries, as independent readers see them.

Usage: check_models.py SOURCE_FOLDER

python3-openpyxl reads every model of resources/models: the cells the reports rely on hold
their texts, the tags are the ones their report replaces, the model row holds the columns
its report's rows carry, dates and amounts have their number formats, the table is
bordered, every data cell wraps or is wide enough for the longest value its column stores
(the table definitions in src/core/services/Schema.cpp) and no data row has a fixed height,
totals end on the model row so that they grow with it, the page is A4 and fits its width. LibreOffice converts every model to PDF (one page per sheet) and its first
sheet to CSV without error. The script that makes the models must give the committed bytes.
"""
import collections
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import openpyxl
from openpyxl.styles.numbers import is_date_format

SOURCE = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.getcwd()
MODELS = os.path.join(SOURCE, "resources", "models")
SCRIPT = os.path.join(SOURCE, "scripts", "make_models.py")

# The cells the reports read or write, model by model: sheet -> {cell: text}.
EXP_B = {
    "A2": "Nr. crt.", "B2": "Beneficiar", "F2": "Solicitant", "H2": "Cerere", "J2": "Gradinita",
    "B3": "Numele", "C3": "Prenumele", "D3": "C.N.P.", "E3": "Stare ajutor", "F3": "Numele", "G3": "Prenumele",
    "H3": "Numar", "I3": "Data",
    "A4": "%NRCRT", "B4": "#NUMEB", "C4": "#PRENUMEB", "D4": "#CNPB", "E4": "#StatutS", "F4": "#NUMES",
    "G4": "#PRENUMES", "H4": "#NRC", "I4": "#DATAC", "J4": "#GRADINITA", "K4": "#DBF",
}
EXP_C = {
    "A3": "Nr. crt.", "B3": "Cerere", "E3": "Solicitant", "H3": "Nr.beneficiari", "J3": "Valoare ajutor",
    "L3": "Calcul ajutor", "P3": "Adresa familiei",
    "B4": "Stare", "C4": "Numar", "D4": "Din data", "E4": "Nume", "F4": "Prenume", "G4": "C.N.P.",
    "H4": "Stabiliti", "I4": "In plata", "J4": "Stabilita", "K4": "In plata", "L4": "Numar membri",
    "M4": "Total venit -lei-", "N4": "Venit mediu", "O4": "Beneficiar de alt ajutor", "P4": "Strada", "Q4": "Nr.",
    "R4": "Bloc", "S4": "Scara", "T4": "Etaj", "U4": "Ap.", "V4": "Localitatea", "W4": "Judetul", "X4": "Telefon",
    "A5": "%NRCRT", "B5": "#STATUT", "C5": "#NRC", "D5": "#DATAC", "E5": "#NUMES", "F5": "#PRENUMES",
    "G5": "#CNPS", "H5": "#NRBENEF", "I5": "#NRBENEFP", "J5": "#TAJUTOR", "K5": "#TAJUTORP", "L5": "#NRMEMBRI",
    "M5": "#TVENIT", "N5": "#VENITM", "O5": "#BENEF", "P5": "#STRADAS", "Q5": "#STRNRS", "R5": "#BLOCS",
    "S5": "#SCARAS", "T5": "#ETAJS", "U5": "#APTS", "V5": "#LOCS", "W5": "#JUDS", "X5": "#TELS", "Z5": "#DBF",
}
ANEXA2 = {
    "A1": "MINISTERUL EDUCAŢIEI NAŢIONALE ŞI CERCETĂRII ŞTIINŢIFICE", "K1": "ANEXA nr.2", "A2": "[GRADINITA]",
    "K2": "la normele metodologice", "A3": "[JUDET], [LOCALIT]",
    "E4": "S I T U A Ţ I A     C E N T R A L I Z A T O A R E",
    "E5": "privind prezenţa preşcolarilor beneficiari ai stimulentului educaţional pentru luna [LUNA]",
    "E6": "an şcolar [ANSCOLAR]",
    "C8": "   Număr de zile din lună cu activitate în grădiniţă conform structurii anului şcolar",
    "A10": "Nr. crt.", "B10": "Numele copilului", "C10": "Prenumele copilului", "D10": "CNP-ul copilului",
    "E10": "Numele reprezentantului", "F10": "Prenumele reprezentantului", "G10": "CNP-ul reprezentantului",
    "H10": "Nr.de absente nemotivate", "I10": "Nr.de absente motivate", "K10": "%",
    "I11": "Nr.de invoiri (<=3)", "J11": "Nr.de absente motivate medical",
    "A12": "%NRCRT", "B12": "#NUMEB", "C12": "#PRENUMEB", "D12": "#CNPB", "E12": "#NUMES", "F12": "#PRENUMES",
    "G12": "#CNPS", "H12": "#ABSNEMOTIV", "I12": "#ABSMOTIV", "J12": "#ABSMED", "L12": "#DBF",
    "B14": "Director unitate de învăţământ,", "H14": "Reprezentant serviciu social din cadrul primariei,",
}
ANEXA4 = {
    "G1": "ANEXA nr.4", "G2": "la normele metodologice", "A3": "S I T U A T I A    A N A L I T I C A",
    "A4": "a tichetelor sociale pentru grădiniţă distribuite titularilor de către unitatea "
          "administrativ-teritorială",
    "C5": "in luna [luna] anul [anul]", "A7": "U.A.T. [UAT]", "A8": "Adresa: [Adresa]", "A9": "Cod fiscal: [CUI]",
    "A11": "Nr. crt.", "B11": "Numele si prenumele titularului tichetelor sociale pentru gradinita",
    "C11": "C.N.P. titular tichete", "D11": "Nr. tichete distribuite",
    "E11": "Seria tichetelor sociale distribuite (de la … la …)", "F11": "Valoarea nominala a tichetului",
    "G11": "Semnatura titularului",
    "A12": "A", "B12": "B", "C12": "C", "D12": "D", "E12": "E", "F12": "F", "G12": "G",
    "A13": "%NRCRT", "B13": "#NUMES", "C13": "#CNPS", "D13": "#NRTIC", "F13": "#VALTIC", "H13": "#DBF",
    "C14": "TOTAL", "D14": "=SUM(D11:D13)",
}
AJPIS2016 = {
    "A1": "U.A.T. [UAT]", "A2": "Nr. crt.",
    "B2": "Numele si prenumele titularului tichetelor sociale pentru gradinita",
    "C2": "Cod numeric personal al titularului tichetelor sociale",
    "D2": "Numarul tichetelor sociale pentru gradinita distribuite nominal", "E2": "Valoarea tichetelor",
    "A3": "%NRCRT", "B3": "#NUMES", "C3": "#CNPS", "D3": "#NRTIC", "E3": "#VALOARE", "F3": "#DBF",
}
AJPIS = {
    "A1": "U.A.T. [UAT]", "A2": "LISTA ",
    "A3": "CU DATELE DE IDENTIFICARE ALE BENEFICIARILOR DE STIMULENT EDUCATIONAL", "A4": "in luna [Luna] anul [ANUL]",
    "A6": "Nr. crt.", "B6": "Nume si prenume reprezentant legal (parinte, asistent maternal, tutore)", "C6": "C.N.P.",
    "D6": "Nume si prenume copil beneficiar", "E6": "C.N.P. copil", "F6": "Cerere",
    "H6": "Denumirea unitații de învățământ", "F7": "Numar", "G7": "Data",
    "A8": "%NRCRT", "B8": "#NUMESOL", "C8": "#CNPS", "D8": "#NUMEBEN", "E8": "#CNPB", "F8": "#NRC", "G8": "#DATAC",
    "H8": "#GRADINITA", "I8": "#DBF",
}
AJPISBZ = {
    "H1": "LISTA", "H2": "CU DATELE DE IDENTIFICARE ALE  BENEFICIARILOR DE STIMULENT EDUCATIONAL",
    "H3": "in luna [LunaStr]     anul ", "I3": "[ANUL]",
    "A4": "Nr. crt.", "B4": "Primăria", "C4": "Luna de raportare", "D4": "Nume copil", "E4": "Prenume copil",
    "F4": "CNP copil", "G4": "Nume reprezentant legal", "H4": "Prenume reprezentant legal",
    "I4": "CNP reprezentant legal", "J4": "Dispoziția de acordare (nr./dată)", "K4": "Valoarea nominala a tichetului",
    "L4": "Seria Tichetului",
    "A5": "%NRCRT", "B5": "[UAT]", "C5": "[LunaStr]", "D5": "#NUMEB", "E5": "#PRENUMEB", "F5": "#CNPB",
    "G5": "#NUMES", "H5": "#PRENUMES", "I5": "#CNPS", "J5": "[DISP]", "K5": "#VALTIC", "M5": "#DBF",
    "C7": "PRIMAR", "G7": "SECRETAR   GENERAL ", "K7": "INTOCMIT  CONSILIER ",
    "C8": "[PRIMAR]", "G8": "[Secretar]", "K8": "[Intocmit]",
}

# The common decisions: the report replaces these tags on the first sheet and fills the
# annex on the second from its row 4 on (7 columns), after rewriting cell A1.
DECISION_TAGS = {"JUDET", "TIPLOC", "LOCALIT", "PRIMAR", "SECRETAR", "VALTIC", "NRD", "ANUL", "DATAD",
                 "TIPLOCART", "STARTDATA", "ANSCOLAR", "REFERAT", "ADRESAS", "NRBEN"}
DECISION_NEEDS = {"NRD", "DATAD", "NRBEN", "VALTIC", "STARTDATA", "PRIMAR", "SECRETAR"}

# Per model file: sheet names, the cells above, the tags its report replaces, the columns of
# its report's rows (for "#FIELD"), the cells that take dates and amounts, and orientation.
CHILD_COLUMNS = {"IDBENEF", "NUMEB", "PRENUMEB", "CNPB", "NUMES", "PRENUMES", "CNPS", "ABSNEMOTIV", "ABSMOTIV",
                 "ABSMED"}
ANNEX4_COLUMNS = {"NUMES", "CNPS", "DATAD", "NRTIC", "VALTIC", "VALOARE"}
REQUEST_COLUMNS = {"IDCERERE", "ANSCOLAR", "STATUT", "NRC", "DATAC", "VALTIC", "NRMEMBRI", "NRBENEF", "NRBENEFP",
                   "TVENIT", "VENITM", "TAJUTOR", "TAJUTORP", "DISPSUSP", "NUMES", "PRENUMES", "CNPS", "BITIP",
                   "BISERIA", "BINR", "STRADAS", "STRNRS", "BLOCS", "SCARAS", "ETAJS", "APTS", "LOCS", "JUDS",
                   "TELS", "BENEF"}
MODELS_EXPECTED = {
    "ExpB.xlsx": dict(sheets=["Export_Benef"], cells=EXP_B, tags=set(), landscape=True, model_row=4,
                       columns={"NUMEB", "PRENUMEB", "CNPB", "STATUTS", "NUMES", "PRENUMES", "NRC", "DATAC",
                                "GRADINITA"},
                       dates=["I4"], amounts=[]),
    "ExpC.xlsx": dict(sheets=["Export_Cereri"], cells=EXP_C, tags=set(), landscape=True, model_row=5,
                       columns=REQUEST_COLUMNS, dates=["D5"], amounts=["J5", "K5", "M5", "N5"]),
    "Anexa2.xlsx": dict(sheets=["Anexa2"], cells=ANEXA2, tags={"GRADINITA", "JUDET", "LOCALIT", "LUNA", "ANSCOLAR"},
                         landscape=True, model_row=12, columns=CHILD_COLUMNS, dates=[], amounts=[]),
    "Anexa4.xlsx": dict(sheets=["Anexa4"], cells=ANEXA4, tags={"UAT", "CUI", "ADRESA", "LUNA", "ANUL"},
                         landscape=False, model_row=13, columns=ANNEX4_COLUMNS, dates=[], amounts=["F13"]),
    "AJPIS2016.xlsx": dict(sheets=["Anexa4_2016"], cells=AJPIS2016, tags={"UAT", "CUI", "ADRESA", "LUNA", "ANUL"},
                            landscape=False, model_row=3, columns=ANNEX4_COLUMNS, dates=[], amounts=["E3"]),
    "AJPIS.xlsx": dict(sheets=["Raport"], cells=AJPIS, tags={"UAT", "LUNA", "ANUL"}, landscape=True, model_row=8,
                        columns={"NUMEBEN", "CNPB", "GRADINITA", "NRC", "DATAC", "NUMESOL", "CNPS"},
                        dates=["G8"], amounts=[]),
    "AJPISBZ.xlsx": dict(sheets=["Sheet1"], cells=AJPISBZ,
                          tags={"UAT", "PRIMAR", "SECRETAR", "INTOCMIT", "DISP", "LUNASTR", "ANUL"},
                          landscape=True, model_row=5,
                          columns={"NUMES", "PRENUMES", "CNPS", "VALTIC", "NRTIC", "DATAD", "NUMEB", "PRENUMEB",
                                   "CNPB"},
                          dates=[], amounts=["K5"]),
}
DECISIONS = ["DispStab.xlsx", "DispAcord.xlsx"]
HAND_FORMS = ["Anexa%d.xlsx" % n for n in (3, 5, 6, 7, 8)]

TAG = re.compile(r"\[([A-Za-z][A-Za-z0-9]*)\]")


def load(name):
    return openpyxl.load_workbook(os.path.join(MODELS, name))


def texts(sheet):
    """Every non-empty cell of a sheet: (coordinate, value)."""
    return [(c.coordinate, c.value) for row in sheet.iter_rows() for c in row if c.value not in (None, "")]


def tags_of(sheet):
    return {m.group(1).upper() for _, v in texts(sheet) if isinstance(v, str) for m in TAG.finditer(v)}


def bordered(cell):
    b = cell.border
    return all(side is not None and side.style for side in (b.left, b.right, b.top, b.bottom))


class ModelCells(unittest.TestCase):
    """What openpyxl finds in each model the reports fill."""

    def test_the_set_is_complete(self):
        present = {n for n in os.listdir(MODELS) if n.endswith(".xlsx")}
        self.assertEqual(present, set(MODELS_EXPECTED) | set(DECISIONS) | set(HAND_FORMS))

    def test_given_cells_hold_their_texts(self):
        for name, model in MODELS_EXPECTED.items():
            book = load(name)
            self.assertEqual(book.sheetnames, model["sheets"], name)
            sheet = book.worksheets[0]
            for ref, text in model["cells"].items():
                with self.subTest(model=name, cell=ref):
                    self.assertEqual(sheet[ref].value, text)

    def test_tags_are_the_ones_the_report_replaces(self):
        # A tag no report replaces would print as "[TAG]" in every document.
        for name, model in MODELS_EXPECTED.items():
            with self.subTest(model=name):
                found = tags_of(load(name).worksheets[0])
                self.assertLessEqual(found, model["tags"])

    def test_one_model_row_with_the_report_columns(self):
        for name, model in MODELS_EXPECTED.items():
            with self.subTest(model=name):
                sheet = load(name).worksheets[0]
                markers = [ref for ref, v in texts(sheet) if isinstance(v, str) and v.strip().upper() == "#DBF"]
                self.assertEqual(len(markers), 1, "one #DBF marker")
                row = sheet[markers[0]].row
                self.assertEqual(row, model["model_row"])
                fields = {v.strip()[1:].upper() for ref, v in texts(sheet)
                          if isinstance(v, str) and v.strip().startswith("#") and v.strip().upper() != "#DBF"}
                outside = [ref for ref, v in texts(sheet) if isinstance(v, str) and sheet[ref].row != row
                           and (v.strip().startswith("#") or v.strip().upper() == "%NRCRT")]
                self.assertEqual(outside, [], "field markers outside the model row are never filled")
                self.assertLessEqual(fields, model["columns"], "columns the report's rows do not carry")
                self.assertIn("%NRCRT", [v for _, v in texts(sheet)])

    def test_model_row_is_a_bordered_table_row_under_bold_headings(self):
        for name, model in MODELS_EXPECTED.items():
            with self.subTest(model=name):
                sheet = load(name).worksheets[0]
                row = model["model_row"]
                marker_column = next(c.column for c in sheet[row] if c.value == "#DBF")
                # The table ends at the last heading; the marker may stand a column or two beyond.
                width = max(c for c in range(1, marker_column) if sheet.cell(row - 1, c).border.bottom.style)
                for column in range(1, width + 1):
                    cell = sheet.cell(row, column)
                    self.assertTrue(bordered(cell), cell.coordinate + " without borders")
                    above = sheet.cell(row - 1, column).border.bottom
                    self.assertTrue(above is not None and above.style, "no heading above " + cell.coordinate)
                    heading = [sheet.cell(r, column) for r in range(1, row) if bordered(sheet.cell(r, column))]
                    if heading[0].value and not re.fullmatch("[A-Z]", str(heading[0].value)):
                        self.assertTrue(heading[0].font.b, heading[0].coordinate + " heading not bold")
                        self.assertTrue(heading[0].alignment.wrap_text, heading[0].coordinate + " does not wrap")

    def test_dates_and_amounts_have_their_formats(self):
        for name, model in MODELS_EXPECTED.items():
            sheet = load(name).worksheets[0]
            for ref in model["dates"]:
                with self.subTest(model=name, date=ref):
                    self.assertTrue(is_date_format(sheet[ref].number_format), sheet[ref].number_format)
            for ref in model["amounts"]:
                with self.subTest(model=name, amount=ref):
                    self.assertIn("#,##0", sheet[ref].number_format)
            with self.subTest(model=name, check="CNP kept as text"):
                for ref, v in texts(sheet):
                    if isinstance(v, str) and v.strip().upper() in ("#CNPS", "#CNPB"):
                        self.assertEqual(sheet[ref].number_format, "@", ref)

    def test_common_decisions(self):
        for name in DECISIONS:
            with self.subTest(model=name):
                book = load(name)
                self.assertEqual(len(book.worksheets), 2)
                decision, annex = book.worksheets
                tags = tags_of(decision)
                self.assertLessEqual(tags, DECISION_TAGS)
                self.assertLessEqual(DECISION_NEEDS, tags)
                # Only the first sheet's tags are replaced; the annex title is written whole.
                self.assertEqual(tags_of(annex), set())
                self.assertIn("A1:G1", {str(r) for r in annex.merged_cells.ranges})
                for column in range(1, 8):
                    self.assertTrue(bordered(annex.cell(4, column)), "pattern row column %d" % column)
                    self.assertIsNone(annex.cell(4, column).value, "the pattern row is written by the report")
                self.assertIn("#,##0", annex["G4"].number_format)
                self.assertEqual(annex["D4"].number_format, "@")

    def test_hand_forms(self):
        for name in HAND_FORMS:
            with self.subTest(model=name):
                sheet = load(name).worksheets[0]
                number = re.search(r"\d", name).group(0)
                self.assertIn("ANEXA nr." + number, [v for _, v in texts(sheet)])
                self.assertEqual(tags_of(sheet), set(), "nothing fills these forms")
                self.assertFalse([v for _, v in texts(sheet) if isinstance(v, str) and v.startswith("#")])
                heads = [c for c in sheet[9] if c.value]
                self.assertGreaterEqual(len(heads), 5)
                self.assertTrue(all(c.font.b and bordered(c) for c in heads))
                self.assertTrue(all(bordered(sheet.cell(r, 2)) for r in range(10, 25)), "bordered rows to fill")


# ---- What the data rows print -------------------------------------------------------------
# A stored value is never cut on paper: each cell of a data row either wraps (its row grows, so
# no data row has a fixed height) or is wide enough for the longest value its column can hold.
# Column widths count the default font's digit width (Arial 10) plus a margin; a capital letter
# takes up to 1.7 of them (W), so a text column holds its longest value only when it wraps or is
# that wide. Numbers never wrap: their columns must be wide enough.

SCHEMA_SOURCE = os.path.join(SOURCE, "src", "core", "services", "Schema.cpp")
WIDEST_CAPITAL = 1.7
MARGIN = 1


def read_schema():
    """Table -> column -> its type, as the program creates the tables."""
    with open(SCHEMA_SOURCE, encoding="utf-8") as f:
        source = f.read()
    tables = {}
    for name, body in re.findall(r"const Columns k(\w+) = \{(.*?)\};", source, re.S):
        tables[name] = dict(re.findall(r'\{"(\w+)", "([A-Z]+(?:\(\d+(?:,\d+)?\))?)"\}', body))
    return tables


SCHEMA = read_schema()


class Text(collections.namedtuple("Text", "length")):
    """A text of at most `length` characters; None: no bound (a setting typed freely)."""


class Digits(collections.namedtuple("Digits", "length")):
    """Digits and points only: a code, a date, a number as its format shows it."""


class Number(collections.namedtuple("Number", "width decimals")):
    """A DECIMAL(width, decimals) column's value."""


def column_value(table, column):
    kind = SCHEMA[table][column]
    if kind == "DATE":
        return Digits(len("dd.mm.yyyy"))
    m = re.fullmatch(r"CHAR\((\d+)\)", kind)
    if m:
        # The personal numeric codes are digits kept as text.
        return Digits(int(m.group(1))) if column.startswith("CNP") else Text(int(m.group(1)))
    return Number(*(int(n) for n in re.fullmatch(r"DECIMAL\((\d+),(\d+)\)", kind).groups()))


def joined(*values):
    return Text(sum(v.length for v in values) + len(values) - 1)


def shown(value, number_format):
    """The value as its cell shows it: a number with the separators and decimals of its format."""
    if not isinstance(value, Number):
        return value
    whole = value.width - (value.decimals + 1 if value.decimals else 0)
    positive = number_format.split(";")[0]
    if "#,##0" not in positive:
        return Digits(value.width)
    decimals = len(positive.split(".")[1]) if "." in positive else 0
    return Digits(whole + (whole - 1) // 3 + (decimals + 1 if decimals else 0))


def needed_width(value):
    if isinstance(value, Digits):
        return value.length + MARGIN
    return None if value.length is None else value.length * WIDEST_CAPITAL + MARGIN


# The running number: at most a sheet's rows.
RUNNING = Digits(len(str(1048576)))
HOLDER_NAME = joined(column_value("Cereri", "NUMES"), column_value("Cereri", "PRENUMES"))
CHILD_NAME = joined(column_value("Benef", "NUMEB"), column_value("Benef", "PRENUMEB"))
# The request's address as the decision annex writes it.
ADDRESS = Text(sum(len(label) + column_value("Cereri", c).length for label, c in
                   (("strada ", "STRADAS"), (" nr.", "STRNRS"), (" bloc ", "BLOCS"), (" scara ", "SCARAS"),
                    (" etaj ", "ETAJS"), (" ap.", "APTS"))))
# The decision as the county list names it: "12 / 05.10.2016".
DECISION_TEXT = Text(10 + len(" / ") + len("dd.mm.yyyy"))
MONTH_NAME = Text(len("Septembrie"))
# The child's status with its request's: "fara disp." is the longest.
COMBINED_STATUS = Text(len("fara disp."))


def fields_of(tables, overrides=None):
    """What each code word of a model row lists, from the tables its report reads (the first
    table that has a column gives it) and the report's own columns."""
    values = {"%NRCRT": RUNNING}
    for table in reversed(tables):
        values.update({"#" + column: column_value(table, column) for column in SCHEMA[table]})
    values.update(overrides or {})
    return values


ANNEX4_FIELDS = fields_of(["Dispozitii", "Cereri"], {"#NUMES": HOLDER_NAME, "#VALTIC": Number(10, 0)})
ROW_VALUES = {
    "ExpB.xlsx": fields_of(["Benef", "Cereri"], {"#STATUTS": COMBINED_STATUS}),
    "ExpC.xlsx": fields_of(["Cereri"]),
    "Anexa2.xlsx": fields_of(["Anx2"]),
    "Anexa4.xlsx": ANNEX4_FIELDS,
    "AJPIS2016.xlsx": ANNEX4_FIELDS,
    "AJPIS.xlsx": fields_of(["Benef", "Cereri"], {"#NUMESOL": HOLDER_NAME, "#NUMEBEN": CHILD_NAME}),
    "AJPISBZ.xlsx": fields_of(["Cereri", "Benef"],
                              {"[UAT]": Text(None), "[LUNASTR]": MONTH_NAME, "[DISP]": DECISION_TEXT}),
}
# The pattern row of the decision annex, column by column.
ANNEX_ROW = [HOLDER_NAME, column_value("Cereri", "CNPS"), CHILD_NAME, column_value("Benef", "CNPB"), ADDRESS,
             column_value("Cereri", "NRBENEF"), column_value("Dispozitii", "VALOARE")]


def data_cells():
    """(model, sheet, cell, the value it prints) for every data cell the reports fill."""
    for name, model in MODELS_EXPECTED.items():
        sheet = load(name).worksheets[0]
        for cell in sheet[model["model_row"]]:
            code = str(cell.value or "").strip().upper()
            if code and code != "#DBF":
                yield name, sheet, cell, ROW_VALUES[name][code]
    for name in DECISIONS:
        annex = load(name).worksheets[1]
        for column, value in enumerate(ANNEX_ROW, start=1):
            yield name, annex, annex.cell(4, column), value


class DataRows(unittest.TestCase):
    maxDiff = None

    def test_every_data_cell_wraps_or_holds_its_longest_value(self):
        cut = []
        for name, sheet, cell, value in data_cells():
            value = shown(value, cell.number_format)
            width = sheet.column_dimensions[cell.column_letter].width
            need = needed_width(value)
            wraps = bool(cell.alignment.wrap_text)
            if isinstance(value, Digits) and width < need:
                cut.append("%s %s: width %s, needs %s for %d digits" % (name, cell.coordinate, width, need,
                                                                        value.length))
            elif isinstance(value, Text) and not wraps and (need is None or width < need):
                cut.append("%s %s: neither wraps nor holds %s characters in width %s"
                           % (name, cell.coordinate, value.length or "unbounded", width))
        self.assertEqual(cut, [])

    def test_data_rows_have_no_fixed_height(self):
        rows = {(name, sheet.title, cell.row) for name, sheet, cell, _ in data_cells()}
        fixed = ["%s %s row %d" % (name, title, row) for name, title, row in sorted(rows)
                 if load(name)[title].row_dimensions[row].height is not None]
        self.assertEqual(fixed, [], "a fixed height keeps a wrapped row from growing")


class Totals(unittest.TestCase):
    """Every SUM ends on the row the report repeats, and starts above it, so that inserting
    rows at that row grows the range over every data row."""

    CASES = [("Anexa4.xlsx", 0, 13), ("DispStab.xlsx", 1, 4), ("DispAcord.xlsx", 1, 4)]

    def test_sums_end_on_the_model_row(self):
        for name, index, row in self.CASES:
            with self.subTest(model=name):
                sheet = load(name).worksheets[index]
                sums = [v for _, v in texts(sheet) if isinstance(v, str) and v.startswith("=SUM(")]
                self.assertTrue(sums, "no total")
                for formula in sums:
                    first, last = map(int, re.fullmatch(r"=SUM\([A-Z]+(\d+):[A-Z]+(\d+)\)", formula).groups())
                    self.assertEqual(last, row, formula)
                    self.assertLess(first, row, formula)

    def test_hand_form_totals_cover_their_rows(self):
        for name in HAND_FORMS:
            with self.subTest(model=name):
                sheet = load(name).worksheets[0]
                for ref, formula in texts(sheet):
                    if isinstance(formula, str) and formula.startswith("="):
                        self.assertRegex(formula, r"^=SUM\((?P<c>[A-Z]+)10:(?P=c)%d\)$" % (sheet[ref].row - 1))


class PageSetup(unittest.TestCase):
    def test_a4_fit_to_width_with_the_orientation_of_the_table(self):
        expected = {name: model["landscape"] for name, model in MODELS_EXPECTED.items()}
        for name in sorted(os.listdir(MODELS)):
            if not name.endswith(".xlsx"):
                continue
            for sheet in load(name).worksheets:
                with self.subTest(model=name, sheet=sheet.title):
                    setup = sheet.page_setup
                    self.assertEqual(str(setup.paperSize), "9", "A4")
                    self.assertTrue(sheet.sheet_properties.pageSetUpPr.fitToPage)
                    self.assertEqual((str(setup.fitToWidth), str(setup.fitToHeight)), ("1", "0"))
                    if name in expected:
                        self.assertEqual(setup.orientation, "landscape" if expected[name] else "portrait")
                    if sheet.title != "Dispozitie":
                        self.assertTrue(sheet.print_title_rows, "heading rows repeat on every page")


class LibreOffice(unittest.TestCase):
    """One LibreOffice run per format for the whole set (a start costs seconds)."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="model_set_")
        cls.files = sorted(os.path.join(MODELS, n) for n in os.listdir(MODELS) if n.endswith(".xlsx"))
        for target in ("pdf", "csv:Text - txt - csv (StarCalc):44,34,76"):
            convert(cls.files, target, cls.work)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_every_sheet_prints_on_one_page(self):
        pdfinfo = shutil.which("pdfinfo")
        self.assertIsNotNone(pdfinfo, "pdfinfo not found: scripts/setup.sh installs poppler-utils")
        for path in self.files:
            name = os.path.basename(path)
            with self.subTest(model=name):
                pdf = os.path.join(self.work, name[:-5] + ".pdf")
                self.assertTrue(os.path.exists(pdf), "LibreOffice did not convert it")
                info = subprocess.run([pdfinfo, pdf], capture_output=True, text=True, timeout=60).stdout
                pages = int(re.search(r"Pages:\s+(\d+)", info).group(1))
                self.assertEqual(pages, len(load(name).worksheets), "a sheet spills over more pages")

    def test_csv_holds_the_cells_openpyxl_reads(self):
        for path in self.files:
            name = os.path.basename(path)
            with self.subTest(model=name):
                target = os.path.join(self.work, name[:-5] + ".csv")
                self.assertTrue(os.path.exists(target), "LibreOffice did not convert it")
                with open(target, encoding="utf-8", newline="") as f:
                    rows = list(csv.reader(f))
                sheet = load(name).worksheets[0]
                for ref, value in texts(sheet):
                    cell = sheet[ref]
                    if isinstance(value, str) and value.startswith("="):
                        continue
                    shown = rows[cell.row - 1][cell.column - 1] if cell.row <= len(rows) else None
                    self.assertEqual(shown, str(value), ref)


def convert(files, target, work):
    soffice = shutil.which("soffice")
    if soffice is None:
        raise RuntimeError("soffice not found: scripts/setup.sh installs libreoffice-calc-nogui")
    profile = "file://" + os.path.join(work, "profile")
    cmd = ["nice", "-n", "10", soffice, "-env:UserInstallation=" + profile, "--headless", "--norestore",
           "--convert-to", target, "--outdir", work] + files
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600, check=True)


class Generated(unittest.TestCase):
    def test_script_reproduces_the_committed_bytes(self):
        with tempfile.TemporaryDirectory() as work:
            subprocess.run([sys.executable, SCRIPT, work], check=True, timeout=120)
            made = sorted(os.listdir(work))
            self.assertEqual(made, sorted(n for n in os.listdir(MODELS) if n.endswith(".xlsx")))
            for name in made:
                with self.subTest(model=name), open(os.path.join(work, name), "rb") as a, \
                        open(os.path.join(MODELS, name), "rb") as b:
                    self.assertTrue(a.read() == b.read(), name + " is out of date: run scripts/make_models.py")


if __name__ == "__main__":
    unittest.main(verbosity=2)

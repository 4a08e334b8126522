#!/usr/bin/env python3
"""Writes the model workbooks (.xlsx) the program carries, from their description below.

Usage: make_models.py [OUTPUT_FOLDER]   (default: resources/models)

Each model is described in Python data: its sheets, the text of each cell, merged ranges,
column widths, row heights, page set-up. The workbooks are plain Office Open XML written
with the standard library alone, byte for byte the same on every run: fixed entry order
and timestamps, styles and shared strings numbered in order of first use, no dates.

The filler reads the models by one convention: "[TAG]" anywhere in a cell is replaced by
the report; "#DBF" marks the model row, repeated once per record; in it "#FIELD" takes the
record's column and "%NRCRT" its running number. Rows below the model row (totals,
signatures) move down as rows are inserted, and a SUM whose range ends at the model row
grows with them, so every total here starts above the model row and ends on it.
"""
import collections
import os
import re
import sys
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, "..", "resources", "models")

# ---- Styles ---------------------------------------------------------------------------

Style = collections.namedtuple(
    "Style", "bold italic size border h v wrap fmt", defaults=(False, False, 10, False, None, "center", False, None))

DATE_FORMAT = "dd.mm.yyyy"
MONEY = "#,##0"
MONEY_CENTS = "#,##0.00"
TEXT_FORMAT = "@"
MONEY_HIDE_ZERO = "#,##0;-#,##0;"

PLAIN = Style()
BOLD = Style(bold=True)
TITLE = Style(bold=True, size=12, h="center")
TITLE_LEFT = Style(bold=True, size=11)
CENTER_BOLD = Style(bold=True, h="center")
SUBTITLE = Style(bold=True, h="center", wrap=True)
RIGHT = Style(h="right")
RIGHT_BOLD = Style(bold=True, h="right")
HEAD = Style(bold=True, size=9, border=True, h="center", wrap=True)
LETTER = Style(italic=True, size=8, border=True, h="center")
CELL = Style(border=True)
# What a clerk typed is never cut on paper: its cell wraps and the row grows to hold it (data
# rows have no fixed height); numbers and codes get columns wide enough instead.
TEXT = Style(border=True, wrap=True)
CENTER_TEXT = Style(border=True, h="center", wrap=True)
CENTER = Style(border=True, h="center")
CNP = Style(border=True, h="center", fmt=TEXT_FORMAT)
NUMBER = Style(border=True, h="right")
AMOUNT = Style(border=True, h="right", fmt=MONEY)
AMOUNT_CENTS = Style(border=True, h="right", fmt=MONEY_CENTS)
DATE = Style(border=True, h="center", fmt=DATE_FORMAT)
TOTAL_LABEL = Style(bold=True, border=True, h="right")
TOTAL = Style(bold=True, border=True, h="right", fmt=MONEY)
# A total of a form filled by hand: an empty form shows no "0".
HAND_TOTAL = Style(bold=True, border=True, h="right", fmt=MONEY_HIDE_ZERO)
MARKER = Style(italic=True, size=8)
SIGNATURE = CENTER_BOLD
SIGN_LINE = Style(h="center")
PARAGRAPH = Style(size=11, h="justify", v="top", wrap=True)
PARAGRAPH_BOLD = Style(bold=True, size=11, h="center", v="top", wrap=True)
HEADER_LINE = Style(bold=True, size=11)

DOTS = "." * 40


class Formula(str):
    """A cell formula, written without its leading "=" and without a cached value:
    every reader recalculates it on opening (calcPr fullCalcOnLoad)."""


# ---- Sheets ---------------------------------------------------------------------------

def column_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n


def column_letters(n):
    letters = ""
    while n:
        n, rest = divmod(n - 1, 26)
        letters = chr(65 + rest) + letters
    return letters


def split_ref(ref):
    m = re.fullmatch(r"([A-Z]+)(\d+)", ref)
    return int(m.group(2)), column_number(m.group(1))


class Sheet:
    def __init__(self, name, widths, landscape=False, repeat_rows=None):
        self.name = name
        self.widths = widths  # column letters -> width in characters
        self.landscape = landscape
        self.repeat_rows = repeat_rows  # (first, last) heading rows printed on every page
        self.cells = {}  # (row, column) -> (value, style)
        self.merges = []
        self.heights = {}

    def put(self, ref, value, style=PLAIN):
        self.cells[split_ref(ref)] = (value, style)

    def merge(self, ref, value, style):
        """A merged range: the text in its first cell, the style (borders) on every cell."""
        first, last = ref.split(":")
        (r1, c1), (r2, c2) = split_ref(first), split_ref(last)
        for r in range(r1, r2 + 1):
            for c in range(c1, c2 + 1):
                self.cells[(r, c)] = ("", style)
        self.cells[(r1, c1)] = (value, style)
        self.merges.append(ref)

    def row(self, number, first_column, values, styles):
        """Consecutive cells of one row; `styles` is one style or one per value."""
        if isinstance(styles, Style):
            styles = [styles] * len(values)
        start = column_number(first_column)
        for i, (value, style) in enumerate(zip(values, styles)):
            self.cells[(number, start + i)] = (value, style)

    def height(self, row, points):
        self.heights[row] = points

    def extent(self):
        rows = [r for r, _ in self.cells]
        columns = [c for _, c in self.cells]
        return max(rows), max(columns)


def paragraph_height(text, width, points=11):
    """Height of a wrapped paragraph of `text` over `width` characters of the default
    font: a line of 11-point text holds about one character per width unit."""
    per_line = max(1, int(width * 1.05 * 10 / points))
    lines, used = 1, 0
    for word in text.split():
        if used and used + 1 + len(word) > per_line:
            lines, used = lines + 1, len(word)
        else:
            used += (1 if used else 0) + len(word)
    return round(lines * points * 1.32 + 3, 2)


# ---- The models -----------------------------------------------------------------------

def signatures(sheet, row, pairs):
    """Signature block: role captions on `row`, dotted lines two rows below."""
    for column, caption in pairs:
        sheet.put(column + str(row), caption, SIGNATURE)
        sheet.put(column + str(row + 2), DOTS, SIGN_LINE)


def export_benef():
    s = Sheet("Export_Benef", {"A": 8, "B": 18, "C": 20, "D": 15, "E": 14, "F": 18, "G": 20, "H": 11, "I": 11,
                               "J": 32, "K": 6}, landscape=True, repeat_rows=(2, 3))
    s.put("A1", "Lista copiilor beneficiari", TITLE_LEFT)
    s.merge("A2:A3", "Nr. crt.", HEAD)
    s.merge("B2:E2", "Beneficiar", HEAD)
    s.merge("F2:G2", "Solicitant", HEAD)
    s.merge("H2:I2", "Cerere", HEAD)
    s.merge("J2:J3", "Gradinita", HEAD)
    s.row(3, "B", ["Numele", "Prenumele", "C.N.P.", "Stare ajutor", "Numele", "Prenumele", "Numar", "Data"], HEAD)
    s.row(4, "A", ["%NRCRT", "#NUMEB", "#PRENUMEB", "#CNPB", "#StatutS", "#NUMES", "#PRENUMES", "#NRC", "#DATAC",
                   "#GRADINITA"], [CENTER, TEXT, TEXT, CNP, CENTER_TEXT, TEXT, TEXT, CENTER, DATE, TEXT])
    s.put("K4", "#DBF", MARKER)
    s.height(3, 15)
    return [s]


def export_cereri():
    widths = {"A": 8, "B": 14, "C": 11, "D": 11, "E": 16, "F": 18, "G": 15, "H": 9, "I": 9, "J": 14, "K": 14,
              "L": 9, "M": 14, "N": 13, "O": 11, "P": 20, "Q": 6, "R": 7, "S": 6, "T": 6, "U": 6, "V": 16,
              "W": 14, "X": 13, "Z": 6}
    s = Sheet("Export_Cereri", widths, landscape=True, repeat_rows=(3, 4))
    s.put("A1", "Lista cererilor", TITLE_LEFT)
    s.merge("A3:A4", "Nr. crt.", HEAD)
    for ref, text in [("B3:D3", "Cerere"), ("E3:G3", "Solicitant"), ("H3:I3", "Nr.beneficiari"),
                      ("J3:K3", "Valoare ajutor"), ("L3:O3", "Calcul ajutor"), ("P3:X3", "Adresa familiei")]:
        s.merge(ref, text, HEAD)
    s.row(4, "B", ["Stare", "Numar", "Din data", "Nume", "Prenume", "C.N.P.", "Stabiliti", "In plata", "Stabilita",
                   "In plata", "Numar membri", "Total venit -lei-", "Venit mediu", "Beneficiar de alt ajutor",
                   "Strada", "Nr.", "Bloc", "Scara", "Etaj", "Ap.", "Localitatea", "Judetul", "Telefon"], HEAD)
    s.row(5, "A", ["%NRCRT", "#STATUT", "#NRC", "#DATAC", "#NUMES", "#PRENUMES", "#CNPS", "#NRBENEF", "#NRBENEFP",
                   "#TAJUTOR", "#TAJUTORP", "#NRMEMBRI", "#TVENIT", "#VENITM", "#BENEF", "#STRADAS", "#STRNRS",
                   "#BLOCS", "#SCARAS", "#ETAJS", "#APTS", "#LOCS", "#JUDS", "#TELS"],
          [CENTER, TEXT, CENTER, DATE, TEXT, TEXT, CNP, NUMBER, NUMBER, AMOUNT, AMOUNT, NUMBER, AMOUNT,
           AMOUNT_CENTS, CENTER_TEXT, TEXT, CENTER_TEXT, CENTER_TEXT, CENTER_TEXT, CENTER_TEXT, CENTER_TEXT, TEXT,
           TEXT, TEXT])
    s.put("Z5", "#DBF", MARKER)
    s.height(4, 38)
    return [s]


def anexa2():
    s = Sheet("Anexa2", {"A": 8, "B": 17, "C": 17, "D": 15, "E": 17, "F": 17, "G": 15, "H": 11, "I": 11, "J": 12,
                         "K": 7, "L": 6}, landscape=True, repeat_rows=(10, 11))
    s.put("A1", "MINISTERUL EDUCAŢIEI NAŢIONALE ŞI CERCETĂRII ŞTIINŢIFICE", BOLD)
    s.put("K1", "ANEXA nr.2", RIGHT_BOLD)
    s.put("A2", "[GRADINITA]", BOLD)
    s.put("K2", "la normele metodologice", RIGHT)
    s.put("A3", "[JUDET], [LOCALIT]", BOLD)
    # The title lines stand in column E as the reports expect; centred, they spread over
    # the empty cells on both sides.
    s.put("E4", "S I T U A Ţ I A     C E N T R A L I Z A T O A R E", TITLE)
    s.put("E5", "privind prezenţa preşcolarilor beneficiari ai stimulentului educaţional pentru luna [LUNA]",
          CENTER_BOLD)
    s.put("E6", "an şcolar [ANSCOLAR]", CENTER_BOLD)
    s.put("C8", "   Număr de zile din lună cu activitate în grădiniţă conform structurii anului şcolar", PLAIN)
    s.put("I8", "", CENTER)
    headings = ["Nr. crt.", "Numele copilului", "Prenumele copilului", "CNP-ul copilului", "Numele reprezentantului",
                "Prenumele reprezentantului", "CNP-ul reprezentantului", "Nr.de absente nemotivate"]
    for i, text in enumerate(headings):
        column = column_letters(i + 1)
        s.merge("%s10:%s11" % (column, column), text, HEAD)
    s.merge("I10:J10", "Nr.de absente motivate", HEAD)
    s.row(11, "I", ["Nr.de invoiri (<=3)", "Nr.de absente motivate medical"], HEAD)
    s.merge("K10:K11", "%", HEAD)
    s.row(12, "A", ["%NRCRT", "#NUMEB", "#PRENUMEB", "#CNPB", "#NUMES", "#PRENUMES", "#CNPS", "#ABSNEMOTIV",
                    "#ABSMOTIV", "#ABSMED", ""],
          [CENTER, TEXT, TEXT, CNP, TEXT, TEXT, CNP, NUMBER, NUMBER, NUMBER, NUMBER])
    s.put("L12", "#DBF", MARKER)
    s.put("B14", "Director unitate de învăţământ,", SIGNATURE)
    s.put("H14", "Reprezentant serviciu social din cadrul primariei,", SIGNATURE)
    s.put("B15", DOTS, SIGN_LINE)
    s.put("G15", DOTS, SIGN_LINE)
    s.height(10, 26)
    s.height(11, 38)
    return [s]


def anexa4():
    s = Sheet("Anexa4", {"A": 8, "B": 34, "C": 16, "D": 12, "E": 24, "F": 14, "G": 16, "H": 6},
              repeat_rows=(11, 12))
    s.put("G1", "ANEXA nr.4", RIGHT_BOLD)
    s.put("G2", "la normele metodologice", RIGHT)
    s.merge("A3:G3", "S I T U A T I A    A N A L I T I C A", TITLE)
    s.merge("A4:G4", "a tichetelor sociale pentru grădiniţă distribuite titularilor de către unitatea "
                     "administrativ-teritorială", SUBTITLE)
    s.merge("C5:E5", "in luna [luna] anul [anul]", CENTER_BOLD)
    s.put("A7", "U.A.T. [UAT]", BOLD)
    s.put("A8", "Adresa: [Adresa]")
    s.put("A9", "Cod fiscal: [CUI]")
    s.row(11, "A", ["Nr. crt.", "Numele si prenumele titularului tichetelor sociale pentru gradinita",
                    "C.N.P. titular tichete", "Nr. tichete distribuite",
                    "Seria tichetelor sociale distribuite (de la … la …)", "Valoarea nominala a tichetului",
                    "Semnatura titularului"], HEAD)
    s.row(12, "A", list("ABCDEFG"), LETTER)
    s.row(13, "A", ["%NRCRT", "#NUMES", "#CNPS", "#NRTIC", "", "#VALTIC", ""],
          [CENTER, TEXT, CNP, NUMBER, CELL, AMOUNT, CELL])
    s.put("H13", "#DBF", MARKER)
    s.row(14, "A", ["", "", "TOTAL", Formula("SUM(D11:D13)")], [PLAIN, PLAIN, TOTAL_LABEL, TOTAL])
    signatures(s, 17, [("B", "Primar,"), ("E", "Întocmit,")])
    s.height(4, 30)
    s.height(11, 52)
    return [s]


def ajpis2016():
    s = Sheet("Anexa4_2016", {"A": 8, "B": 40, "C": 20, "D": 20, "E": 14, "F": 6}, repeat_rows=(2, 2))
    s.put("A1", "U.A.T. [UAT]", TITLE_LEFT)
    s.row(2, "A", ["Nr. crt.", "Numele si prenumele titularului tichetelor sociale pentru gradinita",
                   "Cod numeric personal al titularului tichetelor sociale",
                   "Numarul tichetelor sociale pentru gradinita distribuite nominal", "Valoarea tichetelor"], HEAD)
    s.row(3, "A", ["%NRCRT", "#NUMES", "#CNPS", "#NRTIC", "#VALOARE"], [CENTER, TEXT, CNP, NUMBER, AMOUNT])
    s.put("F3", "#DBF", MARKER)
    s.height(2, 52)
    return [s]


def ajpis():
    s = Sheet("Raport", {"A": 8, "B": 34, "C": 15, "D": 30, "E": 15, "F": 11, "G": 11, "H": 32, "I": 6},
              landscape=True, repeat_rows=(6, 7))
    s.put("A1", "U.A.T. [UAT]", TITLE_LEFT)
    s.merge("A2:H2", "LISTA ", TITLE)
    s.merge("A3:H3", "CU DATELE DE IDENTIFICARE ALE BENEFICIARILOR DE STIMULENT EDUCATIONAL", TITLE)
    s.merge("A4:H4", "in luna [Luna] anul [ANUL]", CENTER_BOLD)
    for column, text in [("A", "Nr. crt."),
                         ("B", "Nume si prenume reprezentant legal (parinte, asistent maternal, tutore)"),
                         ("C", "C.N.P."), ("D", "Nume si prenume copil beneficiar"), ("E", "C.N.P. copil"),
                         ("H", "Denumirea unitații de învățământ")]:
        s.merge("%s6:%s7" % (column, column), text, HEAD)
    s.merge("F6:G6", "Cerere", HEAD)
    s.row(7, "F", ["Numar", "Data"], HEAD)
    s.row(8, "A", ["%NRCRT", "#NUMESOL", "#CNPS", "#NUMEBEN", "#CNPB", "#NRC", "#DATAC", "#GRADINITA"],
          [CENTER, TEXT, CNP, TEXT, CNP, CENTER, DATE, TEXT])
    s.put("I8", "#DBF", MARKER)
    signatures(s, 11, [("B", "Primar,"), ("H", "Întocmit,")])
    s.height(6, 20)
    s.height(7, 30)
    return [s]


def ajpisbz():
    s = Sheet("Sheet1", {"A": 8, "B": 22, "C": 12, "D": 16, "E": 16, "F": 15, "G": 16, "H": 18, "I": 15, "J": 18,
                         "K": 11, "L": 14, "M": 6}, landscape=True, repeat_rows=(4, 4))
    s.put("H1", "LISTA", TITLE)
    s.put("H2", "CU DATELE DE IDENTIFICARE ALE  BENEFICIARILOR DE STIMULENT EDUCATIONAL", TITLE)
    # The month and the year meet across two cells: "in luna Mai     anul " | "2026".
    s.put("H3", "in luna [LunaStr]     anul ", RIGHT_BOLD)
    s.put("I3", "[ANUL]", BOLD)
    s.row(4, "A", ["Nr. crt.", "Primăria", "Luna de raportare", "Nume copil", "Prenume copil", "CNP copil",
                   "Nume reprezentant legal", "Prenume reprezentant legal", "CNP reprezentant legal",
                   "Dispoziția de acordare (nr./dată)", "Valoarea nominala a tichetului", "Seria Tichetului"], HEAD)
    s.row(5, "A", ["%NRCRT", "[UAT]", "[LunaStr]", "#NUMEB", "#PRENUMEB", "#CNPB", "#NUMES", "#PRENUMES", "#CNPS",
                   "[DISP]", "#VALTIC", ""],
          [CENTER, TEXT, CENTER_TEXT, TEXT, TEXT, CNP, TEXT, TEXT, CNP, CENTER_TEXT, AMOUNT, CELL])
    s.put("M5", "#DBF", MARKER)
    s.row(7, "C", ["PRIMAR"], SIGNATURE)
    s.put("G7", "SECRETAR   GENERAL ", SIGNATURE)
    s.put("K7", "INTOCMIT  CONSILIER ", SIGNATURE)
    s.put("C8", "[PRIMAR]", SIGN_LINE)
    s.put("G8", "[Secretar]", SIGN_LINE)
    s.put("K8", "[Intocmit]", SIGN_LINE)
    s.height(4, 40)
    return [s]


# The decision text of the two common decisions: (first sentence of the object, Art. 1,
# Art. 2). Their first sheet is the decision, their second the annex the report fills.
DECISIONS = {
    "Stab": ("privind stabilirea dreptului la stimulentul educațional sub formă de tichete sociale "
             "pentru grădiniță în anul școlar [ANSCOLAR]",
             "Începând cu data de [STARTDATA] se stabilește dreptul la stimulentul educațional sub formă de "
             "tichete sociale pentru grădiniță, în anul școlar [ANSCOLAR], pentru un număr de [NRBEN] copii "
             "preșcolari din familiile titularilor cuprinși în anexa care face parte integrantă din prezenta "
             "dispoziție.",
             "Stimulentul educațional se acordă lunar, în valoare de [VALTIC] lei pentru fiecare copil, sub "
             "condiția frecventării zilnice a grădiniței, în condițiile legii."),
    "Acord": ("privind acordarea tichetelor sociale pentru grădiniță",
              "Se acordă tichete sociale pentru grădiniță, începând cu data de [STARTDATA], pentru un număr de "
              "[NRBEN] copii preșcolari din familiile titularilor cuprinși în anexa care face parte integrantă "
              "din prezenta dispoziție, care au îndeplinit condițiile de frecvență la grădiniță.",
              "Valoarea nominală a unui tichet social pentru grădiniță este de [VALTIC] lei pentru fiecare "
              "copil; pentru fiecare titular se acordă valoarea înscrisă în anexă."),
}


def decision(kind):
    purpose, article1, article2 = DECISIONS[kind]
    width = 96  # columns A to F
    d = Sheet("Dispozitie", {"A": 16, "B": 16, "C": 16, "D": 16, "E": 16, "F": 16})
    for row, text in enumerate(["ROMÂNIA", "JUDEȚUL [JUDET]", "[TIPLOC] [LOCALIT]", "PRIMAR"], start=1):
        d.put("A%d" % row, text, HEADER_LINE)
    d.merge("A6:F6", "DISPOZIȚIE", Style(bold=True, size=14, h="center"))
    d.merge("A7:F7", "nr. [NRD] din [DATAD]", Style(bold=True, size=11, h="center"))
    d.merge("A8:F8", purpose, PARAGRAPH_BOLD)
    d.height(8, paragraph_height(purpose, width))
    body = [
        (PARAGRAPH, "Primarul [TIPLOCART] [LOCALIT], județul [JUDET],"),
        (PARAGRAPH, "Având în vedere referatul compartimentului de asistență socială nr. [REFERAT];"),
        (PARAGRAPH, "În conformitate cu prevederile Legii nr. 248/2015 privind stimularea participării în "
                    "învățământul preșcolar a copiilor provenind din familii defavorizate, cu modificările și "
                    "completările ulterioare, și ale normelor metodologice de aplicare a acesteia;"),
        (PARAGRAPH, "În temeiul prevederilor Ordonanței de urgență a Guvernului nr. 57/2019 privind Codul "
                    "administrativ, cu modificările și completările ulterioare,"),
        (PARAGRAPH_BOLD, "D I S P U N E :"),
        (PARAGRAPH, "Art. 1. – " + article1),
        (PARAGRAPH, "Art. 2. – " + article2),
        (PARAGRAPH, "Art. 3. – Împotriva prezentei dispoziții persoanele interesate se pot adresa instanței de "
                    "contencios administrativ, în condițiile Legii contenciosului administrativ nr. 554/2004, cu "
                    "modificările și completările ulterioare."),
        (PARAGRAPH, "Art. 4. – Compartimentul de asistență socială din aparatul de specialitate al primarului "
                    "duce la îndeplinire prevederile prezentei dispoziții."),
        (PARAGRAPH, "Art. 5. – Prezenta dispoziție se înregistrează în registrul dispozițiilor primarului pe anul "
                    "[ANUL] și se comunică titularilor, compartimentului de asistență socială, Instituției "
                    "Prefectului – județul [JUDET] și Agenției Județene pentru Plăți și Inspecție Socială [JUDET]."),
    ]
    row = 10
    for style, text in body:
        d.merge("A%d:F%d" % (row, row), text, style)
        d.height(row, paragraph_height(text, width))
        row += 1
    row += 2
    d.merge("A%d:C%d" % (row, row), "PRIMAR,", SIGNATURE)
    d.merge("D%d:F%d" % (row, row), "Avizat pentru legalitate,", SIGNATURE)
    d.merge("A%d:C%d" % (row + 1, row + 1), "[PRIMAR]", SIGN_LINE)
    d.merge("D%d:F%d" % (row + 1, row + 1), "SECRETAR,", SIGNATURE)
    d.merge("D%d:F%d" % (row + 2, row + 2), "[SECRETAR]", SIGN_LINE)

    # The annex: row 1 the title (rewritten by the report), rows 2 and 3 the headings,
    # row 4 the pattern row copied once per request and once per child.
    a = Sheet("Anexa", {"A": 30, "B": 15, "C": 30, "D": 15, "E": 48, "F": 9, "G": 14}, landscape=True,
              repeat_rows=(2, 3))
    a.merge("A1:G1", "ANEXA la DISPOZITIA NR. ........ / ........", TITLE)
    a.merge("A2:B2", "Titular (reprezentant legal)", HEAD)
    a.merge("C2:D2", "Copil beneficiar", HEAD)
    a.merge("E2:E3", "Adresa", HEAD)
    a.merge("F2:F3", "Nr. copii", HEAD)
    a.merge("G2:G3", "Valoare lunara (lei)", HEAD)
    a.row(3, "A", ["Nume si prenume", "C.N.P.", "Nume si prenume", "C.N.P."], HEAD)
    a.row(4, "A", [""] * 7, [TEXT, CNP, TEXT, CNP, TEXT, NUMBER, AMOUNT])
    a.row(5, "E", ["TOTAL", Formula("SUM(F3:F4)"), Formula("SUM(G3:G4)")], [TOTAL_LABEL, TOTAL, TOTAL])
    signatures(a, 8, [("A", "PRIMAR,"), ("E", "Avizat pentru legalitate, SECRETAR,")])
    a.height(3, 15)
    return [d, a]


# The remaining forms of the set, which the office fills by hand: (title lines, columns
# with their widths, which columns take amounts and are summed, signatures).
SERIES_COLUMNS = [("Nr. crt.", 6), ("Seria tichetelor (de la … la …)", 32), ("Număr tichete", 14),
                  ("Valoarea nominală (lei)", 14), ("Valoarea totală (lei)", 16)]
MONTH_LINE = "în luna ............ anul ........"
MAYOR_AND_CLERK = [("B", "Primar,"), ("E", "Întocmit,")]
HAND_FORMS = {
    3: (["SITUAȚIA CENTRALIZATOARE",
         "privind numărul beneficiarilor și necesarul de tichete sociale pentru grădiniță", MONTH_LINE],
        [("Nr. crt.", 6), ("Unitatea de învățământ", 36), ("Număr copii beneficiari", 14),
         ("Număr tichete necesare", 14), ("Valoarea nominală a tichetului (lei)", 14),
         ("Valoarea totală (lei)", 14), ("Observații", 24)],
        [3, 4, 6], [("B", "Primar,"), ("F", "Întocmit,")]),
    5: (["PROCES-VERBAL DE PREDARE-PRIMIRE", "a tichetelor sociale pentru grădiniță",
         "încheiat astăzi ......................"],
        SERIES_COLUMNS + [("Observații", 26)], [3, 5], [("B", "Am predat,"), ("E", "Am primit,")]),
    6: (["SITUAȚIA", "tichetelor sociale pentru grădiniță nedistribuite titularilor", MONTH_LINE],
        SERIES_COLUMNS + [("Motivul nedistribuirii", 32)], [3, 5], MAYOR_AND_CLERK),
    7: (["SITUAȚIA", "tichetelor sociale pentru grădiniță anulate, pierdute sau deteriorate", MONTH_LINE],
        SERIES_COLUMNS + [("Situația (anulat / pierdut / deteriorat)", 32)], [3, 5], MAYOR_AND_CLERK),
    8: (["RAPORT", "privind tichetele sociale pentru grădiniță primite, distribuite și rămase",
         "în anul școlar ....................."],
        [("Nr. crt.", 6), ("Luna", 14), ("Număr tichete primite", 14), ("Număr tichete distribuite", 14),
         ("Număr tichete rămase", 14), ("Valoarea tichetelor distribuite (lei)", 18), ("Observații", 28)],
        [3, 4, 5, 6], [("B", "Primar,"), ("F", "Întocmit,")]),
}
HAND_ROWS = 15


def hand_form(number):
    titles, columns, summed, signers = HAND_FORMS[number]
    last = column_letters(len(columns))
    width = sum(w for _, w in columns)
    s = Sheet("Anexa%d" % number, {column_letters(i + 1): w for i, (_, w) in enumerate(columns)},
              landscape=width > 110, repeat_rows=(9, 9))
    s.put(last + "1", "ANEXA nr.%d" % number, RIGHT_BOLD)
    s.put(last + "2", "la normele metodologice", RIGHT)
    s.put("A1", "U.A.T. ..............................................", BOLD)
    s.put("A2", "Județul ..........................................", BOLD)
    for i, text in enumerate(titles):
        s.merge("A%d:%s%d" % (4 + i, last, 4 + i), text, TITLE if i == 0 else CENTER_BOLD)
    s.row(9, "A", [c for c, _ in columns], HEAD)
    s.height(9, 40)
    first, stop = 10, 10 + HAND_ROWS
    for r in range(first, stop):
        s.put("A%d" % r, r - first + 1, CENTER)
        for c in range(2, len(columns) + 1):
            style = AMOUNT if c in summed else CELL
            s.cells[(r, c)] = ("", style)
        s.height(r, 18)
    s.put("B%d" % stop, "TOTAL", TOTAL_LABEL)
    for c in range(3, len(columns) + 1):
        letter = column_letters(c)
        s.put("%s%d" % (letter, stop), Formula("SUM(%s%d:%s%d)" % (letter, first, letter, stop - 1))
              if c in summed else "", HAND_TOTAL)
    signatures(s, stop + 3, signers)
    return [s]


# Resource name (and the file name under resources/models) -> the function that makes its sheets.
MODELS = [
    ("DispStab", lambda: decision("Stab")),
    ("DispAcord", lambda: decision("Acord")),
    ("Anexa2", anexa2),
    ("Anexa3", lambda: hand_form(3)),
    ("Anexa4", anexa4),
    ("Anexa5", lambda: hand_form(5)),
    ("Anexa6", lambda: hand_form(6)),
    ("Anexa7", lambda: hand_form(7)),
    ("Anexa8", lambda: hand_form(8)),
    ("AJPIS", ajpis),
    ("AJPIS2016", ajpis2016),
    ("AJPISBZ", ajpisbz),
    ("ExpB", export_benef),
    ("ExpC", export_cereri),
]

# ---- Office Open XML ------------------------------------------------------------------

NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
NS_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NS_PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
DECLARATION = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


def text_node(tag, text):
    keep = ' xml:space="preserve"' if text != text.strip() or "  " in text else ""
    return "<%s%s>%s</%s>" % (tag, keep, escape(text), tag)


class StyleTable:
    """Fonts, borders, number formats and cell formats, numbered in order of first use."""

    def __init__(self):
        self.fonts, self.borders, self.formats, self.xfs = [(False, False, 10)], [False], [], [PLAIN]

    def index(self, style):
        for table, key in ((self.fonts, (style.bold, style.italic, style.size)), (self.borders, style.border)):
            if key not in table:
                table.append(key)
        if style.fmt and style.fmt not in self.formats:
            self.formats.append(style.fmt)
        if style not in self.xfs:
            self.xfs.append(style)
        return self.xfs.index(style)

    def format_id(self, fmt):
        builtin = {None: 0, MONEY: 3, MONEY_CENTS: 4, TEXT_FORMAT: 49}
        return builtin[fmt] if fmt in builtin else 164 + self.formats.index(fmt)

    def xml(self):
        custom = [f for f in self.formats if self.format_id(f) >= 164]
        out = [DECLARATION, '<styleSheet xmlns="%s">' % NS_MAIN]
        if custom:
            out.append('<numFmts count="%d">' % len(custom))
            out += ['<numFmt numFmtId="%d" formatCode="%s"/>' % (self.format_id(f), escape(f)) for f in custom]
            out.append("</numFmts>")
        out.append('<fonts count="%d">' % len(self.fonts))
        for bold, italic, size in self.fonts:
            out.append("<font>%s%s<sz val=\"%d\"/><name val=\"Arial\"/><family val=\"2\"/><charset val=\"238\"/>"
                       "</font>" % ("<b/>" if bold else "", "<i/>" if italic else "", size))
        out.append('</fonts><fills count="2"><fill><patternFill patternType="none"/></fill>'
                   '<fill><patternFill patternType="gray125"/></fill></fills>')
        out.append('<borders count="%d">' % len(self.borders))
        for border in self.borders:
            if border:
                side = '<%s style="thin"><color auto="1"/></%s>'
                out.append("<border>" + "".join(side % (s, s) for s in ("left", "right", "top", "bottom"))
                           + "<diagonal/></border>")
            else:
                out.append("<border><left/><right/><top/><bottom/><diagonal/></border>")
        out.append('</borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
                   '</cellStyleXfs>')
        out.append('<cellXfs count="%d">' % len(self.xfs))
        for style in self.xfs:
            font = self.fonts.index((style.bold, style.italic, style.size))
            border = self.borders.index(style.border)
            fmt = self.format_id(style.fmt)
            attrs = 'numFmtId="%d" fontId="%d" fillId="0" borderId="%d" xfId="0"' % (fmt, font, border)
            attrs += "".join(' apply%s="1"' % name for name, used in
                             (("NumberFormat", fmt), ("Font", font), ("Border", border)) if used)
            align = ""
            if style.h or style.v or style.wrap:
                attrs += ' applyAlignment="1"'
                align = "<alignment%s%s%s/>" % (' horizontal="%s"' % style.h if style.h else "",
                                                ' vertical="%s"' % style.v if style.v else "",
                                                ' wrapText="1"' if style.wrap else "")
            out.append("<xf %s>%s</xf>" % (attrs, align) if align else "<xf %s/>" % attrs)
        out.append('</cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
                   "</styleSheet>")
        return "".join(out)


def sheet_xml(sheet, index, strings, styles):
    last_row, last_column = sheet.extent()
    out = [DECLARATION, '<worksheet xmlns="%s" xmlns:r="%s">' % (NS_MAIN, NS_REL),
           '<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>',
           '<dimension ref="A1:%s%d"/>' % (column_letters(last_column), last_row),
           '<sheetViews><sheetView %sworkbookViewId="0"/></sheetViews>' % ('tabSelected="1" ' if index == 0 else ""),
           '<sheetFormatPr defaultRowHeight="12.75"/>', "<cols>"]
    for letters in sorted(sheet.widths, key=column_number):
        n = column_number(letters)
        out.append('<col min="%d" max="%d" width="%s" customWidth="1"/>' % (n, n, sheet.widths[letters]))
    out.append("</cols><sheetData>")
    rows = sorted({r for r, _ in sheet.cells} | set(sheet.heights))
    for r in rows:
        height = ' ht="%s" customHeight="1"' % sheet.heights[r] if r in sheet.heights else ""
        out.append('<row r="%d"%s>' % (r, height))
        for c in sorted(c for rr, c in sheet.cells if rr == r):
            value, style = sheet.cells[(r, c)]
            ref = "%s%d" % (column_letters(c), r)
            s = styles.index(style)
            s_attr = ' s="%d"' % s if s else ""
            if isinstance(value, Formula):
                out.append('<c r="%s"%s><f>%s</f></c>' % (ref, s_attr, escape(value)))
            elif isinstance(value, int):
                out.append('<c r="%s"%s><v>%d</v></c>' % (ref, s_attr, value))
            elif value == "":
                out.append('<c r="%s"%s/>' % (ref, s_attr))
            else:
                if value not in strings:
                    strings[value] = len(strings)
                out.append('<c r="%s"%s t="s"><v>%d</v></c>' % (ref, s_attr, strings[value]))
        out.append("</row>")
    out.append("</sheetData>")
    if sheet.merges:
        out.append('<mergeCells count="%d">' % len(sheet.merges))
        out += ['<mergeCell ref="%s"/>' % ref for ref in sheet.merges]
        out.append("</mergeCells>")
    out.append('<printOptions horizontalCentered="1"/>'
               '<pageMargins left="0.5" right="0.5" top="0.6" bottom="0.6" header="0.3" footer="0.3"/>'
               '<pageSetup paperSize="9" orientation="%s" fitToWidth="1" fitToHeight="0"/>'
               "<headerFooter><oddFooter>&amp;CPagina &amp;P din &amp;N</oddFooter></headerFooter>"
               "</worksheet>" % ("landscape" if sheet.landscape else "portrait"))
    return "".join(out)


def workbook_parts(title, sheets):
    strings, styles = {}, StyleTable()
    sheet_parts = [sheet_xml(s, i, strings, styles) for i, s in enumerate(sheets)]
    count = sum(1 for s in sheets for v, _ in s.cells.values() if isinstance(v, str) and v
                and not isinstance(v, Formula))
    shared = [DECLARATION, '<sst xmlns="%s" count="%d" uniqueCount="%d">' % (NS_MAIN, count, len(strings))]
    shared += ["<si>%s</si>" % text_node("t", text) for text in strings]
    shared.append("</sst>")
    names = "".join(
        "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"%d\">'%s'!$%d:$%d</definedName>"
        % (i, s.name, s.repeat_rows[0], s.repeat_rows[1]) for i, s in enumerate(sheets) if s.repeat_rows)
    workbook = (DECLARATION + '<workbook xmlns="%s" xmlns:r="%s">' % (NS_MAIN, NS_REL)
                + '<bookViews><workbookView activeTab="0"/></bookViews><sheets>'
                + "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (escape(s.name), i + 1, i + 1)
                          for i, s in enumerate(sheets))
                + "</sheets>" + ("<definedNames>%s</definedNames>" % names if names else "")
                + '<calcPr calcId="191029" fullCalcOnLoad="1"/></workbook>')
    n = len(sheets)
    rels = (DECLARATION + '<Relationships xmlns="%s">' % NS_PKG_REL
            + "".join('<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>'
                      % (i + 1, NS_REL, i + 1) for i in range(n))
            + '<Relationship Id="rId%d" Type="%s/styles" Target="styles.xml"/>' % (n + 1, NS_REL)
            + '<Relationship Id="rId%d" Type="%s/sharedStrings" Target="sharedStrings.xml"/>' % (n + 2, NS_REL)
            + "</Relationships>")
    content_types = (
        DECLARATION + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        + "".join('<Override PartName="/xl/worksheets/sheet%d.xml" '
                  'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                  % (i + 1) for i in range(n))
        + '<Override PartName="/xl/styles.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
        '<Override PartName="/docProps/core.xml" '
        'ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>'
        '<Override PartName="/docProps/app.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/></Types>')
    package_rels = (
        DECLARATION + '<Relationships xmlns="%s">' % NS_PKG_REL
        + '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/>' % NS_REL
        + '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/'
          'core-properties" Target="docProps/core.xml"/>'
        + '<Relationship Id="rId3" Type="%s/extended-properties" Target="docProps/app.xml"/>' % NS_REL
        + "</Relationships>")
    core = (DECLARATION + '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/'
            'core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/">'
            + text_node("dc:title", title) + "<dc:creator>Zarnic</dc:creator></cp:coreProperties>")
    app = (DECLARATION + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/'
           'extended-properties"><Application>Zarnic</Application></Properties>')
    parts = [("[Content_Types].xml", content_types), ("_rels/.rels", package_rels), ("docProps/core.xml", core),
             ("docProps/app.xml", app), ("xl/workbook.xml", workbook), ("xl/_rels/workbook.xml.rels", rels),
             ("xl/styles.xml", styles.xml()), ("xl/sharedStrings.xml", "".join(shared))]
    parts += [("xl/worksheets/sheet%d.xml" % (i + 1), xml) for i, xml in enumerate(sheet_parts)]
    return parts


def write_workbook(path, title, sheets):
    with zipfile.ZipFile(path, "w") as archive:
        for name, text in workbook_parts(title, sheets):
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            info.external_attr = 0
            archive.writestr(info, text.encode("utf-8"), compresslevel=9)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUT
    os.makedirs(out, exist_ok=True)
    for name, make in MODELS:
        write_workbook(os.path.join(out, name + ".xlsx"), name, make())


if __name__ == "__main__":
    main()

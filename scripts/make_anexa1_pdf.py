#!/usr/bin/env python3
"""Writes the blank request form (annex 1) as resources/models/Anexa1.pdf.

Usage: make_anexa1_pdf.py [OUTPUT_FILE]

The clerk prints this form for families to fill in by hand; the filled-in copy of a
registered request comes from the Cerere.rtf template instead. The PDF uses the
standard Helvetica fonts, which every PDF reader has, so nothing is embedded; the
Romanian letters that the Windows ANSI encoding lacks (a breve, s and t with comma
below) are given their glyph names through an encoding difference list; t with comma
below goes by its Unicode name, since the older glyph name "tcommaaccent" is read by
some viewers as t with cedilla. Only the
standard library is used and the file carries no date or identifier, so every run
writes the same bytes.
"""
import os
import sys

PAGE_W, PAGE_H = 595, 842          # A4 in points
LEFT, RIGHT = 62, 540

# Helvetica advance widths (1/1000 em) for the characters the form uses.
_ASCII = "".join(chr(c) for c in range(32, 127))
_EXTRA = "ăâîșțĂÂÎȘȚ„”–…"
_REGULAR = [
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722,
    722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667, 611, 722,
    667, 944, 667, 667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556,
    556, 222, 222, 500, 222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,
    500, 334, 260, 334, 584, 556, 556, 278, 500, 278, 667, 667, 278, 667, 611, 333, 333, 556,
    1000]
_BOLD = [
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722,
    722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722,
    667, 944, 667, 667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611,
    611, 278, 278, 556, 278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556,
    500, 389, 280, 389, 584, 556, 556, 278, 556, 333, 722, 722, 278, 667, 611, 500, 500, 556,
    1000]
WIDTHS = {"F1": dict(zip(_ASCII + _EXTRA, _REGULAR)), "F2": dict(zip(_ASCII + _EXTRA, _BOLD))}

# Byte of each non-ASCII character; the first six replace Windows ANSI letters the
# form does not use (the same places code page 1250 gives them).
CODES = {"ă": 0xE3, "Ă": 0xC3, "ș": 0xBA, "Ș": 0xAA, "ț": 0xFE, "Ț": 0xDE,
         "â": 0xE2, "Â": 0xC2, "î": 0xEE, "Î": 0xCE, "„": 0x84, "”": 0x94, "–": 0x96, "…": 0x85}
DIFFERENCES = "[170 /Scommaaccent 186 /scommaaccent 195 /Abreve 222 /uni021A " \
              "227 /abreve 254 /uni021B]"


def width(text, font, size):
    return sum(WIDTHS[font][ch] for ch in text) * size / 1000


def encode(text):
    out = bytearray()
    for ch in text:
        b = CODES.get(ch, ord(ch))
        if b > 255 or (b > 126 and ch not in CODES):
            raise ValueError("character outside the form's encoding: %r" % ch)
        if ch in "()\\":
            out += b"\\"
        out.append(b)
    return bytes(out)


class Page:
    """A content stream with a cursor that moves down the page."""

    def __init__(self):
        self.ops = []
        self.y = PAGE_H - 62

    def text(self, x, y, s, font="F1", size=11):
        self.ops.append(b"BT /%s %g Tf %.2f %.2f Td (%s) Tj ET" % (
            font.encode(), size, x, y, encode(s)))

    def line(self, s, font="F1", size=11, align="left", gap=None, indent=0):
        w = width(s, font, size)
        x = {"left": LEFT + indent, "centre": (LEFT + RIGHT - w) / 2, "right": RIGHT - w}[align]
        self.text(x, self.y, s, font, size)
        self.y -= gap if gap is not None else size * 1.45

    def paragraph(self, s, font="F1", size=11, indent=0, first=28, after=6):
        """Left-aligned lines, broken at blanks, the first line indented."""
        words, current, lines, room = s.split(" "), "", [], RIGHT - LEFT - indent
        for word in words:
            trial = (current + " " + word).strip()
            limit = room - (first if not lines else 0)
            if current and width(trial, font, size) > limit:
                lines.append(current)
                current = word
            else:
                current = trial
        lines.append(current)
        for i, text in enumerate(lines):
            self.line(text, font, size, indent=indent + (first if i == 0 else 0))
        self.y -= after

    def rect(self, x, y, w, h):
        self.ops.append(b"%.2f %.2f %.2f %.2f re S" % (x, y, w, h))

    def box_item(self, s, size=11, indent=18):
        """A check box drawn before a line of text."""
        self.rect(LEFT + indent, self.y - 1, 8, 8)
        self.line(s, size=size, indent=indent + 15)

    def stream(self):
        return b"0.6 w\n" + b"\n".join(self.ops) + b"\n"


def form():
    p = Page()
    p.line("Anexa nr. 1", "F2", 10, "right", gap=13)
    p.line("la normele metodologice", "F1", 10, "right", gap=24)
    p.line("Nr. înregistrare ............................ din ............................", gap=20)
    p.line("Către Primăria ............................................................................"
           "..................", gap=40)
    p.line("CERERE", "F2", 16, "centre", gap=20)
    p.line("pentru acordarea stimulentului educațional sub formă de tichete sociale", "F2", 11,
           "centre", gap=15)
    p.line("pentru grădiniță", "F2", 11, "centre", gap=28)
    p.paragraph(
        "Subsemnatul(a) ........................................................................"
        "..................., CNP ........................................., posesor(oare) al(a) "
        "actului de identitate ........ seria ........ nr. ........................, cu domiciliul în "
        "localitatea ..................................................., strada ..............."
        "........................................... nr. ........, bloc ........, scara ........, "
        "etaj ........, ap. ........, județul ..................................., telefon "
        "..................................., în calitate de părinte / reprezentant legal, solicit "
        "acordarea stimulentului educațional sub formă de tichete sociale pentru grădiniță în anul "
        "școlar ..................... pentru următorii copii înscriși la grădiniță:", after=10)

    # The children: a ruled table with room for handwriting.
    columns = [("Nr.", 26), ("Numele și prenumele copilului", 170), ("CNP", 118),
               ("Grădinița", RIGHT - LEFT - 26 - 170 - 118)]
    top, head_h, row_h = p.y + 10, 20, 24
    x = LEFT
    for title, w in columns:
        p.rect(x, top - head_h, w, head_h)
        p.text(x + (w - width(title, "F2", 10)) / 2, top - 14, title, "F2", 10)
        for r in range(3):
            p.rect(x, top - head_h - (r + 1) * row_h, w, row_h)
        x += w
    for r in range(3):
        p.text(LEFT + 9, top - head_h - (r + 1) * row_h + 8, "%d." % (r + 1))
    p.y = top - head_h - 3 * row_h - 26

    p.line("Situația familiei", "F2", 11, gap=17)
    p.paragraph(
        "Declar pe propria răspundere că familia are ........ membri, veniturile nete lunare ale "
        "familiei însumează ....................... lei, iar venitul net lunar pe membru de familie "
        "este de ....................... lei.", after=4)
    p.line("Familia beneficiază de (se bifează):", gap=16)
    p.box_item("ajutor social acordat în baza Legii nr. 416/2001 privind venitul minim garantat;")
    p.box_item("alocație pentru susținerea familiei.")
    p.y -= 8
    p.line("Documente anexate", "F2", 11, gap=17)
    for item in ("copia actului de identitate al solicitantului;",
                 "copiile certificatelor de naștere ale copiilor;",
                 "adeverințele de înscriere a copiilor la grădiniță;",
                 "documentele privind veniturile familiei;",
                 "alte documente: ..........................................................................."):
        p.box_item(item)
    p.y -= 8
    p.paragraph(
        "Declar pe propria răspundere, cunoscând prevederile legii penale privind falsul în "
        "declarații, că datele de mai sus sunt reale și complete și mă oblig să anunț primăria "
        "despre orice modificare a acestora.", after=2)
    p.paragraph(
        "Sunt de acord ca datele cu caracter personal din prezenta cerere să fie prelucrate de "
        "primărie numai în scopul acordării stimulentului educațional, potrivit Regulamentului (UE) "
        "2016/679.", after=26)
    p.text(LEFT, p.y, "Data ............................")
    sign = "Semnătura ......................................"
    p.text(RIGHT - width(sign, "F1", 11), p.y, sign)
    return p.stream()


def font(name, base):
    return (b"<< /Type /Font /Subtype /Type1 /Name /%s /BaseFont /%s /Encoding "
            b"<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences %s >> "
            b"/FirstChar 32 /LastChar 255 /Widths [%s] >>") % (
        name.encode(), base, DIFFERENCES.encode(), " ".join(
            str(WIDTHS[name].get(_char_of(code), 0)) for code in range(32, 256)).encode())


def _char_of(code):
    for ch, b in CODES.items():
        if b == code:
            return ch
    return chr(code) if code < 127 else None


def pdf(content):
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /Font "
        b"<< /F1 4 0 R /F2 5 0 R >> >> /Contents 6 0 R >>" % (PAGE_W, PAGE_H),
        font("F1", b"Helvetica"),
        font("F2", b"Helvetica-Bold"),
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream",
        b"<< /Title (Cerere - Anexa 1) /Producer (Zarnic) >>",
    ]
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, len(objects), xref)
    return bytes(out)


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "models", "Anexa1.pdf")
    data = pdf(form())
    with open(target, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()

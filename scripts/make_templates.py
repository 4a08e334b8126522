#!/usr/bin/env python3
"""Writes the RTF templates and the user manual from their plain-text sources.

Usage: make_templates.py [OUTPUT_FOLDER]   (default: resources/models)

The sources in scripts/templates/ are UTF-8 text, one paragraph per line; a line starts
with a style mark (below) or is an ordinary justified paragraph. The RTF written from
them suits the program's line-by-line filler: 7-bit ASCII only, the font and page
set-up before the first line that holds "\\pard", one paragraph per source line, no brace escapes (the filler
counts every brace), and the document's closing brace alone on the last line.

Style marks:
  =T title (centred, bold, larger)      =B centred bold        =C centred
  =H heading                            =S sub-heading         =L left, no indent
  =R right-aligned                      =N justified, no indent
  =I indented paragraph                 =J continues an item under its text
  =- bullet item                        =K key|explanation
  =G left column|right column (signature block, centred tab stops)
  =Y child line: a paragraph of its own, repeated by the filler once per child
  =E empty line                         =P page break
  @title TEXT / @footer TEXT            document title and page footer (the manual)
  @single                               single line spacing (a form that must fit one page)
  %% comment
Inline: **bold**. Romanian letters are written as \\uN escapes with a plain-letter
fallback, so every reader shows them whatever its code page; the code page declared
(1250, Central European) is the one the filler's 8-bit values are written in.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(HERE, "templates")
DEFAULT_OUT = os.path.join(HERE, "..", "resources", "models")

# Resource name -> source file (one source per template).
DOCUMENTS = [
    "Cerere", "DispModif", "DispSuspend", "DispIncet", "DispIncetR", "DispResping",
    "RefStab", "RefAcord", "RefModif", "RefSuspend", "RefIncet", "RefResping", "Manual",
]

FALLBACK = {
    "ă": "a", "â": "a", "î": "i", "ș": "s", "ț": "t",
    "Ă": "A", "Â": "A", "Î": "I", "Ș": "S", "Ț": "T",
    "„": '"', "”": '"', "–": "-", "…": ".", "’": "'", "•": "-", "→": ">",
}
SPACING = r"\sl276\slmult1"
BODY = r"\pard\plain\f0\fs24" + SPACING
STYLES = {
    "T": BODY + r"\qc\sb120\sa120\b\fs28 ",
    "B": BODY + r"\qc\sa60\b ",
    "C": BODY + r"\qc\sa60 ",
    "H": BODY + r"\keepn\sb240\sa120\b\fs26 ",
    "S": BODY + r"\keepn\sb120\sa60\b ",
    "L": BODY + r"\ql ",
    "R": BODY + r"\qr ",
    "N": BODY + r"\qj\sa120 ",
    "I": BODY + r"\qj\li567\sa60 ",
    "J": BODY + r"\qj\li851\sa60 ",
    "-": BODY + r"\qj\fi-284\li851\sa60\tx851 \u8211-\tab ",
    "K": BODY + r"\ql\fi-3119\li3119\sa60\tx3119 ",
    "G": BODY + r"\ql\tqc\tx2268\tqc\tx7088 \tab ",
    "Y": BODY + r"\ql\fi-284\li1134\sa60\tx1134 \u8211-\tab ",
    "E": BODY + r"\ql ",
    "": BODY + r"\qj\fi709\sa120 ",
}
PLACEHOLDER = re.compile(r"\[[A-Za-z][A-Za-z0-9]*\]")


def escape(text):
    """Plain text to RTF, Romanian letters as \\uN escapes."""
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch in "{}":
            raise ValueError("a brace in the text would upset the filler's brace count: " + text)
        elif ch == "\t":
            out.append("\\tab ")
        elif ord(ch) < 128:
            out.append(ch)
        elif ch in FALLBACK:
            out.append("\\u%d%s" % (ord(ch), FALLBACK[ch]))
        else:
            raise ValueError("no fallback for %r in: %s" % (ch, text))
    return "".join(out)


def inline(text):
    """Paragraph text to RTF, with **bold** spans as groups closed on the same line."""
    parts = re.split(r"\*\*", text)
    if len(parts) % 2 == 0:
        raise ValueError("unclosed bold span: " + text)
    return "".join("{\\b " + escape(p) + "}" if i % 2 else escape(p) for i, p in enumerate(parts))


def paragraph(prefix, text):
    """One paragraph, one source line: the filler works line by line, so a paragraph
    that never spans lines can hold any placeholder safely."""
    return [prefix + inline(text) + "\\par"]


def convert(source, title_default):
    title, footer, single, body = title_default, None, False, []
    for raw in source.splitlines():
        line = raw.rstrip()
        if not line or line.startswith("%%"):
            continue
        if line.startswith("@title "):
            title = line[7:]
            continue
        if line == "@single":
            single = True
            continue
        if line.startswith("@footer "):
            footer = line[8:]
            continue
        mark, text = "", line
        m = re.match(r"=(\S)\s?(.*)$", line)
        if m:
            mark, text = m.group(1), m.group(2)
        if mark == "P":
            body.append(BODY + r"\page\par")
        elif mark == "E":
            body.append(STYLES["E"] + "\\par")
        elif mark == "G":
            left, right = text.split("|")
            body.extend(paragraph(STYLES["G"], left.strip() + "\t" + right.strip()))
        elif mark == "K":
            key, what = text.split("|", 1)
            body.extend(paragraph(STYLES["K"], "**" + key.strip() + "**\t" + what.strip()))
        elif mark == "Y":
            # The filler repeats the whole source line once per child: it must be one
            # complete paragraph and hold nothing else that is filled.
            if len(PLACEHOLDER.findall(text)) != 1:
                raise ValueError("a child line holds exactly one placeholder: " + text)
            body.append(STYLES["Y"] + escape(text) + "\\par")
        elif mark in STYLES:
            body.extend(paragraph(STYLES[mark], text))
        else:
            raise ValueError("unknown style mark: " + line)
    if not title.isascii():
        raise ValueError("the document title is kept to ASCII: " + title)
    header = [
        r"{\rtf1\ansi\ansicpg1250\deff0\uc1",
        r"{\fonttbl{\f0\froman\fprq2\fcharset238 Times New Roman;}}",
        r"{\colortbl;\red0\green0\blue0;}",
        r"{\info{\title " + title + r"}{\author Zarnic}}",
        r"\paperw11906\paperh16838\margl1418\margr1134\margt1134\margb1134",
        r"\deftab709\widowctrl\hyphauto0",
    ]
    if footer is not None:
        # The footer group follows the first paragraph mark so that the filler's header
        # (everything before the first "\pard" line) stays free of paragraph text.
        body.insert(0, BODY + r"{\footer" + BODY + r"\qc\fs18 " + escape(footer)
                    + r" \u8211- pagina \chpgn\par}")
    if single:
        body = [line.replace(SPACING, "") for line in body]
    for line in header + body:
        if not line.isascii():
            raise AssertionError("non-ASCII output: " + line)
    return "\n".join(header + body + ["}"]) + "\n"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUT
    os.makedirs(out, exist_ok=True)
    for name in DOCUMENTS:
        with open(os.path.join(SOURCES, name + ".txt"), encoding="utf-8") as f:
            text = f.read()
        rtf = convert(text, name)
        with open(os.path.join(out, name + ".rtf"), "wb") as f:
            f.write(rtf.encode("ascii"))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Small model workbooks for the report tests, and a dump of a workbook's cells.

  report_models.py make FOLDER   writes DispStabilire.xlsx, DispAcordare.xlsx, Anexa2.xlsx,
                                 Anexa4.xlsx and AJPIS.xlsx with the tags and model rows the
                                 reports fill, and little else
  report_models.py dump FILE     prints every non-empty cell as "Sheet!A1<TAB>type<TAB>value"
                                 (type: s text, n number, d a number the cell shows as a date, f formula), then "merged<TAB>Sheet!A1:B2"
                                 and "bold<TAB>Sheet!A1" lines, and for each formula "cached<TAB>Sheet!A1<TAB>value" with the
                                 result the file stores beside it (empty when it stores none), as a reader that does not
                                 calculate shows it
  report_models.py rows FILE     prints each row that holds wrapped text as "Sheet!5<TAB>lines<TAB>needed<TAB>height":
                                 the most lines one of its texts takes at its cell's width and font, counted as
                                 a clerk's capitals print (0.7 of them to a digit's width of the default font),
                                 the height those lines need (1.3 times the font's size each, and 2 points) and
                                 the row's height
"""
import datetime
import sys

import openpyxl
from openpyxl.styles import Font
from openpyxl.utils import get_column_letter


def sheet(book, title, cells, bold=(), merged=()):
    ws = book.create_sheet(title)
    for ref, value in cells.items():
        ws[ref] = value
    for ref in bold:
        ws[ref].font = Font(bold=True)
    for span in merged:
        ws.merge_cells(span)
    return ws


def make(folder):
    for name in ("DispStabilire", "DispAcordare"):
        book = openpyxl.Workbook()
        book.remove(book.active)
        sheet(book, "Dispozitia", {
            "A1": "JUDETUL [JUDET]", "A2": "[TIPLOC] [LOCALIT]", "A3": "DISPOZITIA NR.[NRD] / [DATAD]",
            "A4": "[NRBEN]", "A5": "Primar [PRIMAR], secretar [SECRETAR]", "A6": "[VALTIC]",
            "A7": "[ANUL] [TIPLOCART] [STARTDATA] [ANSCOLAR] [REFERAT]", "A8": "[ADRESAS]"})
        sheet(book, "Anexa", {
            "A1": "titlu", "A3": "Solicitant", "A6": "Intocmit"},
            bold=["A4", "C4"], merged=["A6:C6"])
        book.save(f"{folder}/{name}.xlsx")

    book = openpyxl.Workbook()
    book.remove(book.active)
    sheet(book, "Anexa2", {
        "A2": "[GRADINITA]", "A3": "[JUDET], [LOCALIT]", "E5": "pentru luna [LUNA]", "E6": "an scolar [ANSCOLAR]",
        "A12": "%NRCRT", "B12": "#NUMEB", "C12": "#PRENUMEB", "D12": "#CNPB", "E12": "#NUMES", "F12": "#PRENUMES",
        "G12": "#CNPS", "H12": "#ABSNEMOTIV", "I12": "#ABSMOTIV", "J12": "#ABSMED", "L12": "#DBF",
        "B14": "Director"})
    book.save(f"{folder}/Anexa2.xlsx")

    book = openpyxl.Workbook()
    book.remove(book.active)
    sheet(book, "Anexa4", {
        "C5": "in luna [luna] anul [anul]", "A7": "U.A.T. [UAT]", "A8": "Adresa: [Adresa]", "A9": "Cod fiscal: [CUI]",
        "D11": "Nr. tichete", "A13": "%NRCRT", "B13": "#NUMES", "C13": "#CNPS", "D13": "#NRTIC", "F13": "#VALTIC",
        "H13": "#DBF", "C14": "TOTAL", "D14": "=SUM(D11:D13)"})
    book.save(f"{folder}/Anexa4.xlsx")

    book = openpyxl.Workbook()
    book.remove(book.active)
    sheet(book, "Raport", {
        "A1": "U.A.T. [UAT]", "A4": "in luna [Luna] anul [ANUL]",
        "A8": "%NRCRT", "B8": "#NUMESOL", "C8": "#CNPS", "D8": "#NUMEBEN", "E8": "#CNPB", "F8": "#NRC",
        "G8": "#DATAC", "H8": "#GRADINITA", "I8": "#DBF"})
    book.save(f"{folder}/AJPIS.xlsx")


def dump(path):
    book = openpyxl.load_workbook(path)
    stored = openpyxl.load_workbook(path, data_only=True)
    for ws in book.worksheets:
        for row in ws.iter_rows():
            for cell in row:
                if cell.font is not None and cell.font.b:
                    print(f"bold\t{ws.title}!{cell.coordinate}")
                value = cell.value
                if value is None or value == "":
                    continue
                if isinstance(value, datetime.datetime):
                    kind, value = "d", value.date().isoformat()
                elif isinstance(value, str):
                    kind = "f" if value.startswith("=") else "s"
                else:
                    kind = "n"
                if kind == "n" and float(value).is_integer():
                    value = int(value)
                print(f"{ws.title}!{cell.coordinate}\t{kind}\t{value}")
                if kind == "f":
                    result = stored[ws.title][cell.coordinate].value
                    if isinstance(result, float) and result.is_integer():
                        result = int(result)
                    print(f"cached\t{ws.title}!{cell.coordinate}\t{'' if result is None else result}")
        for span in ws.merged_cells.ranges:
            print(f"merged\t{ws.title}!{span.coord}")


def wrapped_lines(text, per_line):
    lines = 0
    for part in str(text).replace("\r", "").split("\n"):
        lines, used = lines + 1, 0
        for word in part.split():
            if used and used + 1 + len(word) <= per_line:
                used += 1 + len(word)
                continue
            if used:
                lines += 1
            broken = (len(word) - 1) // per_line
            lines, used = lines + broken, len(word) - broken * per_line
    return lines


def rows(path):
    book = openpyxl.load_workbook(path)
    default_points = book._fonts[0].sz or 11
    for ws in book.worksheets:
        spans, hidden = {}, set()
        for span in ws.merged_cells.ranges:
            for row in range(span.min_row, span.max_row + 1):
                for column in range(span.min_col, span.max_col + 1):
                    hidden.add((row, column))
            if span.min_row == span.max_row:
                spans[(span.min_row, span.min_col)] = span.max_col
                hidden.discard((span.min_row, span.min_col))
        default_width = ws.sheet_format.defaultColWidth or (ws.sheet_format.baseColWidth or 8) + 0.43
        default_height = ws.sheet_format.defaultRowHeight
        for cells in ws.iter_rows():
            lines, needed = 0, 0.0
            for cell in cells:
                if not isinstance(cell.value, str) or not cell.value or not cell.alignment.wrap_text:
                    continue
                if (cell.row, cell.column) in hidden:
                    continue
                last = spans.get((cell.row, cell.column), cell.column)
                width = sum(ws.column_dimensions[get_column_letter(c)].width or default_width
                            for c in range(cell.column, last + 1))
                points = cell.font.sz or default_points
                count = wrapped_lines(cell.value, max(1, int(width * 0.7 * default_points / points)))
                lines = max(lines, count)
                needed = max(needed, count * 1.3 * points + 2 if count > 1 else 0)
            if lines:
                height = ws.row_dimensions[cells[0].row].height or default_height
                print(f"{ws.title}!{cells[0].row}\t{lines}\t{needed:.2f}\t{height}")


if __name__ == "__main__":
    {"make": make, "dump": dump, "rows": rows}[sys.argv[1]](sys.argv[2])

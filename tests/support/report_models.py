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
"""
import datetime
import sys

import openpyxl
from openpyxl.styles import Font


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


if __name__ == "__main__":
    {"make": make, "dump": dump}[sys.argv[1]](sys.argv[2])

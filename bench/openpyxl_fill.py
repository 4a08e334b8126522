#!/usr/bin/env python3
"""The spreadsheet benchmark's other side: python3-openpyxl making the model and filling it.

  openpyxl_fill.py model MODEL.xlsx          writes the list model both sides fill
  openpyxl_fill.py fill MODEL ROWS.json OUT  fills MODEL with the rows as the program's filler
                                             does and saves OUT; prints the seconds from
                                             opening the model to the saved file
"""
import json
import sys
import time
from copy import copy

import openpyxl
from openpyxl.styles import Border, Font, Side

FIELDS = ["NUMES", "PRENUMES", "CNPS", "NUMEB", "PRENUMEB", "CNPB", "GRADINITA", "NRC", "DATAC",
          "NRTIC", "VALTIC", "VALOARE", "STRADAS", "LOCS"]


def make_model(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Lista"
    thin = Side(style="thin")
    border = Border(left=thin, right=thin, top=thin, bottom=thin)
    sheet["A1"] = "Lista beneficiarilor pe luna [LUNA] anul [ANUL]"
    sheet["A1"].font = Font(bold=True, size=14)
    sheet.merge_cells("A1:O1")
    for column, title in enumerate(["Nr. crt."] + FIELDS, start=1):
        cell = sheet.cell(row=3, column=column, value=title)
        cell.font = Font(bold=True)
        cell.border = border
    for column, text in enumerate(["%NRCRT"] + ["#" + f for f in FIELDS] + ["#DBF"], start=1):
        cell = sheet.cell(row=4, column=column, value=text)
        if column <= 15:
            cell.border = border
        if text == "#DATAC":
            cell.number_format = "dd.mm.yyyy"
        if text in ("#VALTIC", "#VALOARE"):
            cell.number_format = "#,##0.00"
    sheet.row_dimensions[4].height = 18
    sheet["J5"] = "TOTAL"
    sheet["K5"] = "=SUM(K4:K4)"
    sheet["M5"] = "=SUM(M4:M4)"
    sheet["B7"] = "Intocmit [UAT]"
    book.save(path)


def fill(model, rows_path, output):
    with open(rows_path, encoding="utf-8") as f:
        rows = json.load(f)
    start = time.perf_counter()
    book = openpyxl.load_workbook(model)
    sheet = book.active
    tags = {"[LUNA]": "03", "[ANUL]": "2025", "[UAT]": "Comuna Zarnic"}
    for line in sheet.iter_rows():
        for cell in line:
            if isinstance(cell.value, str):
                for tag, value in tags.items():
                    if tag in cell.value.upper():
                        cell.value = cell.value.replace(tag, value)
    model_row = next(cell.row for line in sheet.iter_rows() for cell in line
                     if isinstance(cell.value, str) and cell.value.strip().upper() == "#DBF")
    marker = next(cell for cell in sheet[model_row] if isinstance(cell.value, str) and cell.value.strip().upper() == "#DBF")
    marker.value = None
    last_column = sheet.max_column
    copies = len(rows) - 1
    sheet.insert_rows(model_row + 1, copies)
    # openpyxl moves the cells but neither copies the model row nor follows the formulas.
    model_cells = [sheet.cell(row=model_row, column=c) for c in range(1, last_column + 1)]
    for k in range(1, copies + 1):
        for source in model_cells:
            target = sheet.cell(row=model_row + k, column=source.column, value=source.value)
            if source.has_style:
                target._style = copy(source._style)
        sheet.row_dimensions[model_row + k].height = sheet.row_dimensions[model_row].height
    total_row = model_row + copies + 1
    for column in "KM":
        sheet[f"{column}{total_row}"] = f"=SUM({column}{model_row}:{column}{model_row + copies})"
    names = {f: i for i, f in reversed(list(enumerate(FIELDS)))}
    for number, record in enumerate(rows, start=1):
        r = model_row + number - 1
        for c in range(1, last_column + 1):
            cell = sheet.cell(row=r, column=c)
            if not isinstance(cell.value, str):
                continue
            directive = cell.value.strip().upper()
            if directive == "%NRCRT":
                cell.value = number
            elif directive.startswith("#") and directive[1:] in names:
                cell.value = record[names[directive[1:]]] or None
    book.save(output)
    print(time.perf_counter() - start)


if __name__ == "__main__":
    if sys.argv[1] == "model":
        make_model(sys.argv[2])
    else:
        fill(sys.argv[2], sys.argv[3], sys.argv[4])

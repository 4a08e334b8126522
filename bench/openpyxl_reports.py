#!/usr/bin/python3
"""The same filling as the spreadsheet reports, done with openpyxl: the side the reports
benchmark compares with. Reads a job (JSON) and writes the filled workbook.

  openpyxl_reports.py MODEL JOB OUTPUT

The job: "tags" [[tag, value], ...] replaced on the first sheet (any letter case); "annex"
{"title", "copies", "cells": [[row, column, value], ...]} written on the second sheet after
copying its row 4; "fill" {"fields": [[name, type], ...], "rows": [[...], ...]} poured into
the first sheet's model row, as the program's filler does. Prints the seconds from opening the
model to the saved file: the interpreter's start and the module's import are not counted.
"""
import copy
import datetime
import json
import re
import sys
import time

import openpyxl

EPOCH = datetime.date(1899, 12, 30)


def replace_tags(ws, tags):
    patterns = [(re.compile(re.escape(tag), re.IGNORECASE), tag, value) for tag, value in tags]
    for row in ws.iter_rows():
        for cell in row:
            if not isinstance(cell.value, str) or "[" not in cell.value:
                continue
            for pattern, tag, value in patterns:
                if cell.value.strip().upper() == tag.upper():
                    cell.value = value
                elif isinstance(cell.value, str):
                    cell.value = pattern.sub(str(value), cell.value)


def copy_row(ws, source, copies):
    """Inserts `copies` copies of row `source` below it, values and looks."""
    if copies <= 0:
        return
    ws.insert_rows(source + 1, copies)
    model = [(c.column, c.value, c._style) for c in ws[source]]
    height = ws.row_dimensions[source].height
    for r in range(source + 1, source + 1 + copies):
        for column, value, style in model:
            target = ws.cell(row=r, column=column)
            target.value = value
            target._style = copy.copy(style)
        ws.row_dimensions[r].height = height


def fill(ws, fields, rows):
    model_row = None
    for row in ws.iter_rows():
        for cell in row:
            if isinstance(cell.value, str) and cell.value.strip().upper() == "#DBF":
                cell.value = ""
                model_row = cell.row
                break
        if model_row:
            break
    if model_row is None:
        return
    copy_row(ws, model_row, len(rows) - 1)
    names = {name.upper(): (i, kind) for i, (name, kind) in enumerate(fields)}
    plan = []
    for cell in ws[model_row]:
        text = cell.value.strip().upper() if isinstance(cell.value, str) else ""
        if text == "%NRCRT":
            plan.append((cell.column, None, "n"))
        elif text.startswith("#") and text[1:] in names:
            plan.append((cell.column,) + names[text[1:]])
    for k, record in enumerate(rows):
        r = model_row + k
        for column, index, kind in plan:
            if index is None:
                value = k + 1
            else:
                value = record[index]
                if kind == "date":
                    value = (datetime.date.fromisoformat(value) - EPOCH).days if value else None
                if kind != "text" and not value:
                    value = ""
            ws.cell(row=r, column=column).value = value


def main(model, job_file, output):
    with open(job_file, encoding="utf-8") as f:
        job = json.load(f)
    start = time.perf_counter()
    book = openpyxl.load_workbook(model)
    first = book.worksheets[0]
    replace_tags(first, job.get("tags", []))
    annex = job.get("annex")
    if annex:
        ws = book.worksheets[1]
        copy_row(ws, 4, annex["copies"])
        ws.cell(row=1, column=1).value = annex["title"]
        for row, column, value in annex["cells"]:
            ws.cell(row=row, column=column).value = value
    if "fill" in job:
        fill(first, job["fill"]["fields"], job["fill"]["rows"])
    book.save(output)
    print(time.perf_counter() - start)


if __name__ == "__main__":
    main(*sys.argv[1:4])

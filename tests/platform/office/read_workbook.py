#!/usr/bin/python3
# The cells of a workbook's first sheet as other programs read them, for the export tests:
#   read_workbook.py FILE
# reads .xlsx through openpyxl and .xls through xlrd and prints one line per non-empty cell:
#   ROW COLUMN KIND VALUE
# ROW and COLUMN from 1; KIND N (number), D (number with a date or time format), S (text),
# B (truth value); VALUE is the number as Python's shortest exact text, the text as "x" and the
# hex of its UTF-8 bytes, or 0/1.
import sys

import openpyxl
import openpyxl.worksheet._reader
import xlrd
from openpyxl.utils.escape import unescape

# openpyxl turns a date serial into a datetime rounded to the millisecond; the serial itself
# is what the file holds, so it is kept.
openpyxl.worksheet._reader.from_excel = lambda value, *args, **kwargs: value


def number(value):
    return repr(float(value))


def text(value):
    return "x" + value.encode("utf-8").hex()


def xlsx_cells(path):
    sheet = openpyxl.load_workbook(path).worksheets[0]
    for row in sheet.iter_rows():
        for cell in row:
            value = cell.value
            if value is None:
                continue
            if isinstance(value, bool):
                yield cell.row, cell.column, "B", str(int(value))
            elif isinstance(value, str):
                # openpyxl 3.0 returns an inline string's "_xHHHH_" escapes as written.
                yield cell.row, cell.column, "S", text(unescape(value))
            else:
                yield cell.row, cell.column, "D" if cell.is_date else "N", number(value)


def xls_cells(path):
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    kinds = {xlrd.XL_CELL_NUMBER: "N", xlrd.XL_CELL_DATE: "D", xlrd.XL_CELL_TEXT: "S",
             xlrd.XL_CELL_BOOLEAN: "B"}
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            kind = kinds.get(cell.ctype)
            if kind is None:
                continue
            value = text(cell.value) if kind == "S" else \
                str(int(cell.value)) if kind == "B" else number(cell.value)
            yield r + 1, c + 1, kind, value


path = sys.argv[1]
cells = xlsx_cells(path) if path.lower().endswith(".xlsx") else xls_cells(path)
for row, column, kind, value in cells:
    print(row, column, kind, value)

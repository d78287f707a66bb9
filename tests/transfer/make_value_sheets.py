#!/usr/bin/python3
# One table of cells written as other programs write it: openpyxl's .xlsx and xlwt's .xls.
#   make_value_sheets.py FOLDER CASES [1904]
# CASES holds a line per cell: row|column|kind|format|value, the value's UTF-8 in hex; kind n
# is a number, d a date serial (a number under a date format), s a text, i a whole number
# written with all its digits, as programs other than spreadsheets write one (xlwt, as .xls holds
# it, as a double); format "" is General.
# Writes FOLDER/values.xlsx and FOLDER/values.xls, whose date serials count from 1904-01-01
# when "1904" follows.
import sys

import openpyxl
import xlwt
from openpyxl.utils.datetime import CALENDAR_MAC_1904


def read_cases(path):
    cells = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            row, column, kind, code, value = line.rstrip("\n").split("|")
            text = bytes.fromhex(value).decode("utf-8")
            value = text if kind in "si" else float(text)
            cells.append((int(row), int(column), kind, code, value))
    return cells


def write_xlsx(cells, path, date1904):
    book = openpyxl.Workbook()
    if date1904:
        book.epoch = CALENDAR_MAC_1904
    sheet = book.active
    for row, column, kind, code, value in cells:
        cell = sheet.cell(row=row, column=column, value=value)
        if kind == "i":
            cell.data_type = "n"  # openpyxl itself would write the double's 17 digits
        if code:
            cell.number_format = code
    book.save(path)


def write_xls(cells, path, date1904):
    book = xlwt.Workbook(encoding="utf-8")
    book.dates_1904 = date1904
    sheet = book.add_sheet("Sheet1")
    styles = {}
    for row, column, kind, code, value in cells:
        if code not in styles:
            styles[code] = xlwt.easyxf(num_format_str=code) if code else xlwt.Style.default_style
        sheet.write(row - 1, column - 1, float(value) if kind == "i" else value, styles[code])
    book.save(path)


if __name__ == "__main__":
    table = read_cases(sys.argv[2])
    date1904 = sys.argv[3:] == ["1904"]
    write_xlsx(table, sys.argv[1] + "/values.xlsx", date1904)
    write_xls(table, sys.argv[1] + "/values.xls", date1904)

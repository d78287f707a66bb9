#!/usr/bin/python3
# A workbook as openpyxl saves it, which calculates nothing: formulas with empty values, and
# dates and times written as ISO texts.
#   make_uncalculated_sheet.py FOLDER
# writes FOLDER/uncalculated.xlsx.
import datetime
import sys

import openpyxl

book = openpyxl.Workbook(iso_dates=True)
sheet = book.active
sheet.title = "数据"
sheet.append(["id", "name", "stamp", "at_time"])
sheet.append([1, '="a"&"b"', datetime.date(2024, 5, 6), datetime.time(10, 30)])
sheet.append(["=1+1", "=A2", "=TODAY()", "=NOW()"])
sheet.append([3, "c", datetime.datetime(2024, 5, 6, 10, 30), datetime.time(8, 15, 30)])
book.save(sys.argv[1] + "/uncalculated.xlsx")

#!/usr/bin/python3
# Workbooks whose active sheet is a chart, dialog or macro sheet, with a worksheet of rows after
# it, as other programs write them:
#   make_chart_sheets.py FOLDER
# writes FOLDER/chart.xlsx (openpyxl's chart sheet), FOLDER/dialog.xls (xlwt's dialog sheet),
# and FOLDER/chart.xls and FOLDER/macro.xls: xlwt writes no chart or macro sheet, so its first
# sheet's records are made into one as a spreadsheet program writes it.
import struct
import sys

import openpyxl
import xlwt
from openpyxl.chart import BarChart, Reference
from xlwt.CompoundDoc import XlsDoc

EOF, BOUNDSHEET, BOF, CHART = 0x000A, 0x0085, 0x0809, 0x1002
CHART_KIND, MACRO_KIND = 0x0020, 0x0040
ROWS = [["ID", "NAME"], [1, "a"], [2, "b"]]


def records(stream):
    at = 0
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        yield at, kind, stream[at + 4:at + 4 + length]
        at += 4 + length


def record(kind, body):
    return struct.pack("<HH", kind, len(body)) + body


def write_xlsx(path):
    book = openpyxl.Workbook()
    data = book.active
    data.title = "数据"
    for values in ROWS:
        data.append(values)
    chart = BarChart()
    chart.add_data(Reference(data, min_col=1, min_row=1, max_row=len(ROWS)), titles_from_data=True)
    book.create_chartsheet("Chart1", 0).add_chart(chart)
    book.active = 0
    book.save(path)


def xlwt_book(first, dialog=False):
    """Two sheets: `first`, empty and active, then the rows."""
    book = xlwt.Workbook(encoding="utf-8")
    book.add_sheet(first).dialogue_sheet = dialog
    data = book.add_sheet("数据")
    for r, values in enumerate(ROWS):
        for c, value in enumerate(values):
            data.write(r, c, value)
    book.active_sheet = 0
    return book


def with_first_sheet(stream, substream, sheet_type):
    """The first sheet's records replaced by `substream`; its BOUNDSHEET names `sheet_type`."""
    bound = [(at, struct.unpack_from("<I", body)[0])
             for at, kind, body in records(stream) if kind == BOUNDSHEET]
    (first_record, first), (second_record, second) = bound
    out = bytearray(stream[:first] + substream + stream[second:])
    struct.pack_into("<I", out, second_record + 4, first + len(substream))
    out[first_record + 4 + 5] = sheet_type
    return bytes(out)


def chart_xls(path):
    stream = xlwt_book("Chart1").get_biff_data()
    # A chart sheet's substream: its BOF, the chart's place and size, its EOF.
    bof = record(BOF, struct.pack("<HHHHII", 0x0600, CHART_KIND, 0x0DBB, 0x07CC, 0, 0x0206))
    substream = bof + record(CHART, bytes(8) + struct.pack("<II", 500 << 16, 300 << 16))
    XlsDoc().save(path, with_first_sheet(stream, substream + record(EOF, b""), 2))


def macro_xls(path):
    stream = xlwt_book("Macro1").get_biff_data()
    first = struct.unpack_from("<I", next(b for _, k, b in records(stream) if k == BOUNDSHEET))[0]
    second = bytearray(stream[first:])
    # The sheet's own records, opened as a macro sheet's.
    struct.pack_into("<H", second, 6, MACRO_KIND)
    end = next(at for at, kind, _ in records(bytes(second)) if kind == EOF) + 4
    XlsDoc().save(path, with_first_sheet(stream, bytes(second[:end]), 1))


if __name__ == "__main__":
    write_xlsx(sys.argv[1] + "/chart.xlsx")
    chart_xls(sys.argv[1] + "/chart.xls")
    xlwt_book("Dialog1", dialog=True).save(sys.argv[1] + "/dialog.xls")
    macro_xls(sys.argv[1] + "/macro.xls")

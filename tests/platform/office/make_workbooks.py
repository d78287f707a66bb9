#!/usr/bin/python3
# Workbooks written by other programs for the reader tests and the fuzz seeds:
#   make_workbooks.py FOLDER
# writes FOLDER/xlwt.xls (xlwt, with the cached formula results a spreadsheet program saves)
# and FOLDER/openpyxl.xlsx (openpyxl).
import datetime
import struct
import sys

import openpyxl
import xlwt
from xlwt.CompoundDoc import XlsDoc

FORMULA, STRING, BOUNDSHEET, BOF = 0x0006, 0x0207, 0x0085, 0x0809

# The values a spreadsheet program would have cached for the formula cells of xlwt.xls, which
# xlwt leaves empty: (row, column) -> number, str, ("bool", b) or ("error", code).
CACHED = {
    (1, 3): 25.0,
    (1, 4): "结果文本",
    (1, 5): ("bool", 1),
    (1, 6): ("error", 0x07),
    (2, 3): 7.5,
    (2, 4): "长" * 9000,  # a STRING longer than one record: it goes on in CONTINUE records
    (2, 5): ("bool", 0),
    (2, 6): ("error", 0x2A),
    (3, 0): 1.0,
    (3, 1): 2.0,
}


def records(stream):
    at = 0
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        yield at, kind, stream[at + 4:at + 4 + length]
        at += 4 + length


def record(kind, body):
    return struct.pack("<HH", kind, len(body)) + body


def string_records(text):
    """A STRING record with its CONTINUE records, split as a spreadsheet program splits it."""
    units = text.encode("utf-16-le")
    first = struct.pack("<HB", len(text), 1) + units[:8224 - 3 - 1]
    out = record(STRING, first)
    rest = units[len(first) - 3:]
    while rest:
        piece, rest = rest[:8222], rest[8222:]
        out += record(0x003C, b"\x01" + piece)
    return out


def with_cached_results(stream):
    out = bytearray()
    moved = {}  # old offset of a BOF -> new offset
    for at, kind, body in records(stream):
        if kind == BOF:
            moved[at] = len(out)
        if kind == FORMULA:
            row, column = struct.unpack_from("<HH", body)
            value = CACHED.get((row, column))
            tail = b""
            if isinstance(value, float):
                result = struct.pack("<d", value)
            elif isinstance(value, str):
                result = b"\x00" * 6 + b"\xff\xff"
                tail = string_records(value)
            elif value is not None:
                code = 1 if value[0] == "bool" else 2
                result = bytes([code, 0, value[1], 0, 0, 0, 0xFF, 0xFF])
            else:
                result = body[6:14]
            out += record(kind, body[:6] + result + body[14:]) + tail
            continue
        out += record(kind, body)
    for at, kind, body in records(bytes(out)):
        if kind == BOUNDSHEET:
            old = struct.unpack_from("<I", body)[0]
            struct.pack_into("<I", out, at + 4, moved[old])
    return bytes(out)


def write_xls(path):
    book = xlwt.Workbook(encoding="utf-8")
    first = book.add_sheet("说明")
    first.write(0, 0, "这一页不导入")
    sheet = book.add_sheet("数据")
    dates = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    money = xlwt.easyxf(num_format_str="0.00")
    for column, name in enumerate(["名称", "数量", "日期", "公式数", "公式文本", "公式真假", "公式错误"]):
        sheet.write(0, column, name)
    sheet.write(1, 0, "苹果")
    sheet.write(1, 1, 12)
    sheet.write(1, 2, datetime.date(2024, 1, 5), dates)
    sheet.write(1, 3, xlwt.Formula("B2*2+1"), money)
    sheet.write(1, 4, xlwt.Formula('"结果"&"文本"'))
    sheet.write(1, 5, xlwt.Formula("B2>1"))
    sheet.write(1, 6, xlwt.Formula("1/0"))
    sheet.write(2, 0, "梨")
    sheet.write(2, 1, True)
    sheet.write(2, 2, 3.25)
    sheet.write(2, 3, xlwt.Formula("C3+4.25"))
    sheet.write(2, 4, xlwt.Formula('REPT("长",9000)'))
    sheet.write(2, 5, xlwt.Formula("B3<0"))
    sheet.write(2, 6, xlwt.Formula("NA()"))
    # A row of formulas alone still holds values: the sheet goes on after it.
    sheet.write(3, 0, xlwt.Formula("1"))
    sheet.write(3, 1, xlwt.Formula("2"))
    sheet.write(4, 0, "末行")
    book.active_sheet = 1
    XlsDoc().save(path, with_cached_results(book.get_biff_data()))


def write_xlsx(path):
    book = openpyxl.Workbook()
    first = book.active
    first.title = "说明"
    first["A1"] = "这一页不导入"
    sheet = book.create_sheet("数据")
    sheet.append(["名称", "数量", "单价", "日期", "有效"])
    sheet.append(["苹果", 12, 3.5, datetime.datetime(2024, 1, 5, 8, 30), True])
    sheet.append(["梨", -3, 0.125, datetime.date(1999, 12, 31), False])
    sheet["C2"].number_format = "0.00"
    sheet["C3"].number_format = "# ?/?"
    sheet["D3"].number_format = "yyyy/m/d"
    sheet["A5"] = "末行"
    book.active = 1
    book.save(path)


if __name__ == "__main__":
    write_xls(sys.argv[1] + "/xlwt.xls")
    write_xlsx(sys.argv[1] + "/openpyxl.xlsx")

#!/usr/bin/python3
# Workbooks that are small on disk and large once read, and ordinary ones to time the readers:
#   make_hostile_workbooks.py FOLDER [--small] [--numbers] [--texts] [--ordinary]
# always writes
#   FOLDER/shared_string.xlsx   one shared string of 100,000 characters in 30,000 cells (3 KB)
#   FOLDER/shared_string.xls    an SST string of 65,535 CJK characters in 20,000 LABELSST cells
#   FOLDER/empty_elements.xlsx  a sheet of 127 MiB of empty elements ("<a/>x" repeated)
#   FOLDER/many_sheets.xlsx     1,000 sheets naming one sheet part of 5,000 one-cell rows (6 KB)
#   FOLDER/long_sheets.xlsx     5 sheets of 1,000,000 one-cell rows each (317 KB)
#   FOLDER/empty_strings.xlsx   25 million empty <si/> in the shared strings (183 KB)
#   FOLDER/nested_runs.xlsx     one shared string of 2 million nested runs (14 KB)
#   FOLDER/unclosed.xlsx        a sheet of 10 million nested elements never closed (30 KB)
#   FOLDER/long_format.xlsx     one number format of 7.9 million ';' (9 KB)
#   FOLDER/long_formats.xlsx    three styles parts holding such a format (25 KB)
#   FOLDER/fifteen_styles.xlsx  fifteen of them (124 KB)
#   FOLDER/zeros_format.xlsx    a format of 4 million '0' on 50 numbers
#   FOLDER/text_format.xlsx     a string of 32,767 characters under 1,000,000 '@' in 50 cells
#   FOLDER/many_formats.xlsx    20,000 distinct formats of 255 characters, one cell each
#   FOLDER/zeros_at_limit.xlsx  a format of 255 '0' on 50 numbers
#   FOLDER/text_at_limit.xlsx   a string of 32,767 characters under 255 '@' in 50 cells
#   FOLDER/long_format.xls      a FORMAT record of 8,000 '0' on 50 numbers
#   FOLDER/long_integers.xlsx   1,800,000 whole numbers of 19 digits, past what a double holds
# --small   the same shapes a hundred times smaller, for fuzz seeds
# --deeper  FOLDER/unclosed_deeper.xlsx, 40 million nested elements never closed (117 KB)
# --numbers FOLDER/numbers.xlsx, 8.3 million number cells (119 MiB of sheet XML)
# --texts   FOLDER/text_million.xlsx, a string of 32,767 characters under 255 '@' in 1,000,000
#           cells
# --ordinary FOLDER/ordinary.xlsx (openpyxl) and FOLDER/ordinary.xls (xlwt): numbers, texts,
#           dates and truth values in 50,000 rows
import datetime
import struct
import sys
import zipfile

from make_workbooks import record, records

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
BOF, BOUNDSHEET, SST, EXTSST, CONTINUE = 0x0809, 0x0085, 0x00FC, 0x00FF, 0x003C

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/></Types>')
ROOT_RELS = (
    f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG}">'
    f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
WORKBOOK = (
    f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN}" xmlns:r="{REL}">'
    '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
WORKBOOK_RELS = (
    f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG}">'
    f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
    f'<Relationship Id="rId2" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
    '</Relationships>')


def write_package(path, sheet_chunks, strings):
    """A package whose sheet XML comes in chunks, so that no generator holds it whole."""
    sst = "".join(f"<si><t>{s}</t></si>" for s in strings)
    write_parts(path, ["sheet1.xml"], {"sheet1.xml": sheet_chunks}, [sst.encode()])


def write_parts(path, sheet_parts, parts, string_chunks):
    """A package of one sheet per entry of sheet_parts, each naming the part of that name in
    parts (chunks of the XML inside <sheetData>), and shared strings from string_chunks."""
    rels = "".join(f'<Relationship Id="rId{i + 2}" Type="{REL}/worksheet" '
                   f'Target="worksheets/{part}"/>' for i, part in enumerate(sheet_parts))
    sheets = "".join(f'<sheet name="Sheet{i + 1}" sheetId="{i + 1}" r:id="rId{i + 2}"/>'
                     for i in range(len(sheet_parts)))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml",
                   f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN}" '
                   f'xmlns:r="{REL}"><sheets>{sheets}</sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG}">'
                   f'<Relationship Id="rId1" Type="{REL}/sharedStrings" '
                   f'Target="sharedStrings.xml"/>{rels}</Relationships>')
        with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as out:
            out.write(f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{MAIN}">'.encode())
            for chunk in string_chunks:
                out.write(chunk)
            out.write(b"</sst>")
        for part, chunks in parts.items():
            with z.open(f"xl/worksheets/{part}", "w", force_zip64=True) as out:
                out.write(f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}">'
                          '<sheetData>'.encode())
                for chunk in chunks:
                    out.write(chunk)
                out.write(b"</sheetData></worksheet>")


def write_styled(path, styles, rows, strings):
    """A package of one sheet whose rows are `rows`, with one styles part per entry of
    `styles`, each the chunks of its XML inside <styleSheet>."""
    rels = "".join(f'<Relationship Id="rIdS{i}" Type="{REL}/styles" Target="styles{i}.xml"/>'
                   for i in range(len(styles)))
    sst = "".join(f"<si><t>{s}</t></si>" for s in strings)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS.replace(
            "</Relationships>", rels + "</Relationships>"))
        z.writestr("xl/sharedStrings.xml",
                   f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{MAIN}">{sst}</sst>')
        z.writestr("xl/worksheets/sheet1.xml",
                   f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}">'
                   f'<sheetData>{rows}</sheetData></worksheet>')
        for i, chunks in enumerate(styles):
            with z.open(f"xl/styles{i}.xml", "w", force_zip64=True) as out:
                out.write(f'<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="{MAIN}">'
                          .encode())
                for chunk in chunks:
                    out.write(chunk)
                out.write(b"</styleSheet>")


def one_format(code_chunks):
    """Styles chunks of one number format, id 164, used by cell style 1."""
    yield b'<numFmts count="1"><numFmt numFmtId="164" formatCode="'
    yield from code_chunks
    yield b'"/></numFmts><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs>'


def numbers_rows(count, style=1, kind=""):
    return "".join(f'<row r="{r + 1}"><c r="A{r + 1}" s="{style}"{kind}><v>'
                   f'{0 if kind else r + 1}</v></c></row>' for r in range(count))


def long_format_xlsx(path, parts, length):
    write_styled(path, [one_format(repeated(b";", length)) for _ in range(parts)],
                 numbers_rows(1), [])


def zeros_format_xlsx(path, length, cells):
    write_styled(path, [one_format(repeated(b"0", length))], numbers_rows(cells), [])


def text_format_xlsx(path, length, characters, cells):
    write_styled(path, [one_format(repeated(b"@", length))], numbers_rows(cells, 1, ' t="s"'),
                 ["a" * characters])


def many_formats_xlsx(path, count):
    def chunks():
        yield f'<numFmts count="{count}">'.encode()
        for i in range(count):
            code = f'&quot;{i:05d}&quot;' + "0" * 248
            yield f'<numFmt numFmtId="{164 + i}" formatCode="{code}"/>'.encode()
        yield f'</numFmts><cellXfs count="{count}">'.encode()
        for i in range(count):
            yield f'<xf numFmtId="{164 + i}"/>'.encode()
        yield b"</cellXfs>"
    rows = "".join(f'<row r="{i + 1}"><c r="A{i + 1}" s="{i}"><v>{i}</v></c></row>'
                   for i in range(count))
    write_styled(path, [chunks()], rows, [])


def long_format_xls(path, length, cells):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    style = xlwt.easyxf(num_format_str="0" * length)
    for r in range(cells):
        sheet.write(r, 0, r + 1, style)
    book.save(path)


def repeated(piece, count, per_chunk=65536):
    while count > 0:
        n = min(count, per_chunk)
        yield piece * n
        count -= n


def shared_string_xlsx(path, characters, cells):
    write_package(path, repeated(b'<row><c t="s"><v>0</v></c></row>', cells), ["a" * characters])


def empty_elements_xlsx(path, mebibytes):
    write_package(path, repeated(b"<a/>x", mebibytes * (1 << 20) // 5), [])


ONE_CELL_ROW = b"<row><c><v>1</v></c></row>"


def many_sheets_xlsx(path, sheets, rows):
    write_parts(path, ["sheet1.xml"] * sheets, {"sheet1.xml": repeated(ONE_CELL_ROW, rows)}, [])


def long_sheets_xlsx(path, sheets, rows):
    names = [f"sheet{i + 1}.xml" for i in range(sheets)]
    write_parts(path, names, {n: repeated(ONE_CELL_ROW, rows) for n in names}, [])


def long_integers_xlsx(path, cells):
    row = b"<row>" + b"<c><v>1234567890123456789</v></c>" * 1000 + b"</row>"
    write_package(path, repeated(row, cells // 1000, 64), [])


def empty_strings_xlsx(path, count):
    write_parts(path, ["sheet1.xml"], {"sheet1.xml": []}, repeated(b"<si/>", count))


def nested_runs_xlsx(path, count):
    chunks = [b"<si>", *repeated(b"<r>", count), b"<t>a</t>", *repeated(b"</r>", count),
              b"</si>"]
    write_parts(path, ["sheet1.xml"], {"sheet1.xml": [b'<row><c t="s"><v>0</v></c></row>']},
                chunks)


def unclosed_xlsx(path, count):
    write_parts(path, ["sheet1.xml"], {"sheet1.xml": repeated(b"<a>", count)}, [])


def numbers_xlsx(path, rows, columns):
    row = b"<row>" + b"".join(b"<c><v>%d</v></c>" % (c % 10) for c in range(columns)) + b"</row>"
    write_package(path, repeated(row, rows, 1024), [])


def sst_records(text, uses):
    """An SST of one string, split over CONTINUE records as a spreadsheet program splits it:
    xlwt refuses strings past 32767 characters, which the format holds."""
    units = text.encode("utf-16-le")
    first = struct.pack("<IIHB", uses, 1, len(text), 1)
    room = (8224 - len(first)) // 2 * 2
    out = record(SST, first + units[:room])
    rest = units[room:]
    while rest:
        piece, rest = rest[:8222], rest[8222:]
        out += record(CONTINUE, b"\x01" + piece)
    return out


def shared_string_xls(path, characters, cells):
    import xlwt
    from xlwt.CompoundDoc import XlsDoc
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    for r in range(cells):
        sheet.write(r, 0, "x")
    text = "".join(chr(0x4E00 + i % 20000) for i in range(characters))
    out = bytearray()
    moved = {}  # old offset of a BOF -> new offset
    for at, kind, body in records(book.get_biff_data()):
        if kind == BOF:
            moved[at] = len(out)
        if kind == SST:
            out += sst_records(text, cells)
        elif kind != EXTSST:
            out += record(kind, body)
    for at, kind, body in records(bytes(out)):
        if kind == BOUNDSHEET:
            struct.pack_into("<I", out, at + 4, moved[struct.unpack_from("<I", body)[0]])
    XlsDoc().save(path, bytes(out))


def ordinary_xlsx(path, rows):
    import openpyxl
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("数据")
    sheet.append(["编号", "名称", "金额", "比率", "日期", "有效", "类别", "备注"])
    start = datetime.datetime(2020, 1, 1)
    for i in range(rows):
        sheet.append([i, f"名称{i}", i * 1.25, i / 7.0, start + datetime.timedelta(hours=i),
                      i % 2 == 0, ["甲", "乙", "丙"][i % 3], None if i % 3 else f"备注 {i}"])
    book.save(path)


def ordinary_xls(path, rows):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("数据")
    dates = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm")
    money = xlwt.easyxf(num_format_str="0.00")
    for c, name in enumerate(["编号", "名称", "金额", "比率", "日期", "有效", "类别", "备注"]):
        sheet.write(0, c, name)
    start = datetime.datetime(2020, 1, 1)
    for i in range(rows):
        r = i + 1
        sheet.write(r, 0, i)
        sheet.write(r, 1, f"名称{i}")
        sheet.write(r, 2, i * 1.25, money)
        sheet.write(r, 3, i / 7.0)
        sheet.write(r, 4, start + datetime.timedelta(hours=i), dates)
        sheet.write(r, 5, i % 2 == 0)
        sheet.write(r, 6, ["甲", "乙", "丙"][i % 3])
        if i % 3 == 0:
            sheet.write(r, 7, f"备注 {i}")
    book.save(path)


def main():
    folder, flags = sys.argv[1], set(sys.argv[2:])
    scale = 100 if "--small" in flags else 1
    shared_string_xlsx(f"{folder}/shared_string.xlsx", 100000 // scale, 30000 // scale)
    shared_string_xls(f"{folder}/shared_string.xls", 65535 // scale, 20000 // scale)
    empty_elements_xlsx(f"{folder}/empty_elements.xlsx", max(1, 127 // scale))
    many_sheets_xlsx(f"{folder}/many_sheets.xlsx", 1000 // scale, 5000)
    long_sheets_xlsx(f"{folder}/long_sheets.xlsx", 5, 1000000 // scale)
    empty_strings_xlsx(f"{folder}/empty_strings.xlsx", 25000000 // scale)
    nested_runs_xlsx(f"{folder}/nested_runs.xlsx", 2000000 // scale)
    unclosed_xlsx(f"{folder}/unclosed.xlsx", 10000000 // scale)
    long_format_xlsx(f"{folder}/long_format.xlsx", 1, 7900000 // scale)
    long_format_xlsx(f"{folder}/long_formats.xlsx", 3, 7900000 // scale)
    long_format_xlsx(f"{folder}/fifteen_styles.xlsx", 15, 7900000 // scale)
    zeros_format_xlsx(f"{folder}/zeros_format.xlsx", 4000000 // scale, 50)
    text_format_xlsx(f"{folder}/text_format.xlsx", 1000000 // scale, 32767, 50)
    many_formats_xlsx(f"{folder}/many_formats.xlsx", 20000 // scale)
    zeros_format_xlsx(f"{folder}/zeros_at_limit.xlsx", 255, 50)
    text_format_xlsx(f"{folder}/text_at_limit.xlsx", 255, 32767, 50)
    long_format_xls(f"{folder}/long_format.xls", 8000, 50)
    long_integers_xlsx(f"{folder}/long_integers.xlsx", 1800000 // scale)
    if "--deeper" in flags:
        unclosed_xlsx(f"{folder}/unclosed_deeper.xlsx", 40000000)
    if "--numbers" in flags:
        numbers_xlsx(f"{folder}/numbers.xlsx", 83000, 100)
    if "--texts" in flags:
        text_format_xlsx(f"{folder}/text_million.xlsx", 255, 32767, 1000000)
    if "--ordinary" in flags:
        ordinary_xlsx(f"{folder}/ordinary.xlsx", 50000)
        ordinary_xls(f"{folder}/ordinary.xls", 50000)


if __name__ == "__main__":
    main()

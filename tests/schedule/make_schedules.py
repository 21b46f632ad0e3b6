#!/usr/bin/python3
"""Writes the schedules the tests read, with the writers people's files come from:
openpyxl for XLSX, odfpy for ODS, Python's csv module for CSV and TSV.

make_schedules.py OUTDIR
"""
import csv
import datetime
import io
import os
import struct
import sys
import zipfile

import openpyxl
from openpyxl.styles import Alignment
from odf.opendocument import OpenDocumentSpreadsheet
from odf.style import Style, TableProperties
from odf.table import Table, TableRow, TableCell, CoveredTableCell
from odf.text import P

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def path(name):
    return os.path.join(out, name)


# What the readers must show, cell by cell, for the two spreadsheets below.
HEADER = ["Cable", "End A", "End B", "Diameter", "Port", "Laid", "Rack", "Share"]


def cables_xlsx(name):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Cables"
    ws.append(HEADER)
    ws.append(["W001", "R1-01", "R2-01", 12.5, 1, datetime.date(2024, 3, 1), "R1", 0.125])
    ws.append(["W002", "R1-02", None, 0.1 + 0.2, 7, datetime.datetime(2024, 3, 2, 14, 30), None, 1234.5])
    ws.append(["=A2&\"-X\"", "R1-03", "R2-03", "=D2*2", 12, None, None, 12.499999999999998])
    ws["E2"].number_format = "00"
    ws["E3"].number_format = "000"
    ws["F2"].number_format = "yyyy-mm-dd"
    ws["F3"].number_format = "dd.mm.yyyy hh:mm"
    ws["H2"].number_format = "0.0%"
    ws["H3"].number_format = "#,##0.00"
    ws.merge_cells("G2:G4")
    ws["G2"].alignment = Alignment(vertical="center")
    hidden = wb.create_sheet("Spare")
    hidden.sheet_state = "hidden"
    hidden.append(["Old", "Data"])
    ports = wb.create_sheet("Ports")
    ports.append(["Port", "Label"])
    ports.append(["P1", "Uplink"])
    wb.save(path(name))
    # openpyxl writes formulas without their results; Excel stores the result it computed in
    # each formula cell's <v>, which is what a reader must show. Add them as Excel would.
    with_cached_results(path(name), {
        "A4": ('t="str"', "W001-X"),
        "D4": ("", "25"),
    })


def with_cached_results(file, results):
    src = zipfile.ZipFile(file)
    members = [(i, src.read(i.filename)) for i in src.infolist()]
    src.close()
    with zipfile.ZipFile(file, "w", zipfile.ZIP_DEFLATED) as dst:
        for info, data in members:
            if info.filename == "xl/worksheets/sheet1.xml":
                text = data.decode()
                for ref, (kind, value) in results.items():
                    start = text.index('<c r="%s"' % ref)
                    end = text.index("</c>", start)
                    cell = text[start:end]
                    cell = cell.replace("<v></v>", "").replace("<v />", "")
                    if kind:
                        cell = cell.replace('<c r="%s"' % ref, '<c r="%s" %s' % (ref, kind), 1)
                    text = text[:start] + cell + "<v>%s</v>" % value + text[end:]
                data = text.encode()
            dst.writestr(info.filename, data)


def cables_ods(name):
    doc = OpenDocumentSpreadsheet()
    hidden_style = Style(name="taHidden", family="table")
    hidden_style.addElement(TableProperties(display="false"))
    doc.automaticstyles.addElement(hidden_style)

    def text(t):
        cell = TableCell(valuetype="string")
        cell.addElement(P(text=t))
        return cell

    def number(v, shown):
        cell = TableCell(valuetype="float", value=repr(v))
        cell.addElement(P(text=shown))
        return cell

    def row(cells):
        r = TableRow()
        for c in cells:
            r.addElement(c)
        return r

    table = Table(name="Cables")
    table.addElement(row([text(h) for h in HEADER]))
    date = TableCell(valuetype="date", datevalue="2024-03-01")
    date.addElement(P(text="2024-03-01"))
    rack = TableCell(valuetype="string", numberrowsspanned="3", numbercolumnsspanned="1")
    rack.addElement(P(text="R1"))
    table.addElement(row([text("W001"), text("R1-01"), text("R2-01"), number(12.5, "12.5"),
                          number(1, "1"), date, rack, number(0.125, "0.125")]))
    table.addElement(row([text("W002"), text("R1-02"), TableCell(), number(0.1 + 0.2, "0.3"),
                          number(7, "7"), TableCell(), CoveredTableCell(), number(1234.5, "1234.5")]))
    formula = TableCell(formula="of:=[.A2]&\"-X\"", valuetype="string", stringvalue="W001-X")
    formula.addElement(P(text="W001-X"))
    doubled = TableCell(formula="of:=[.D2]*2", valuetype="float", value="25")
    doubled.addElement(P(text="25"))
    table.addElement(row([formula, text("R1-03"), text("R2-03"), doubled, number(12, "12"), TableCell(),
                          CoveredTableCell(), number(12.499999999999998, "12.5")]))
    doc.spreadsheet.addElement(table)
    spare = Table(name="Spare", stylename=hidden_style)
    spare.addElement(row([text("Old"), text("Data")]))
    doc.spreadsheet.addElement(spare)
    ports = Table(name="Ports")
    ports.addElement(row([text("Port"), text("Label")]))
    ports.addElement(row([text("P1"), text("Uplink"), TableCell(numbercolumnsrepeated="1022")]))
    # The rest of the sheet, empty, as LibreOffice writes it: not rows or columns of the schedule.
    rest = TableRow(numberrowsrepeated="1048574")
    rest.addElement(TableCell(numbercolumnsrepeated="1024"))
    ports.addElement(rest)
    doc.spreadsheet.addElement(ports)
    doc.save(path(name))


def styled_ods(name):
    """Cells that keep only their value (no text:p), as odfpy and some exporters write them:
    what they show comes from their number styles. Column A names the case, column B is the
    cell."""
    from odf import number
    from odf.style import Map
    from odf.table import TableColumn
    doc = OpenDocumentSpreadsheet()

    def data_style(kind, style_name, parts, common=False, maps=()):
        ds = kind(name=style_name)
        for p in parts:
            ds.addElement(p)
        for condition, applied in maps:
            ds.addElement(Map(condition=condition, applystylename=applied))
        (doc.styles if common else doc.automaticstyles).addElement(ds)

    def cell_style(style_name, data=None, parent=None, common=False):
        kw = {"name": style_name, "family": "table-cell"}
        if data:
            kw["datastylename"] = data
        if parent:
            kw["parentstylename"] = parent
        st = Style(**kw)
        (doc.styles if common else doc.automaticstyles).addElement(st)
        return st

    T = number.Text
    data_style(number.NumberStyle, "N1", [number.Number(decimalplaces="2", minintegerdigits="1")])
    data_style(number.NumberStyle, "N2", [number.Number(decimalplaces="0", minintegerdigits="3")])
    data_style(number.PercentageStyle, "N3", [number.Number(decimalplaces="1", minintegerdigits="1"), T(text="%")])
    data_style(number.NumberStyle, "N4", [number.Number(decimalplaces="2", minintegerdigits="1", grouping="true")])
    # No decimal places: as many as General shows; the literal's letters are no codes.
    data_style(number.NumberStyle, "N5", [number.Number(minintegerdigits="1"), T(text=" mm")])
    data_style(number.NumberStyle, "N6", [T(text="P"), number.Number(decimalplaces="0", minintegerdigits="2")])
    # A format of two sections, as LibreOffice writes "0.0;(0.0)": the negative one is the
    # style itself, the positive one its map. Common styles, named by an automatic cell style
    # (odfpy leaves out automatic styles that only a map names).
    data_style(number.NumberStyle, "N7P0", [number.Number(decimalplaces="1", minintegerdigits="1")], common=True)
    data_style(number.NumberStyle, "N7", [T(text="("), number.Number(decimalplaces="1", minintegerdigits="1"), T(text=")")],
               common=True, maps=[("value()>=0", "N7P0")])
    # Optional decimals (ODF 1.3's min-decimal-places, added below since odfpy predates it).
    data_style(number.NumberStyle, "N8", [number.Number(decimalplaces="4", minintegerdigits="1")])
    data_style(number.DateStyle, "N20", [number.Year(style="long"), T(text="-"), number.Month(style="long"), T(text="-"),
                                         number.Day(style="long")])
    data_style(number.DateStyle, "N21", [number.Day(), T(text="."), number.Month(style="long"), T(text="."),
                                         number.Year(style="long"), T(text=" "), number.Hours(style="long"), T(text=":"),
                                         number.Minutes(style="long")])
    data_style(number.DateStyle, "N22", [number.DayOfWeek(style="long"), T(text=", "), number.Day(), T(text=" "),
                                         number.Month(style="long", textual="true"), T(text=" "), number.Year(style="long")])
    data_style(number.TimeStyle, "N23", [number.Hours(style="long"), T(text=":"), number.Minutes(style="long")])
    data_style(number.CurrencyStyle, "N24", [number.Number(decimalplaces="2", minintegerdigits="1"), T(text=" "),
                                             number.CurrencySymbol(text="EUR")])
    # A common style of styles.xml, inherited by an automatic one without a data style.
    data_style(number.NumberStyle, "N90", [number.Number(decimalplaces="3", minintegerdigits="1")], common=True)
    cell_style("Three", data="N90", common=True)
    for n in ["N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N20", "N21", "N22", "N23", "N24"]:
        cell_style("ce" + n, data=n)
    cell_style("ceInherits", parent="Three")

    def value_cell(kind, value, style):
        attrs = {"valuetype": kind}
        if kind == "date":
            attrs["datevalue"] = value
        elif kind == "time":
            attrs["timevalue"] = value
        else:
            attrs["value"] = repr(value)
        if style:
            attrs["stylename"] = "ce" + style if not style.startswith("ce") else style
        return TableCell(**attrs)

    cases = [
        ("two decimals", "float", 12.5, "N1"),
        ("two decimals rounded", "float", 2.675, "N1"),
        ("leading zeros", "float", 7, "N2"),
        ("percent", "percentage", 0.125, "N3"),
        ("grouped", "float", 1234.5, "N4"),
        ("general with literal", "float", 12.499999999999998, "N5"),
        ("prefix", "float", 3, "N6"),
        ("positive section", "float", 3.25, "N7"),
        ("negative section", "float", -3.25, "N7"),
        ("optional decimals", "float", 4.5, "N8"),
        ("optional decimals kept", "float", 4, "N8"),
        ("iso date", "date", "2024-03-01", "N20"),
        ("date and time", "date", "2024-03-02T14:30:00", "N21"),
        ("day and month names", "date", "2024-03-01", "N22"),
        ("time", "time", "PT14H30M00S", "N23"),
        ("currency", "currency", 9.5, "N24"),
        ("inherited common style", "float", 1.5, "ceInherits"),
        ("no style", "float", 12.5, None),
        ("column's default style", "float", 7, None),
    ]
    # The last case's cell is in column C, whose cells default to a style of their own.
    table = Table(name="Styled")
    table.addElement(TableColumn(numbercolumnsrepeated="2"))
    table.addElement(TableColumn(defaultcellstylename="ceN2"))
    for label, kind, value, style in cases:
        r = TableRow()
        first = TableCell(valuetype="string")
        first.addElement(P(text=label))
        r.addElement(first)
        if label == "column's default style":
            r.addElement(TableCell())
        r.addElement(value_cell(kind, value, style))
        table.addElement(r)
    doc.spreadsheet.addElement(table)
    doc.save(path(name))
    with_member_edited(path(name), "content.xml", lambda text: text.replace(
        'number:decimal-places="4"', 'number:decimal-places="4" number:min-decimal-places="1"'))


def with_member_edited(file, member, edit):
    src = zipfile.ZipFile(file)
    members = [(i, src.read(i.filename)) for i in src.infolist()]
    src.close()
    with zipfile.ZipFile(file, "w", zipfile.ZIP_DEFLATED) as dst:
        for info, data in members:
            if info.filename == member:
                data = edit(data.decode()).encode()
            dst.writestr(info, data)


# Rows with every case a CSV writer quotes: delimiters, quotes and line breaks in fields,
# blanks, numbers, non-ASCII text.
CSV_ROWS = [
    ["Cable", "End A", "End B", "Note"],
    ["W001", "R1-01", "R2-01", "plain"],
    ["W002", "R1,02", "R2;02", 'says "hi"'],
    ["W003", "R1\t03", "R2|03", "two\nlines"],
    ["W004", "", "R2-04", "CR\r\nLF"],
    ["W005", "Straße", "Škoda 東京", "12.5"],
]


def write_csv(name, encoding, dialect):
    buffer = io.StringIO(newline="")
    writer = csv.writer(buffer, **dialect)
    for r in CSV_ROWS:
        writer.writerow(r)
    with open(path(name), "wb") as f:
        f.write(buffer.getvalue().encode(encoding))


def csv_files():
    for quoting, tag in [(csv.QUOTE_MINIMAL, "minimal"), (csv.QUOTE_ALL, "all"), (csv.QUOTE_NONNUMERIC, "nonnumeric")]:
        for delimiter, dtag in [(",", "comma"), (";", "semicolon"), ("\t", "tab"), ("|", "pipe")]:
            write_csv("quote-%s-%s.csv" % (tag, dtag), "utf-8", dict(quoting=quoting, delimiter=delimiter))
    write_csv("excel-tab.tsv", "utf-8", dict(dialect="excel-tab"))
    write_csv("bom.csv", "utf-8-sig", {})
    write_csv("utf16le.csv", "utf-16", {})  # Python writes the byte order mark (little endian here)
    buffer = io.StringIO(newline="")
    csv.writer(buffer).writerows(CSV_ROWS)
    with open(path("utf16be.csv"), "wb") as f:
        f.write(("\ufeff" + buffer.getvalue()).encode("utf-16-be"))
    # Latin-1 text: not UTF-8, refused on the row where it stands.
    buffer = io.StringIO(newline="")
    csv.writer(buffer).writerows([["Cable", "Owner"], ["W001", "Meier"], ["W002", "Müller"]])
    with open(path("latin1.csv"), "wb") as f:
        f.write(buffer.getvalue().encode("latin-1"))
    # UTF-16 with half a character (a lone surrogate, as a careless conversion leaves it).
    buffer = io.StringIO(newline="")
    csv.writer(buffer).writerows([["Cable", "Owner"], ["W001", "Meier"], ["W002", "M\udc00ller"]])
    with open(path("utf16-broken.csv"), "wb") as f:
        f.write(("\ufeff" + buffer.getvalue()).encode("utf-16-le", "surrogatepass"))
    # A last field whose quote is never closed (a file cut short while it was written).
    buffer = io.StringIO(newline="")
    csv.writer(buffer).writerows(CSV_ROWS[:3])
    with open(path("unclosed.csv"), "wb") as f:
        f.write((buffer.getvalue() + 'W009,"R1-09\n').encode())
    # Bounds.
    with open(path("rows-100001.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerows([["W%06d" % i, "R1-%d" % i] for i in range(100001)])
    with open(path("rows-100000.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerows([["W%06d" % i, "R1-%d" % i] for i in range(100000)])
    with open(path("cell-4097.csv"), "w", newline="") as f:
        csv.writer(f).writerows([["Cable", "Note"], ["W001", "x" * 4096], ["W002", "y" * 4097]])
    with open(path("columns-1001.csv"), "w", newline="") as f:
        csv.writer(f).writerows([["c%d" % i for i in range(1000)], ["v%d" % i for i in range(1001)]])


def hostile_archives():
    # A member of zeros: 300 MB inflated, under 300 KB packed.
    with zipfile.ZipFile(path("bomb-size.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types/>')
        with z.open("xl/worksheets/sheet1.xml", "w") as m:
            block = b" " * (1 << 20)
            for _ in range(300):
                m.write(block)
    # 10 MB of blanks that pack a thousandfold.
    with zipfile.ZipFile(path("bomb-ratio.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types/>')
        z.writestr("xl/sharedStrings.xml", b" " * (10 << 20))
    # Entity expansion ("billion laughs") in the sheet of a real workbook.
    wb = openpyxl.Workbook()
    wb.active.append(["a", "b"])
    wb.save(path("plain.xlsx"))
    laughs = ('<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY lol "lol">'
              + "".join('<!ENTITY lol%d "%s">' % (i, ("&lol%d;" % (i - 1) if i > 1 else "&lol;") * 10) for i in range(1, 10))
              + ']><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
              + '<row r="1"><c r="A1" t="inlineStr"><is><t>&lol9;</t></is></c></row></sheetData></worksheet>')
    replace_member(path("plain.xlsx"), path("laughs.xlsx"), "xl/worksheets/sheet1.xml", laughs.encode())
    # Sizes that lie: the sheet declares 100 bytes in both headers and inflates to more.
    with open(path("plain.xlsx"), "rb") as f:
        data = bytearray(f.read())
    z = zipfile.ZipFile(path("plain.xlsx"))
    info = z.getinfo("xl/worksheets/sheet1.xml")
    struct.pack_into("<I", data, info.header_offset + 22, 100)
    at = data.index(b"PK\x01\x02")
    while at >= 0:
        name_length = struct.unpack_from("<H", data, at + 28)[0]
        if data[at + 46:at + 46 + name_length] == b"xl/worksheets/sheet1.xml":
            struct.pack_into("<I", data, at + 24, 100)
        at = data.find(b"PK\x01\x02", at + 46)
    with open(path("lying-size.xlsx"), "wb") as f:
        f.write(data)
    # The cables workbook with its parts stored, not deflated.
    src = zipfile.ZipFile(path("cables.xlsx"))
    with zipfile.ZipFile(path("stored.xlsx"), "w", zipfile.ZIP_STORED) as dst:
        for i in src.infolist():
            dst.writestr(i.filename, src.read(i.filename))
    # A text of 12 MB in one cell: it packs too badly to be a bomb, and is refused before the
    # XML reader holds it whole.
    import base64
    wb = openpyxl.Workbook()
    wb.active.append(["Cable"])
    wb.active.append(["W001"])
    wb.save(path("long-text.xlsx"))
    long_text = base64.b64encode(os.urandom(9 << 20)).decode()
    src = zipfile.ZipFile(path("long-text.xlsx"))
    sheet = src.read("xl/worksheets/sheet1.xml").decode().replace("W001", long_text)
    replace_member(path("long-text.xlsx"), path("long-text.xlsx.tmp"), "xl/worksheets/sheet1.xml", sheet.encode())
    src.close()
    os.replace(path("long-text.xlsx.tmp"), path("long-text.xlsx"))
    # A real workbook cut short, as by a broken download.
    with open(path("plain.xlsx"), "rb") as f:
        data = f.read()
    with open(path("truncated.xlsx"), "wb") as f:
        f.write(data[: len(data) // 2])
    # More rows than a schedule may have, and a cell too long.
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Many")
    for i in range(100001):
        ws.append(["W%06d" % i])
    wb.save(path("rows-100001.xlsx"))
    wb = openpyxl.Workbook()
    wb.active.append(["Cable", "Note"])
    wb.active.append(["W001", "x" * 4097])
    wb.save(path("cell-4097.xlsx"))
    # An ODS row repeated until its cells would fill gigabytes.
    doc = OpenDocumentSpreadsheet()
    t = Table(name="Repeated")
    r = TableRow(numberrowsrepeated="90000")
    c = TableCell(valuetype="string", numbercolumnsrepeated="900")
    c.addElement(P(text="x"))
    r.addElement(c)
    t.addElement(r)
    doc.spreadsheet.addElement(t)
    doc.save(path("repeated.ods"))
    # Dense but within what a schedule may hold: 50 000 rows of 100 cells, read, not refused.
    doc = OpenDocumentSpreadsheet()
    t = Table(name="Dense")
    r = TableRow(numberrowsrepeated="50000")
    c = TableCell(valuetype="string", numbercolumnsrepeated="100")
    c.addElement(P(text="x"))
    r.addElement(c)
    t.addElement(r)
    doc.spreadsheet.addElement(t)
    doc.save(path("dense.ods"))


def replace_member(src_path, dst_path, name, data):
    src = zipfile.ZipFile(src_path)
    with zipfile.ZipFile(dst_path, "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            dst.writestr(info.filename, data if info.filename == name else src.read(info.filename))
    src.close()


def big_xlsx(name, rows):
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Cables")
    ws.append(HEADER[:5])
    for i in range(rows):
        ws.append(["W%05d" % i, "R%d-%02d" % (i // 48 + 1, i % 48 + 1), "S%d-%02d" % (i // 24 + 1, i % 24 + 1),
                   [4.5, 6.2, 12.5][i % 3], i % 48 + 1])
    wb.save(path(name))


def excel_form(src_name, dst_name):
    """The same workbook as Excel writes it: texts in the shared strings, part names relative.
    (liborcus 0.17 reads neither openpyxl's inline strings nor its absolute part names, so the
    floor of the benchmark is measured on this form.)"""
    import re
    from xml.sax.saxutils import escape
    src = zipfile.ZipFile(path(src_name))
    strings, index = [], {}

    def shared(match):
        text = match.group(2)
        if text not in index:
            index[text] = len(strings)
            strings.append(text)
        return '<c r="%s" t="s"><v>%d</v></c>' % (match.group(1), index[text])

    with zipfile.ZipFile(path(dst_name), "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            data = src.read(info.filename)
            if info.filename.startswith("xl/worksheets/"):
                data = re.sub(r'<c r="([A-Z]+[0-9]+)" t="inlineStr"><is><t>([^<]*)</t></is></c>', shared, data.decode()).encode()
            elif info.filename.endswith(".rels"):
                data = data.replace(b'Target="/xl/', b'Target="')
            elif info.filename == "[Content_Types].xml":
                data = data.replace(b"</Types>", b'<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                                    b'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
            if info.filename == "xl/_rels/workbook.xml.rels":
                data = data.replace(b"</Relationships>", b'<Relationship Type="http://schemas.openxmlformats.org/'
                                    b'officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml" '
                                    b'Id="rIdStrings"/></Relationships>')
            dst.writestr(info.filename, data)
        sst = "".join("<si><t>%s</t></si>" % t for t in strings)
        dst.writestr("xl/sharedStrings.xml", '<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/'
                     'spreadsheetml/2006/main" count="%d" uniqueCount="%d">%s</sst>' % (len(strings), len(strings), sst))


def big_csv(name, rows, row):
    with open(path(name), "w", newline="") as f:
        w = csv.writer(f)
        for i in range(rows):
            w.writerow(row(i))


if __name__ == "__main__":
    what = sys.argv[2] if len(sys.argv) > 2 else "all"
    if what == "bench":
        big_xlsx("cables-10000.xlsx", 10000)
        big_xlsx("cables-99999.xlsx", 99999)   # with its header, the most rows a schedule may have
        excel_form("cables-10000.xlsx", "cables-10000-excel.xlsx")
        # The most cells a file of 60 MB can hold (a digit and a comma each), and typical rows.
        big_csv("tiny-cells.csv", 60000, lambda i: [str(i % 10)] * 500)
        big_csv("cables-100000.csv", 100000, lambda i: ["W%06d" % i, "R%d-%02d" % (i // 48, i % 48), "S%d-%02d" % (i // 24, i % 24), "12.5", "Cat6A S/FTP"])
    else:
        cables_xlsx("cables.xlsx")
        excel_form("cables.xlsx", "cables-excel.xlsx")
        cables_ods("cables.ods")
        styled_ods("styles.ods")
        csv_files()
        hostile_archives()

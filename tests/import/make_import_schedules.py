#!/usr/bin/python3
"""Writes the schedules the import tests read, with the writers people's files come from:
openpyxl for XLSX, odfpy for ODS, Python's csv module for CSV.

make_import_schedules.py OUTDIR
"""
import csv
import os
import sys

import openpyxl
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableRow, TableCell
from odf.text import P

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def write(name, rows):
    path = os.path.join(out, name)
    if name.endswith(".csv"):
        with open(path, "w", newline="", encoding="utf-8") as f:
            csv.writer(f).writerows(rows)
    elif name.endswith(".xlsx"):
        wb = openpyxl.Workbook()
        ws = wb.active
        ws.title = "Schedule"
        for row in rows:
            ws.append(row)
        wb.save(path)
    else:
        doc = OpenDocumentSpreadsheet()
        table = Table(name="Schedule")
        for row in rows:
            tr = TableRow()
            for value in row:
                if value is None:
                    tr.addElement(TableCell())
                elif isinstance(value, (int, float)):
                    cell = TableCell(valuetype="float", value=value)
                    cell.addElement(P(text=str(value)))
                    tr.addElement(cell)
                else:
                    cell = TableCell(valuetype="string")
                    cell.addElement(P(text=value))
                    tr.addElement(cell)
            table.addElement(tr)
        doc.spreadsheet.addElement(table)
        doc.save(path)


write("simple.csv", [["Rack", "U", "Qty"], ["R01", "12", "1"], ["R01", "", "2"], ["R02", "07", ""]])
write("flags.xlsx", [["Cable", "End A", "End B", "Diameter"],
                     ["W001", "MDF-01/12", "ODF-03/04", 6], ["W002", "MDF-01/13", "ODF-03/05", 8]])
write("wrap.ods", [["Cable", "Diameter"], ["W001", 6], ["W002", 12.5]])
write("panel.csv", [["Port"], ["P01"], ["P02"], ["P03"], ["UPLINK"]])
write("tails.xlsx", [["Traffic name", "System side", "Remote side", "3M side", "3M remote side", "Equip type"],
                     ["STM1 LON-PAR", "S1-01", "R4-02", "3M-A1", "3M-B1", "OSN3500"]])
write("drawer.ods", [["Stac A", "Stac B", "Remote STAC", "Distance", "Fibers"],
                     ["LON1", "PAR2", "PAR2", 12.5, 24], ["LON1", "AMS3", "AMS3", 3, 12]])
write("ifc.csv", [["Rack A", "Rack B", "Fibers", "Route"], ["R01", "R07", "48", "ROUTE-B"]])
write("atn.csv", [["Shelf", "Node ID", "Node IP"], ["1", "ATN-LON-01", "10.0.0.1"], ["2", "ATN-LON-02", "10.0.0.2"]])
write("ng.xlsx", [["Shelf", "Node ID", "Node IP", "Management IP", "Management IP Mask"],
                  [3, "NG-PAR-01", "10.1.0.1", "192.168.1.1", "255.255.255.0"]])
write("sasd.ods", [["Shelf", "Node ID", "Node IP", "VLAN"], [1, "SASD-AMS-01", "10.2.0.1", 120]])
write("e1.csv", [["System Name", "System Position", "Number of Ports"], ["SDH1", "A12", "32"]])
write("tie.xlsx", [["Rack A", "Rack B", "Cable name", "Number of ties", "First Tie"],
                   ["R01", "R02", "TC01", 4, 5]])
write("martis.csv", [["Node", "MDF position", "Number of ties"], ["MRT1", "V12", "10"]])
# Rows a check refuses: a diameter with a decimal comma, a cable with one end.
write("refused.csv", [["Cable", "End A", "End B", "Diameter"], ["W001", "MDF-01", "ODF-01", "6"],
                      ["W002", "MDF-02", "ODF-02", "12,5"], ["W003", "MDF-03", "", "6"], ["W004", "MDF-04", "ODF-04", "6"]])
write("ties.csv", [["Rack A", "Rack B", "Cable name", "Number of ties"], ["R01", "R02", "TC01", "0"]])
write("fibres.csv", [["Rack A", "Rack B", "Fibers"], ["R01", "R02", "forty"]])
# More refused rows than are listed, then one that is taken.
write("many-refused.csv", [["Cable", "End A", "End B", "Diameter"]]
      + [["W%03d" % i, "A%03d" % i, "B%03d" % i, "thick"] for i in range(150)] + [["W999", "A999", "B999", "6"]])

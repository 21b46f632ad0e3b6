#!/usr/bin/python3
"""Seeds for the schedule fuzzers from files written by real writers (the tests' own
generator): schedule_seeds.py CSV_DIR SPREADSHEET_DIR. Megabyte-sized ones included."""
import os
import subprocess
import sys
import tempfile
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
csv_dir, sheet_dir = sys.argv[1], sys.argv[2]
os.makedirs(csv_dir, exist_ok=True)
os.makedirs(sheet_dir, exist_ok=True)
with tempfile.TemporaryDirectory() as tmp:
    subprocess.run([sys.executable, os.path.join(here, "..", "tests", "schedule", "make_schedules.py"), tmp], check=True)
    for name in sorted(os.listdir(tmp)):
        with open(os.path.join(tmp, name), "rb") as f:
            data = f.read()
        if name.endswith((".csv", ".tsv")):
            with open(os.path.join(csv_dir, name), "wb") as f:
                f.write(data)
        elif len(data) < 8 << 20:
            with open(os.path.join(sheet_dir, name), "wb") as f:
                f.write(b"\0" + data)
            try:
                z = zipfile.ZipFile(os.path.join(tmp, name))
                for member, mode in [("xl/worksheets/sheet1.xml", 1), ("xl/sharedStrings.xml", 2), ("content.xml", 3), ("styles.xml", 4)]:
                    if member in z.namelist() and z.getinfo(member).file_size < 8 << 20:
                        with open(os.path.join(sheet_dir, "%s-%s" % (name, member.replace("/", "_"))), "wb") as f:
                            f.write(bytes([mode]) + z.read(member))
            except zipfile.BadZipFile:
                pass

#!/usr/bin/python3
# Writes kunder.xls, the binary workbook the import tests read (python3-xlwt).
# Its sheets and cells are those of the .xlsx the tests write themselves
# (workbookfixtures.h): keep the two alike.
import datetime
import os
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
dates = xlwt.easyxf(num_format_str="yyyy-mm-dd")
stamps = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm")
sheet = book.add_sheet("Mottagare")
for col, name in enumerate(["Nr", "Efternamn", "Förnamn", "Telefon", "Född", "Aktiv"]):
    sheet.write(0, col, name)
sheet.write(1, 0, "M1")
sheet.write(1, 1, "Åberg")
sheet.write(1, 2, "Åsa")
sheet.write(1, 3, 46701234567)
sheet.write(1, 4, datetime.date(1970, 5, 17), dates)
sheet.write(1, 5, True)
# row 2 stays empty
sheet.write(3, 0, "M2")
sheet.write(3, 1, "Öberg-Ärlig")
sheet.write(3, 2, "Per")
sheet.write(3, 3, "0701112233")
sheet.write(3, 4, datetime.datetime(1985, 12, 31, 14, 30), stamps)
sheet.write(3, 5, False)
sheet.write(4, 0, "M3")
sheet.write(4, 1, "Lund")
sheet.write(4, 2, "Eva")
sheet.write(4, 3, 12.5)
book.add_sheet("Tom")
other = book.add_sheet("Övrigt")
other.write(0, 0, "x")
book.save(os.path.join(os.path.dirname(os.path.abspath(sys.argv[0])), "kunder.xls"))

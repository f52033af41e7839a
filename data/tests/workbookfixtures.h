#pragma once
// Workbook and Paradox files for the import tests, written on the spot by
// the libraries that write those formats (libxlsxwriter, pxlib). The binary
// workbook kunder.xls in data/ holds the same sheets (made by
// data/make-workbook-fixtures.py, which has no C library to do it here).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <xlsxwriter.h>
extern "C" {
#include <paradox.h>
}

#include "foundation/codec.h"

namespace WorkbookFixtures {

// The rows every workbook gives with field names included, "|" between
// values. The binary form keeps no mark of a boolean cell (FreeXL reads it
// as a number), so its truth values come as 1 and 0.
inline QStringList expectedRecipientRows(bool binaryForm = false)
{
    return {
        "Nr|Efternamn|Förnamn|Telefon|Född|Aktiv",
        binaryForm ? "M1|Åberg|Åsa|46701234567|1970-05-17|1" : "M1|Åberg|Åsa|46701234567|1970-05-17|True",
        binaryForm ? "M2|Öberg-Ärlig|Per|0701112233|1985-12-31 14:30|0"
                   : "M2|Öberg-Ärlig|Per|0701112233|1985-12-31 14:30|False",
        "M3|Lund|Eva|12,5|~|~",
    };
}

// Sheets "Mottagare" (a header, a row, an empty row, two rows), "Tom" and
// "Övrigt" (one cell).
inline bool writeXlsx(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(name.constData());
    if (!book)
        return false;
    lxw_format* dates = workbook_add_format(book);
    format_set_num_format(dates, "yyyy-mm-dd");
    lxw_format* stamps = workbook_add_format(book);
    format_set_num_format(stamps, "yyyy-mm-dd hh:mm");
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Mottagare");
    const char* header[] = { "Nr", "Efternamn", "Förnamn", "Telefon", "Född", "Aktiv" };
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);
    worksheet_write_string(sheet, 1, 0, "M1", nullptr);
    worksheet_write_string(sheet, 1, 1, "Åberg", nullptr);
    worksheet_write_string(sheet, 1, 2, "Åsa", nullptr);
    worksheet_write_number(sheet, 1, 3, 46701234567.0, nullptr);
    lxw_datetime born = { 1970, 5, 17, 0, 0, 0 };
    worksheet_write_datetime(sheet, 1, 4, &born, dates);
    worksheet_write_boolean(sheet, 1, 5, 1, nullptr);
    worksheet_write_string(sheet, 3, 0, "M2", nullptr);
    worksheet_write_string(sheet, 3, 1, "Öberg-Ärlig", nullptr);
    worksheet_write_string(sheet, 3, 2, "Per", nullptr);
    worksheet_write_string(sheet, 3, 3, "0701112233", nullptr);
    lxw_datetime stamp = { 1985, 12, 31, 14, 30, 0 };
    worksheet_write_datetime(sheet, 3, 4, &stamp, stamps);
    worksheet_write_boolean(sheet, 3, 5, 0, nullptr);
    worksheet_write_string(sheet, 4, 0, "M3", nullptr);
    worksheet_write_string(sheet, 4, 1, "Lund", nullptr);
    worksheet_write_string(sheet, 4, 2, "Eva", nullptr);
    worksheet_write_number(sheet, 4, 3, 12.5, nullptr);
    workbook_add_worksheet(book, "Tom");
    lxw_worksheet* other = workbook_add_worksheet(book, "Övrigt");
    worksheet_write_string(other, 0, 0, "x", nullptr);
    return workbook_close(book) == LXW_NO_ERROR;
}

struct ParadoxRow {
    const char* nr;
    const char* last;
    const char* first;
    int phoneShort; // a Short field
    int bornYear, bornMonth, bornDay; // 0: no date
    int active; // -1: empty
    double amount;
};

// A Paradox table in code page 1252 with alpha, short, date, logical and
// number fields; the names and texts with Swedish letters.
inline bool writeParadox(const QString& path, const QList<ParadoxRow>& rows)
{
    pxdoc_t* doc = PX_new();
    if (!doc)
        return false;
    struct Spec {
        const char* name;
        char type;
        int length;
    };
    const Spec specs[] = { { "Nr", pxfAlpha, 10 },      { "Efternamn", pxfAlpha, 30 }, { "Förnamn", pxfAlpha, 30 },
                           { "Anknytning", pxfShort, 2 }, { "Född", pxfDate, 4 },        { "Aktiv", pxfLogical, 1 },
                           { "Belopp", pxfNumber, 8 } };
    const int count = int(sizeof specs / sizeof specs[0]);
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, count * sizeof(pxfield_t), "fields"));
    for (int i = 0; i < count; ++i) {
        fields[i].px_fname = PX_strdup(doc, Cp1252::encode(QString::fromUtf8(specs[i].name)).constData());
        fields[i].px_ftype = specs[i].type;
        fields[i].px_flen = specs[i].length;
        fields[i].px_fdc = 0;
    }
    const QByteArray file = QFile::encodeName(path);
    if (PX_create_file(doc, fields, count, file.constData(), pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        return false;
    }
    PX_set_parameter(doc, "tablename", "kunder");
    PX_set_value(doc, "codepage", 1252);
    bool ok = true;
    for (const ParadoxRow& r : rows) {
        pxval_t** values = static_cast<pxval_t**>(doc->malloc(doc, count * sizeof(pxval_t*), "values"));
        for (int i = 0; i < count; ++i) {
            MAKE_PXVAL(doc, values[i]);
            values[i]->type = specs[i].type;
        }
        // The texts as the table's code page holds them.
        const auto text = [&](int i, const char* t) {
            const QByteArray bytes = Cp1252::encode(QString::fromUtf8(t));
            values[i]->value.str.val = PX_strdup(doc, bytes.constData());
            values[i]->value.str.len = int(bytes.size());
        };
        text(0, r.nr);
        text(1, r.last);
        text(2, r.first);
        values[3]->value.lval = r.phoneShort;
        if (r.bornYear)
            values[4]->value.lval = PX_GregorianToSdn(r.bornYear, r.bornMonth, r.bornDay) - 1721425;
        else
            values[4]->isnull = 1;
        if (r.active < 0)
            values[5]->isnull = 1;
        else
            values[5]->value.lval = r.active;
        values[6]->value.dval = r.amount;
        ok = PX_insert_record(doc, values) >= 0 && ok;
        for (int i = 0; i < count; ++i) {
            if (i < 3)
                doc->free(doc, values[i]->value.str.val);
            FREE_PXVAL(doc, values[i]);
        }
        doc->free(doc, values);
    }
    PX_close(doc);
    PX_delete(doc);
    return ok;
}

inline QList<ParadoxRow> recipientParadoxRows()
{
    return {
        { "M1", "Åberg", "Åsa", 1234, 1970, 5, 17, 1, 10.25 },
        { "M2", "Öberg-Ärlig", "Per", -7, 0, 0, 0, 0, 0 },
        { "M3", "Lund", "Eva", 0, 2001, 1, 31, -1, 3.5 },
    };
}

} // namespace WorkbookFixtures

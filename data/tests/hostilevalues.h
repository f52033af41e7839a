#pragma once
// Values a booking file, a recipient list or a peer may hand an import, and
// what the import makes of them in a text column of 50 characters: stored
// as they stand, or the row refused with the reason (the column's name
// first). fromFile: the value can travel in a delimited file (Windows-1252,
// or UTF-8 after a byte-order mark); the others come from a source in
// memory, as a peer or another database hands them.
#include "dbharness.h"
#include "foundation/codec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

namespace HostileValues {

struct Case {
    const char* name;
    QString value;
    bool fromFile;
    QString refusal; // after the column's name; empty: stored
};

inline QList<Case> cases()
{
    const QString nul(QChar(0));
    const QString edgeBytes = Cp1252::decode(QByteArray("\x80\x81\x8d\x8f\x90\x9d\x9f\xa0\xad\xff"));
    const auto unstorable = [](const char* code) {
        return QStringLiteral(" har ett tecken som inte kan sparas (U+%1)").arg(QLatin1String(code));
    };
    return {
        { "NUL inside a word", QStringLiteral("Ber") + nul + QStringLiteral("g"), true, {} },
        { "NUL first", nul + QStringLiteral("Berg"), true, {} },
        { "NUL words", nul + QStringLiteral(" a") + nul + QStringLiteral(" ") + nul + nul + QStringLiteral("b"), false, {} },
        { "control characters", QStringLiteral("A\x01\x02\x07\x08\x0b\x0c\x1b\x1f\x7f B"), true, {} },
        { "line breaks and tab", QStringLiteral("rad 1\r\nrad 2\n\r\tslut"), true, {} },
        { "quotes", QStringLiteral("O'Brien \"Bob\" '' \"\""), true, {} },
        { "backslashes", QStringLiteral("C:\\temp\\ \\' \\\\ \\0"), true, {} },
        { "SQL text", QStringLiteral("x'); DROP TABLE Besokare; --"), true, {} },
        { "LIKE signs", QStringLiteral("100% _a_ [b] *"), true, {} },
        { "Windows-1252 edge bytes", edgeBytes, true, {} },
        { "beyond the BMP", QStringLiteral("\U0001F600 \U00010000"), true, {} },
        { "fifty letters", QString(50, QChar(0xC5)), true, {} },
        { "fifty-one letters", QString(51, QChar(0xC5)), true, QStringLiteral(" har 51 tecken, fler än kolumnens 50") },
        { "very long", QString(100000, u'x'), true, QStringLiteral(" har 100000 tecken, fler än kolumnens 50") },
        { "U+FFFF", QStringLiteral("a\uFFFF"), true, unstorable("FFFF") },
        { "byte-order mark first", QStringLiteral("\uFEFFa"), true, unstorable("FEFF") },
        { "byte-order mark inside", QStringLiteral("a\uFEFFb"), true, {} },
        { "lone high surrogate", QStringLiteral("Ek") + QChar(0xD800) + QStringLiteral("b"), false, unstorable("D800") },
        { "lone low surrogate", QChar(0xDC00) + QStringLiteral("x"), false, unstorable("DC00") },
        { "surrogates reversed", QString(QChar(0xDE00)) + QChar(0xD83D), false, unstorable("DE00") },
    };
}

// A delimited file of two columns, ";" between them, every value quoted:
// Windows-1252 when the values fit it, else UTF-8 after a byte-order mark.
inline QByteArray delimitedFile(const QStringList& names, const QList<QStringList>& rows)
{
    QString text = names.join(u';') + QStringLiteral("\r\n");
    for (const QStringList& values : rows) {
        QStringList quoted;
        for (const QString& v : values)
            quoted << u'"' + QString(v).replace(u'"', QStringLiteral("\"\"")) + u'"';
        text += quoted.join(u';') + QStringLiteral("\r\n");
    }
    bool fits = false;
    const QByteArray cp1252 = Cp1252::encode(text, &fits);
    return fits ? cp1252 : QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// The data rows of an import test: every case on every engine, with the
// columns "value", "fromFile" and "refusal" (the ENAMN column's, empty:
// stored as it stands).
inline void addEngineRows()
{
    DbHarness::addEngineColumn();
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QString>("refusal");
    for (const DbHarness::Engine e : DbHarness::engines()) {
        for (const Case& c : cases()) {
            QTest::newRow(qPrintable(DbHarness::engineName(e) + u'/' + QLatin1String(c.name)))
                << e << c.value << c.fromFile << (c.refusal.isEmpty() ? QString() : QStringLiteral("ENAMN") + c.refusal);
        }
    }
}

// The hostile value's row first, then 25 ordinary ones, so that a fault
// that waits for more rows (the search index writing its words out) shows.
inline QList<QStringList> rowsAfter(const QString& value)
{
    QList<QStringList> rows { { value, QStringLiteral("Först") } };
    for (int i = 1; i <= 25; ++i)
        rows.append({ QStringLiteral("Efter%1").arg(i), QStringLiteral("Nr %1").arg(i) });
    return rows;
}

} // namespace HostileValues

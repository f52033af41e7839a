#pragma once
// A register of generated recipients for the tests and the picker bench:
// ids 000001 on, surnames of twelve families numbered by their block of 144
// ("Holm3"), twelve first names, seven departments, telephone numbers.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include "data/searchindexes.h"

namespace GeneratedRecipients {

inline const char* const kSurnames[] = { "Andersson", "Berg", "Holm", "Lind", "Nyström", "Öberg", "Åström", "Ek",
    "Johansson", "Karlsson", "Nilsson", "Eriksson" };
inline const char* const kFirstNames[] = { "Anna", "Bo", "Cecilia", "David", "Eva", "Fredrik", "Greta", "Hans",
    "Ida", "Jon", "Karin", "Lars" };
inline const char* const kCompanies[] = { "Ekonomi", "IT", "Reception", "Lager", "Ledning", "Försäljning", "Inköp" };

// count rows into Mottag in one transaction, the register's words written
// for all of them after it; false on the first failure.
inline bool fill(const QSqlDatabase& db, int count)
{
    return RecipientWriteKeepingWords(db, [&](QString*) {
        QSqlDatabase c = db;
        c.transaction();
        for (int first = 0; first < count; first += 500) {
            QStringList rows;
            QVariantList binds;
            for (int n = first; n < qMin(count, first + 500); ++n) {
                rows << QStringLiteral("(?, ?, ?, ?, ?)");
                binds << QStringLiteral("%1").arg(n + 1, 6, 10, QLatin1Char('0'))
                      << QString::fromUtf8(kSurnames[n % 12]) + QString::number(n / 144)
                      << QString::fromUtf8(kFirstNames[(n / 12) % 12]) << QString::fromUtf8(kCompanies[n % 7])
                      << QStringLiteral("08-%1").arg(100000 + n);
            }
            QSqlQuery q(c);
            if (!q.prepare(QStringLiteral("INSERT INTO Mottag (ID_MOTTAG, ENAMN, FNAMN, COMDEP, TELEFON) VALUES ")
                    + rows.join(QLatin1Char(',')))) {
                c.rollback();
                return false;
            }
            for (const QVariant& v : binds)
                q.addBindValue(v);
            if (!q.exec()) {
                c.rollback();
                return false;
            }
        }
        return c.commit();
    });
}

} // namespace GeneratedRecipients

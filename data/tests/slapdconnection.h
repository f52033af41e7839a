#pragma once
// The test directory server's connection file (ZZ_SLAPD_CONNECTION, one
// key=value a line, written by the server's fixture) as a TAB record: "uri",
// "binddn", "password", "cacert". Empty outside ctest.
#include <QByteArray>
#include <QFile>
#include <QString>

#include "foundation/records.h"

inline QString SlapdConnectionDetails()
{
    QFile file(qEnvironmentVariable("ZZ_SLAPD_CONNECTION"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString details;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            details = SetRecordValue(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)), details);
    }
    return details;
}

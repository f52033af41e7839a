#pragma once
// The rooms beside the desk as the road of a visit sees them, recording what
// the road asked of them: the visit dialog answers with scripted records,
// alerts, approvals, I/O and access control succeed, cards are kept.
#include <QList>
#include <QStringList>

#include "desk/roadservices.h"
#include "foundation/records.h"

class FakeRoad : public RoadServices {
public:
    QStringList dialogAnswers; // one record per dialog run; empty: cancelled
    VisitDialogRun flags;
    QStringList calls;
    QList<CardJob> cards;
    bool printerThere = true;

    bool EditVisit(int mode, const QString& prefill, const QString& numbered, VisitDialogRun* run, QString* error) override
    {
        Q_UNUSED(error)
        calls << QStringLiteral("dialog %1").arg(mode);
        lastPrefill = prefill;
        lastNumbered = numbered;
        *run = flags;
        run->record = dialogAnswers.isEmpty() ? QString() : dialogAnswers.takeFirst();
        // The real dialog keeps the group of its prefill.
        const QString group = GetRecordValue(QStringLiteral("ID_Group"), prefill);
        if (keepsGroup && !run->record.isEmpty() && group.toInt() > 0)
            run->record = SetRecordValue(QStringLiteral("ID_Group"), group, run->record);
        return !run->record.isEmpty();
    }
    bool keepsGroup = false;
    bool SendAlert(int kind, const QString& record, QString* result) override
    {
        calls << QStringLiteral("alert %1 %2").arg(kind).arg(GetRecordValue(QStringLiteral("ENAMN"), record));
        *result = QStringLiteral("Skickat");
        return true;
    }
    bool NotifyVisitEvent(int kind, const QString&, QString*) override
    {
        calls << QStringLiteral("notify %1").arg(kind);
        return true;
    }
    bool PrinterInstalled(const QString& printer) override { return printerThere && !printer.isEmpty(); }
    bool PrintCard(const CardJob& job, QString*) override
    {
        cards << job;
        return true;
    }
    bool SetIoEvent(const QString& event, QString*) override
    {
        calls << QStringLiteral("io ") + event;
        return true;
    }
    bool AccessControlEvent(int event, const QString&, QString*) override
    {
        calls << QStringLiteral("access %1").arg(event);
        return true;
    }
    bool ExportVisitEvent(int kind, const QString& record, const QString& user, QString* error) override
    {
        calls << QStringLiteral("export %1 %2").arg(kind).arg(GetRecordValue(QStringLiteral("ID_Visit"), record));
        return realExport ? RoadServices::ExportVisitEvent(kind, record, user, error) : true;
    }
    bool realExport = false;
    QString lastPrefill;
    QString lastNumbered;
};

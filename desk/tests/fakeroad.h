#pragma once
// The rooms beside the desk as the road of a visit sees them, recording what
// the road asked of them: the visit dialog answers with scripted records (or
// cannot run, with dialogError), alerts, approvals, I/O and access control
// succeed, cards are kept; the list print, the group dialogs and the editors
// are cancelled unless a test answers them itself.
#include <QList>
#include <QStringList>

#include "desk/ui/roadservices.h"
#include "foundation/records.h"

class FakeRoad : public RoadServices {
public:
    QStringList dialogAnswers; // one record per dialog run; empty: cancelled
    VisitDialogRun flags;
    QStringList calls;
    QList<CardJob> cards;
    bool printerThere = true;

    QString dialogError; // set: the visit dialog cannot run and says this

    bool EditVisit(int mode, const QString& prefill, const QString& numbered, VisitDialogRun* run, QString* error) override
    {
        calls << QStringLiteral("dialog %1").arg(mode);
        lastPrefill = prefill;
        lastNumbered = numbered;
        *run = flags;
        if (!dialogError.isEmpty()) {
            run->record.clear();
            *error = dialogError;
            return false;
        }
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
    void VisitWritten(const QString&, bool) override { }
    bool PrintVisitList(Dataset&, const QList<ListGridColumn>&, QString*) override
    {
        calls << QStringLiteral("print list");
        return false;
    }
    bool SelectGroupVisits(const QString& caption, const QString&, int action, const QString&, bool, QString* ids,
        QString*, QString*) override
    {
        calls << QStringLiteral("group %1 %2").arg(action).arg(caption);
        ids->clear();
        return false;
    }
    bool EditGroup(int groupId, qint64, const GroupMemberAdding&, bool* newGroup, QString*) override
    {
        calls << QStringLiteral("editgroup %1").arg(groupId);
        *newGroup = false;
        return true;
    }
    bool ShowGroupVisits(const QString&, const QString& currentId, QString*) override
    {
        calls << QStringLiteral("showgroup ") + currentId;
        return true;
    }
    bool EditPrinterButtons(PrinterButtonLists*, const QString&, QString*) override
    {
        calls << QStringLiteral("buttons");
        return false;
    }
    int EditPrinterButton(int index, PrinterButtonLists*, const QString&, QString*) override
    {
        calls << QStringLiteral("button %1").arg(index);
        return -1;
    }
    bool EditReaderSettings(const QString&, bool, QString*, QString*) override
    {
        calls << QStringLiteral("readers");
        return false;
    }
    QString lastPrefill;
    QString lastNumbered;
};

/*
 * Reads the visits that are checked in and not checked out with one joined query, then feeds those
 * rows to list printing, a mailed PDF, visitor cards and alerts, in that order. RunAlarmList
 * drives the sequence; a failed query or an empty result ends it early, while a failed print is
 * noted and the next step still runs. The outputs and mail settings it works from live in static
 * objects handed out by reference, so they have to be filled before a run. The parse and text
 * functions translate those settings to and from their stored form.
 */
#include "notify/alarmlist.h"

#include "data/dataset.h"
#include "data/datahooks.h"
#include "data/dbmodule.h"
#include "data/dbsettings.h"
#include "data/notes.h"
#include "data/rowrecords.h"
#include "data/upkeep.h"
#include "data/visitlookups.h"
#include "data/visitstatus.h"
#include "foundation/logfile.h"
#include "foundation/records.h"
#include "foundation/templates.h"
#include "notify/alertengine.h"
#include "notify/alertsettings.h"
#include "notify/listprint.h"
#include "notify/mailqueue.h"
#include "printing/cardjob.h"
#include "printing/printeraccess.h"
#include "printing/printout.h"
#include "printing/printvalues.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// The position in this array matters: SetAlarmMailRecord and AlarmMailRecord pick the keys by
// index, so a reordering here must be followed in both. The same strings serve as record keys and
// as names of the stored system values.
const char* const kMailKeys[] = { "AlarmMail.Layout", "AlarmMail.Subject", "AlarmMail.Body", "AlarmMail.Recipients",
    "AlarmMail.Disabled" };

QString key(const char* name) { return QString::fromLatin1(name); }

// A notice that needs no answer: the run must not stop at a box.
void notice(AlarmRunResult& result, const QString& text)
{
    result.notices << text;
    WriteLogLine(QStringLiteral("Larmlista: ") + text);
    DataHooks::progress().showStatusTimed(text, 3000);
}

// A card value: its template ("{field}", "{field:from,count}") over the row.
QString cardValue(const Dataset& row, const QString& field, int from = 0, int count = -1)
{
    // A column the row lacks gives an empty value, so a card still prints with that value blank.
    const QString value = row.hasField(field) ? row.text(field) : QString();
    // from counts from 1, and 0 means the whole text whatever count says. For a text shaped
    // yyyy-mm-dd hh:mm:ss, from 12 and count 5 become mid(11, 5), which is hh:mm.
    return from > 0 ? value.mid(from - 1, count) : value;
}

// Falls back on the field name itself when no caption is found, so a column heading is not left
// blank.
QString recipientCaption(const QString& field)
{
    const QString caption = GetRecordValue(field, RecipientFieldList(true));
    return caption.isEmpty() ? field : caption;
}

// The card of one visitor on the output's printer, or previewed without one.
bool printCardOn(const AlarmOutput& output, const QString& layoutFile, const QStringList& values, QString* error)
{
    CardPrintJob card;
    // Each line is a name, a TAB and the text. The text is everything after the first TAB, so
    // further TABs in it are kept.
    for (const QString& line : values)
        SetPrintValueIn(card.record.values, line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1));
    // With no printer name the card is previewed and no printer is selected. A named printer has
    // to be selected before the job starts, and if that fails nothing is printed.
    const bool preview = output.printer.isEmpty();
    if (!preview && !SelectPrinterByName(output.printer)) {
        if (error)
            *error = QStringLiteral("Skrivaren %1 finns inte").arg(output.printer);
        return false;
    }
    return PrintCardJob(card, layoutFile, preview ? 1 : 2, output.orientation, 100, output.offsetLeft, output.offsetTop,
        false, error);
}

} // namespace

AlarmOutput AlarmOutput::fromRecord(const QString& record)
{
    AlarmOutput o;
    // The whole record is kept beside the parsed fields, because toRecord writes back on top of
    // it.
    o.record = record;
    o.printer = GetRecordValue(QStringLiteral("Printer"), record);
    o.fixedLayout = GetRecordValue(QStringLiteral("FixedLayout"), record);
    o.offsetTop = GetRecordFloat(QStringLiteral("OffsetTop"), record, 0);
    o.offsetLeft = GetRecordFloat(QStringLiteral("OffsetLeft"), record, 0);
    o.orientation = GetRecordInt(QStringLiteral("Orientation"), record, 0);
    return o;
}

QString AlarmOutput::toRecord() const
{
    // Starting from the stored record lets keys that this struct has no field for survive a load
    // and save. Printer goes through the keep-empty call because an empty printer is a meaningful
    // setting: it asks for a preview.
    QString r = record;
    r = SetRecordValueKeepEmpty(QStringLiteral("Printer"), printer, r);
    r = SetRecordValue(QStringLiteral("FixedLayout"), fixedLayout, r);
    r = SetRecordValue(QStringLiteral("OffsetTop"), QString::number(offsetTop), r);
    r = SetRecordValue(QStringLiteral("OffsetLeft"), QString::number(offsetLeft), r);
    return SetRecordValue(QStringLiteral("Orientation"), QString::number(orientation), r);
}

QList<AlarmOutput>& AlarmOutputs()
{
    // One list for the whole program, created at the first call. Callers get a reference, so a
    // change they make is what the next run uses.
    static QList<AlarmOutput> outputs;
    return outputs;
}

AlarmMailSettings& AlarmMail()
{
    static AlarmMailSettings settings;
    return settings;
}

QList<AlarmOutput> ParseAlarmOutputs(const QString& iniValue)
{
    QList<AlarmOutput> out;
    // The ini value uses TAB between outputs and a semicolon inside them, while a record uses TAB
    // between its keys. "Printer=A;FixedLayout=x", TAB, "Printer=B;FixedLayout=y" thus gives two
    // outputs, each with its semicolons turned into TABs. Empty parts are skipped, so the TAB that
    // AlarmOutputsText leaves at the end adds no blank output.
    for (const QString& item : iniValue.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
        out << AlarmOutput::fromRecord(QString(item).replace(QLatin1Char(';'), QLatin1Char('\t')));
    return out;
}

QString AlarmOutputsText(const QList<AlarmOutput>& outputs)
{
    QString out;
    for (const AlarmOutput& o : outputs)
        out += o.toRecord().replace(QLatin1Char('\t'), QLatin1Char(';')) + QLatin1Char('\t');
    return out;
}

void SetAlarmMailRecord(const QString& record)
{
    AlarmMailSettings& m = AlarmMail();
    m.layout = GetRecordValue(key(kMailKeys[0]), record);
    m.subject = GetRecordValue(key(kMailKeys[1]), record);
    m.body = GetRecordValue(key(kMailKeys[2]), record);
    m.recipients = GetRecordValue(key(kMailKeys[3]), record);
    const QString disabled = GetRecordValue(key(kMailKeys[4]), record);
    // Only "1" or "true" in any letter case turns the mail off; any other text, an empty one
    // included, leaves it on.
    m.disabled = disabled.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || disabled == u"1";
}

QString AlarmMailRecord()
{
    const AlarmMailSettings& m = AlarmMail();
    QString r;
    r = SetRecordValue(key(kMailKeys[0]), m.layout, r);
    r = SetRecordValue(key(kMailKeys[1]), m.subject, r);
    r = SetRecordValue(key(kMailKeys[2]), m.body, r);
    r = SetRecordValue(key(kMailKeys[3]), m.recipients, r);
    // The capitalised words are read back correctly because SetAlarmMailRecord compares without
    // regard to case.
    return SetRecordValue(key(kMailKeys[4]), m.disabled ? QStringLiteral("True") : QStringLiteral("False"), r);
}

bool SaveAlarmMailSettings(QString* error)
{
    // Taking the values from the record stores the disabled flag in the same text form that
    // SetAlarmMailRecord reads.
    const QString record = AlarmMailRecord();
    bool ok = true;
    for (const char* name : kMailKeys) {
        QString why;
        if (!WriteSystemValue(key(name), GetRecordValue(key(name), record), &why)) {
            // ok is still true only at the first failure, so error keeps the first reason while
            // the loop goes on to store the remaining values.
            if (ok && error)
                *error = why;
            ok = false;
        }
    }
    return ok;
}

AlarmOutputKind AlarmOutputKindOf(const AlarmOutput& output, const QString& layoutFolder)
{
    // The name must come without an extension: "evac.vml" is skipped, and so is "floor.2", whose
    // suffix counts as "2".
    if (output.fixedLayout.isEmpty() || !QFileInfo(output.fixedLayout).suffix().isEmpty())
        return AlarmOutputKind::Skipped;
    const QString base = QDir(layoutFolder).filePath(output.fixedLayout);
    // The list layout is tried first, so a name that exists as both .vml and .vmb is a list and
    // prints no cards.
    if (QFileInfo::exists(base + QStringLiteral(".vml")))
        return AlarmOutputKind::List;
    if (QFileInfo::exists(base + QStringLiteral(".vmb")))
        return AlarmOutputKind::Card;
    return AlarmOutputKind::Skipped;
}

SqlStatement AlarmListStatement(const SqlStatement& extraFilter)
{
    // The left join keeps a visitor whose recipient has no row; an inner join would drop that
    // person from the list. The recipient's name columns get aliases with a "Mottag." prefix
    // because the visit table has ENAMN and FNAMN too. A check-out that is null or an empty string
    // both count as still inside.
    SqlStatement s(QStringLiteral(
        "select [Besokare].*, [Mottag].[ENAMN] as [Mottag.enamn], [Mottag].[FNAMN] as [Mottag.fnamn], "
        "[Mottag].[COMDEP] as [comdep], [Mottag].[TELEFON] as [telefon], [Mottag].[EXTRA] as [Mottag.extra], "
        "[Mottag].[EXTRA2] as [Mottag.extra2], [Mottag].[Email] as [Mottag.email] "
        "from [Besokare] left join [Mottag] on [Mottag].[ID_MOTTAG] = [Besokare].[ID_MOTTAG] "
        "where ([Besokare].[STATUS] = '2') and ([Besokare].[CHECKUT] is null or [Besokare].[CHECKUT] = '')"));
    // The filter gets parentheses of its own, so an "or" inside it can only narrow the list and
    // cannot bypass the status and check-out conditions.
    if (!extraFilter.isEmpty())
        s = s + QStringLiteral(" and (") + QualifiedForVisitJoin(extraFilter) + QStringLiteral(")");
    // This order by surname and first name is also the order in which the cards and the alerts go
    // out.
    return s + QStringLiteral(" order by [Besokare].[ENAMN], [Besokare].[FNAMN]");
}

QStringList AlarmCardValues(const Dataset& row, int visitorCount)
{
    // One print value: the name the layout asks for, the column it comes from, and the part to cut
    // out as cardValue takes it. Several names may share a column: "Bokad" gives all of GiltFrom,
    // "Bokad Datum" its first ten characters and "Bokad Klockslag" five characters from the
    // twelfth.
    struct Entry {
        const char* name;
        const char* field;
        int from;
        int count;
    };
    static const Entry entries[] = {
        { "Efternamn", "ENAMN", 0, -1 }, { "Förnamn", "FNAMN", 0, -1 }, { "PersonID", "personnr", 0, -1 },
        { "Företag", "foretag", 0, -1 }, { "RegNr", "RegNr", 0, -1 }, { "Nr", "Nr", 0, -1 },
        { "Ärende", "Arende", 0, -1 }, { "Kontakt", "Mottagare", 0, -1 }, { "Index", "ID", 0, -1 },
        { "Giltigt from", "GiltFrom", 0, -1 }, { "Bokad", "GiltFrom", 0, -1 }, { "Bokad Datum", "GiltFrom", 1, 10 },
        { "Bokad Klockslag", "GiltFrom", 12, 5 }, { "Giltigt tom", "GiltTom", 0, -1 },
        { "Giltigt tom Datum", "GiltTom", 1, 10 }, { "Giltigt tom Klockslag", "GiltTom", 12, 5 },
        { "InCheckad", "CheckIn", 0, -1 }, { "InCheckad Datum", "CheckIn", 1, 10 },
        { "InCheckad Klockslag", "CheckIn", 12, 5 }, { "UtCheckad", "CheckUt", 0, -1 },
        { "UtCheckad Datum", "CheckUt", 1, 10 }, { "UtCheckad Klockslag", "CheckUt", 12, 5 },
        { "Extra", "extra", 0, -1 }, { "Extra2", "extra2", 0, -1 }, { "Extra3", "extra3", 0, -1 },
        { "Extra4", "extra4", 0, -1 }, { "Mottagare Efternamn", "Mottag.enamn", 0, -1 },
        { "Mottagare Förnamn", "Mottag.fnamn", 0, -1 }, { "Mottagare Avdelning", "comdep", 0, -1 },
        { "Mottagare Företag", "comdep", 0, -1 }, { "Mottagare Telefon", "telefon", 0, -1 },
        { "Mottagare Extra", "Mottag.extra", 0, -1 }, { "Mottagare Extra2", "Mottag.extra2", 0, -1 },
    };
    QStringList values;
    // The names hold å, ä and ö and are therefore read as UTF-8; the column names are plain ASCII.
    for (const Entry& e : entries)
        values << QString::fromUtf8(e.name) + QLatin1Char('\t')
                + cardValue(row, QString::fromLatin1(e.field), e.from, e.count);
    const TodayAndNow clock = TodayAndNowTexts();
    // These values do not come from the row. The count is that of the whole run, so it is the same
    // on every visitor's card.
    values << QStringLiteral("Dagens datum\t") + clock.today
           << QStringLiteral("Dagens datum och tid\t") + clock.now
           << QStringLiteral("Antal poster\t") + QString::number(visitorCount);
    return values;
}

QString CurrentVisitorsOfRecipient(const QString& recipientId, const Dataset& rows)
{
    const QString phoneField = AlertVisitorSmsNumberField();
    const QString mailField = AlertVisitorEmailField();
    QString text;
    // Goes by row index and leaves the current row of the dataset alone, so it can be called in
    // the middle of other work on the same rows.
    for (int i = 0; i < rows.rowCount(); ++i) {
        const int idField = rows.fieldIndex(QStringLiteral("ID_MOTTAG"));
        // Without an ID_MOTTAG column no row matches, and the text stays empty.
        if (idField < 0 || rows.textAt(i, idField) != recipientId)
            continue;
        // Gives an empty text for an unset field name or a column the rows lack, so a wrong field
        // setting costs only that value.
        auto at = [&](const QString& field) {
            const int f = field.isEmpty() ? -1 : rows.fieldIndex(field);
            return f < 0 ? QString() : rows.textAt(i, f);
        };
        // The heading is written at the first match, which is why a recipient without visitors
        // gets an empty text. Each visitor line brings its own leading line break, so the text
        // does not end with one.
        if (text.isEmpty())
            text = QStringLiteral("Dina besökare som är incheckade just nu:");
        text += QStringLiteral("\r\n%1 %2").arg(at(QStringLiteral("FNAMN")), at(QStringLiteral("ENAMN")));
        if (!phoneField.isEmpty())
            text += QLatin1Char(' ') + at(phoneField);
        if (!mailField.isEmpty())
            text += QLatin1Char(' ') + at(mailField);
    }
    return text;
}

int MailCurrentVisitorsToRecipients(const QString& attachment, const Dataset& rows)
{
    const AlarmMailSettings& m = AlarmMail();
    const QString settings = LoadAlertSettings();
    // The visitor text means a pass through the rows for each recipient, so it is built only when
    // the body holds this placeholder.
    const bool withVisitors = m.body.contains(QLatin1String("{Recipient.CurrentVisitors}"), Qt::CaseInsensitive);
    int mails = 0;
    for (const QString& item : m.recipients.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // An entry that finds a recipient record is taken as an id and its address comes from that
        // record. Any other entry is used as the address itself, and its templates are expanded
        // with an empty merge record.
        const QString recipient = ReadRecipientRecord(item.trimmed());
        QString address = item;
        QString merge;
        if (!recipient.isEmpty()) {
            address = GetRecordValue(QStringLiteral("Email"), recipient);
            // PassVer is blanked before the recipient's record becomes merge data, so a template
            // cannot bring the value into a mail from there.
            merge = SetRecordValue(QStringLiteral("PassVer"), QString(), recipient);
            // The print values go in after the record, so they win where both have the same name.
            for (const auto& [name, value] : RecipientPrintValues(recipient))
                merge = SetRecordValue(name, value, merge);
            if (withVisitors) {
                const QString visitors = CurrentVisitorsOfRecipient(item.trimmed(), rows);
                merge = SetRecordValue(QStringLiteral("Recipient.CurrentVisitors"), visitors, merge);
                merge = SetRecordValue(QStringLiteral("Mottagarens nuvarande besökare"), visitors, merge);
            }
        }
        address = address.trimmed();
        // A recipient with no address is passed over and not counted.
        if (address.isEmpty())
            continue;
        const QString subject = ExpandTemplate(m.subject, merge);
        const QString body = ExpandTemplate(m.body, merge);
        const QString params
            = AlertMailParams(GetRecordValue(QStringLiteral("Recipient.EmailFrom"), settings), address, settings, attachment);
        // Only a positive result counts as a mail. The count says what the queue accepted, not
        // what was delivered.
        if (SendThreadMail(subject, body, params) > 0)
            ++mails;
    }
    return mails;
}

AlarmRunResult RunAlarmList(const AlarmRunContext& context)
{
    AlarmRunResult result;
    Dataset rows;
    // The database module is tested first so that its connection is not touched when there is
    // none. Either failure ends the run with one notice, before anything is printed or sent.
    if (!frmDbLite() || !rows.open(frmDbLite()->ADOConnection1(), AlarmListStatement(context.extraFilter))) {
        notice(result, QStringLiteral("fel: ") + rows.lastError());
        return result;
    }
    result.visitors = rows.rowCount();
    // With no one inside the run stops here: no empty list, no PDF, no mail and no alerts.
    if (rows.isEmpty()) {
        notice(result, QStringLiteral("Det finns inget att skriva ut"));
        return result;
    }

    // The outputs are sorted by kind before printing, so all lists come out before the first card,
    // whatever their order in the settings.
    QList<AlarmOutput> lists, cards;
    for (const AlarmOutput& o : AlarmOutputs()) {
        const AlarmOutputKind kind = AlarmOutputKindOf(o, context.layoutFolder);
        if (kind == AlarmOutputKind::List)
            lists << o;
        else if (kind == AlarmOutputKind::Card)
            cards << o;
    }

    // The columns of the list on screen the layouts fall back on.
    const AlarmMailSettings& mail = AlarmMail();
    QList<ListGridColumn> columns;
    // Only lists and the PDF use these columns, so a run with cards alone skips the caption
    // lookups.
    if (!lists.isEmpty() || !mail.disabled) {
        const QString mot = QStringLiteral("Mot ");
        columns = { { QStringLiteral("STATUS"), VisitFieldCaption(QStringLiteral("Status")), 20, -1 },
            { QStringLiteral("ENAMN"), VisitFieldCaption(QStringLiteral("enamn")), 90, -1 },
            { QStringLiteral("FNAMN"), VisitFieldCaption(QStringLiteral("fnamn")), 80, -1 },
            { QStringLiteral("FORETAG"), VisitFieldCaption(QStringLiteral("foretag")), 80, -1 },
            { QStringLiteral("CHECKIN"), VisitFieldCaption(QStringLiteral("checkin")), 90, -1 },
            { QStringLiteral("CHECKUT"), VisitFieldCaption(QStringLiteral("checkut")), 90, -1 },
            { QStringLiteral("Mottag.enamn"), mot + recipientCaption(QStringLiteral("enamn")), 90, -1 },
            { QStringLiteral("Mottag.fnamn"), mot + recipientCaption(QStringLiteral("fnamn")), 90, -1 },
            { QStringLiteral("comdep"), mot + recipientCaption(QStringLiteral("comdep")), 90, -1 } };
    }
    // Shared by the printed lists and the PDF, so both get the same columns and width. It reads
    // columns by reference and must therefore come after they are filled.
    auto job = [&](const QString& printer, const QString& layout, int output, int orientation, double left, double top) {
        ListPrintJob j;
        j.printer = printer;
        j.layoutFile = layout;
        j.output = output;
        j.orientation = orientation;
        j.left = left;
        j.top = top;
        j.columns = columns;
        j.gridWidth = 820;
        // The joined row holds every column of the visit and of its recipient.
        j.fullRecord = [](const Dataset& row) { return RowToRecord(&row, true); };
        return j;
    };
    for (const AlarmOutput& o : lists) {
        QString error;
        const QString layout = QDir(context.layoutFolder).filePath(o.fixedLayout + QStringLiteral(".vml"));
        // A failed printer costs only its own output; the loop goes on to the next one.
        if (PrintRowsWithLayout(job(o.printer, layout, 2, o.orientation, o.offsetLeft, o.offsetTop), rows, &error))
            ++result.listsPrinted;
        else
            notice(result, error);
    }
    if (!mail.disabled) {
        // The time down to the millisecond gives each run its own file, so a new run does not
        // write over a PDF that an earlier mail still refers to.
        const QString pdf = QDir(QDir::tempPath())
                                .filePath(QStringLiteral("VisitorAlarm - ")
                                    + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
                                    + QStringLiteral(".pdf"));
        // The target path reaches the PDF writer through the shared PDF settings and not through
        // the job, so it must be set before the print call.
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, PdfSettings());
        QString error;
        if (PrintRowsWithLayout(job(QStringLiteral("pdf"), QDir(context.layoutFolder).filePath(mail.layout), 6, 0, 0, 0),
                rows, &error)
            && QFileInfo::exists(pdf)) {
            result.pdfFile = pdf;
            result.mails = MailCurrentVisitorsToRecipients(pdf, rows);
        } else {
            notice(result, error.isEmpty() ? QStringLiteral("PDF %1 kunde inte skrivas").arg(pdf) : error);
        }
    }

    // first() goes back to the top, because the steps before may have moved the current row. The
    // values are built once per visitor and used for every card output.
    for (bool more = rows.first(); more && !cards.isEmpty(); more = rows.next()) {
        const QStringList values = AlarmCardValues(rows, result.visitors);
        for (const AlarmOutput& o : cards) {
            QString error;
            const QString layout = QDir(context.layoutFolder).filePath(o.fixedLayout + QStringLiteral(".vmb"));
            const bool printed
                = context.printCard ? context.printCard(o, layout, values, &error) : printCardOn(o, layout, values, &error);
            if (printed)
                ++result.cardsPrinted;
            else
                notice(result, error);
        }
    }

    // A recipient's rows need not be next to each other, as the rows are sorted by visitor name,
    // so the ids already alerted are remembered. With visitors A and B for recipient 5 and C for
    // recipient 7, the kinds sent are Alarm, VisitorAlarm, VisitorAlarm, Alarm, VisitorAlarm.
    QSet<QString> alerted;
    for (bool more = rows.first(); more; more = rows.next()) {
        const QString recipient = rows.text(QStringLiteral("ID_MOTTAG"));
        if (!alerted.contains(recipient)) {
            alerted.insert(recipient);
            result.alertKinds << AlertAlarm;
            // The cast to void gives both branches the same type, as context.alert returns nothing
            // and SendAlert returns a record. The kind is noted above before the call, so
            // alertKinds tells what was attempted and not what was delivered.
            context.alert ? context.alert(AlertAlarm, rows) : void(SendAlert(AlertAlarm, rows));
        }
        result.alertKinds << AlertVisitorAlarm;
        context.alert ? context.alert(AlertVisitorAlarm, rows) : void(SendAlert(AlertVisitorAlarm, rows));
    }
    return result;
}

/*
 * Builds the record of placeholder fields for message templates, shortens button captions and
 * plans the report buttons. GetTemplateFields sends one record through AddTemplateField again and
 * again, with most captions looked up in the data layer. The other two functions stand alone and
 * get text widths and output kinds through callbacks, so they need no window.
 */
#include "desk/templatefields.h"

#include <QDir>
#include <QFileInfo>

#include "data/notes.h"
#include "data/visitlookups.h"
#include "foundation/records.h"

void AddTemplateField(const QString& name, const QString& caption, const QString& variants, QString& record)
{
    const QString shown = caption.isEmpty() ? name : caption;
    record = SetRecordValue(name, shown, record);
    // "CheckIn" with "Datum;Klockslag" thus gives three entries: "CheckIn", "CheckIn Datum" and
    // "CheckIn Klockslag".
    for (const QString& variant : variants.split(u';', Qt::SkipEmptyParts))
        record = SetRecordValue(name + u' ' + variant, shown + u' ' + variant, record);
}

QString GetTemplateFields(bool areasInUse)
{
    QString record;
    const auto visitField = [&record](const QString& name, const QString& variants = QString()) {
        AddTemplateField(name, VisitFieldCaption(name), variants, record);
    };
    for (const char* name : { "Enamn", "Fnamn", "personnr", "Foretag", "Arende", "Mottagare" })
        visitField(QString::fromLatin1(name));
    for (const char* name : { "Giltfrom", "CheckIn", "CheckUt", "GiltTom" })
        visitField(QString::fromLatin1(name), QStringLiteral("Datum;Klockslag"));
    for (const char* name : { "ID", "Nr", "RegNr" })
        visitField(QString::fromLatin1(name));
    // Added directly because the caption is looked up as "extra" while the entry is named "Extra".
    // The numbered fields start at 2, so a highest number below 2 adds none.
    AddTemplateField(QStringLiteral("Extra"), VisitFieldCaption(QStringLiteral("extra")), QString(), record);
    const int highest = HighestExtraFieldNumber();
    for (int n = 2; n <= highest; ++n)
        visitField(QStringLiteral("Extra%1").arg(n));
    visitField(QStringLiteral("RegNr"));
    visitField(QStringLiteral("Kontakt"));

    // The prefix keeps the recipient's "Enamn" from replacing the visit's own "Enamn" in the same
    // record.
    for (const char* field : { "Enamn", "Fnamn", "Telefon", "ComDep", "Extra", "Extra2", "Email" }) {
        const QString name = QString::fromLatin1(field);
        AddTemplateField(QStringLiteral("Mottagare ") + name,
            QStringLiteral("Mottagare ") + FieldCaption(name, QStringLiteral("Mottag")), QString(), record);
    }
    AddTemplateField(QStringLiteral("Mottagare Bild"), QString(), QString(), record);

    if (AddressesEnabled()) {
        for (const char16_t* name : { u"C/0 Avdelning", u"Postadress", u"Postnr & Ort", u"Land", u"Telefon", u"Fax",
                 u"Mobil", u"E-Post" })
            AddTemplateField(QString::fromUtf16(name), QString(), QString(), record);
    }
    for (const char* name :
        { "Grupp Antal", "Grupp Nummer", "Dagens datum", "Dagens datum och tid", "Period From", "Period Tom" })
        AddTemplateField(QString::fromLatin1(name), QString(), QString(), record);
    if (areasInUse)
        visitField(QStringLiteral("AreaName"));
    return record;
}

QString FitButtonCaption(const QString& text, int limit, const std::function<int(const QString&)>& widthOf)
{
    // With one unit per character and limit 8, "Dagens lista" shrinks to "Dagens ", which is
    // passed over for its blank, and then gives "Dagens.".
    for (QString shown = text; !shown.isEmpty(); shown.chop(1)) {
        // A beginning that ends in a blank would show the dot apart.
        if (!shown.back().isSpace() && widthOf(shown + u'.') <= limit)
            return shown + u'.';
    }
    return QString();
}

QList<ReportButtonEntry> PlanReportButtons(const QString& buttonList, const QString& reportFolder,
    const std::function<int(const QString& name)>& outputKind)
{
    QList<ReportButtonEntry> plan;
    // Empty parts are kept so that i stays the place in the list: the last name of "A", "", "B"
    // has position 2.
    const QStringList names = buttonList.split(u'\t');
    // QDir takes an empty path as the current directory, which is why the loop skips every name
    // when reportFolder is empty.
    const QDir folder(reportFolder);
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        // A name is a file in the folder, never a path out of it.
        if (name.trimmed().isEmpty() || name.contains(u'/') || name.contains(u'\\') || reportFolder.isEmpty())
            continue;
        if (!QFileInfo(folder.filePath(name + QStringLiteral(".rep"))).isFile())
            continue;
        // Without a callback the kind is -1, which ends in picture 11 like any kind other than 0
        // and 1.
        const int kind = outputKind ? outputKind(name) : -1;
        plan.append({ name, i, kind == 0 ? 9 : kind == 1 ? 10 : 11 });
    }
    return plan;
}

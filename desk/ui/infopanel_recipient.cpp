// The recipient editor of the info panel: a double click on the recipient
// section opens the row's recipient in the recipient dialog.
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

#include "data/notes.h"
#include "desk/rights.h"
#include "desk/ui/form1.h"
#include "desk/ui/infopanel.h"
#include "desk/ui/roadwiring.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "records/ui/recipientdialog.h"

namespace {

// Gives the captions as one TAB-joined text in the order of the list, the form both
// recipientEditor_ and EditRecipient take.
QString recipientCaptions()
{
    QStringList captions;
    for (const char* field : { "Enamn", "Fnamn", "ComDep", "Telefon", "Extra", "Extra2" })
        captions << FieldCaption(QString::fromLatin1(field), QStringLiteral("Mottag"));
    return captions.join(u'\t');
}

} // namespace

// Reads the record afresh by the id in laMottagareID, so the dialog starts from what is stored.
// Every exit before WriteRecipient succeeds returns false with nothing written. After that the
// result is true even if the notes or the areas fail, since the recipient itself is then stored.
bool InfoPanel::laMottagareEnamnDblClick()
{
    if (!HasRight(QStringLiteral("Mottagare")) || !laMottagareID)
        return false;
    const QString id = laMottagareID->text();
    if (id.isEmpty())
        return false;
    const QString record = ReadRecipientRecord(id);
    if (record.isEmpty())
        return false;
    RecipientFields fields;
    fields.id = id;
    fields.enamn = RecipientValue(QStringLiteral("Enamn"), record);
    fields.fnamn = RecipientValue(QStringLiteral("Fnamn"), record);
    fields.comdep = RecipientValue(QStringLiteral("ComDep"), record);
    fields.telefon = RecipientValue(QStringLiteral("Telefon"), record);
    fields.extra = RecipientValue(QStringLiteral("Extra"), record);
    fields.extra2 = RecipientValue(QStringLiteral("Extra2"), record);
    fields.passVer = RecipientValue(QStringLiteral("PassVer"), record);
    fields.email = RecipientValue(QStringLiteral("Email"), record);
    fields.wantsEmail = RecipientValue(QStringLiteral("WantsEmail"), record);
    // The stored notes, CR LF line breaks and all (the memo shows LF).
    const QString notesBefore = meMotAnt->property("storedNotes").toString();
    // A scripted recipientEditor_ does not get areas or areasChosen, so areasChosen stays false
    // and SaveRecipientAreas is skipped.
    const RecipientAreaCalls areaCalls = RoadWiring::recipientAreas();
    QString areas;
    bool areasChosen = false;
    const QString result = recipientEditor_
        ? recipientEditor_(fields, notesBefore, recipientCaptions())
        : EditRecipient(fields, notesBefore, recipientCaptions(), &areas, &areasChosen, form_->recipientMailSettings(),
              areaCalls);
    if (result.isEmpty())
        return false;
    RecipientFields changed = ParseRecipientDialogResult(result);
    // Bringing everything to LF first keeps an existing CR LF from turning into CR CR LF:
    // "a\r\nb\nc" ends with CR LF at both breaks. Stored notes use CR LF, so the comparison with
    // notesBefore then finds real changes.
    changed.note.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    // The dialog changes the recipient it was opened on; its photo it saves itself.
    if (!WriteRecipient(id, changed.enamn, changed.fnamn, EnsureCompanyListed(changed.comdep), changed.telefon,
            changed.extra, changed.extra2, changed.passVer, changed.email, changed.wantsEmail)) {
        MsgBox(QStringLiteral("Misslyckades att spara mottagaren"), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (changed.note != notesBefore) {
        if (!WriteRecipientNotes(id, changed.note))
            MsgBox(QStringLiteral("Misslyckades att spara anteckning"), MB_OK | MB_ICONWARNING);
    }
    QString error;
    if (areasChosen && !SaveRecipientAreas(areaCalls, id, areas, &error))
        MsgBox(error, MB_OK | MB_ICONWARNING);
    // Comes after the three writes, so the panel shows what they stored.
    UpdateInfoPanel();
    return true;
}

bool InfoPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Compares pointers only and reads nothing through form_, as events still arrive while the
    // form is destroyed. Returning true ends the handling of the double click here.
    if (watched == recipientPanel_ && event->type() == QEvent::MouseButtonDblClick) {
        laMottagareEnamnDblClick();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

/*
 * Edits a magnetic encoder's settings, held as text in a keyed record. The constructor builds two
 * stacked pages of the same form, one editable and one read-only, and fills the editable one from
 * the record. The type list decides which page shows and which preset texts the read-only one
 * displays. On OK the edited values are set, key by key, on a copy of the original record.
 */
#include "magencoderdialog.h"

#include "printing/magtracks.h"

#include "foundation/records.h"
#include "foundation/ui/translateform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The first entry is special: typeChanged shows the editable page for it and record() stores it as
// "Custom". The other texts are both the stored type and the name the presets are looked up by, so
// changing one changes both.
const QStringList kTypes { QStringLiteral("Egen"), QStringLiteral("Datacard"), QStringLiteral("Fargo"), QStringLiteral("Zebra"),
    QStringLiteral("Prima 4"), QStringLiteral("MagiCard"), QStringLiteral("Evolis") };

// Fills the caller's arrays with the new fields. Prefix "e" gives object names from "eStart1" to
// "eStop3". The page has no parent here; the stacked widget adopts it when it is added.
QWidget* sequencePage(QLineEdit* starts[3], QLineEdit* stops[3], bool editable, const char* prefix)
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Start")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Stopp")), 0, 2);
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("Spår %1:").arg(i + 1)), i + 1, 0);
        starts[i] = new QLineEdit(page);
        starts[i]->setObjectName(QStringLiteral("%1Start%2").arg(QLatin1String(prefix)).arg(i + 1));
        stops[i] = new QLineEdit(page);
        stops[i]->setObjectName(QStringLiteral("%1Stop%2").arg(QLatin1String(prefix)).arg(i + 1));
        starts[i]->setReadOnly(!editable);
        stops[i]->setReadOnly(!editable);
        grid->addWidget(starts[i], i + 1, 1);
        grid->addWidget(stops[i], i + 1, 2);
    }
    return page;
}

} // namespace

MagEncoderDialog::MagEncoderDialog(const QString& record, QWidget* parent)
    : QDialog(parent)
    , original_(record)
{
    setObjectName(QStringLiteral("dlgMagEncoder"));
    setWindowTitle(QStringLiteral("Inställningar för magnetkodare"));
    auto* outer = new QVBoxLayout(this);
    cbType_ = new QComboBox(this);
    cbType_->setObjectName(QStringLiteral("cbType"));
    cbType_->addItems(kTypes);
    outer->addWidget(cbType_);
    pages_ = new QStackedWidget(this);
    pages_->addWidget(sequencePage(start_, stop_, true, "e"));
    pages_->addWidget(sequencePage(presetStart_, presetStop_, false, "p"));
    outer->addWidget(pages_);
    ckActive_ = new QCheckBox(QStringLiteral("Aktiv"), this);
    ckActive_->setObjectName(QStringLiteral("ckActive"));
    outer->addWidget(ckActive_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    TranslateForm(this);

    const QString type = GetRecordValue(QStringLiteral("Type"), record);
    // A type that matches no entry, such as "Custom" or an empty one, selects the first. Case is
    // ignored.
    int selected = 0;
    for (int i = 0; i < kTypes.size(); ++i) {
        if (kTypes.at(i).compare(type, Qt::CaseInsensitive) == 0)
            selected = i;
    }
    for (int i = 0; i < 3; ++i)
        start_[i]->setText(GetRecordValue(QStringLiteral("Start%1").arg(i + 1), record));
    // The common stop value fills all three tracks first, and the per-track keys then override it,
    // so this order matters. Example: Stop "?" with Stop2 "#" gives "?", "#", "?".
    if (RecordHasKey(QStringLiteral("Stop"), record)) {
        for (QLineEdit* field : stop_)
            field->setText(GetRecordValue(QStringLiteral("Stop"), record));
    }
    for (int i = 0; i < 3; ++i) {
        const QString key = QStringLiteral("Stop%1").arg(i + 1);
        if (RecordHasKey(key, record))
            stop_[i]->setText(GetRecordValue(key, record));
    }
    connect(cbType_, &QComboBox::currentIndexChanged, this, &MagEncoderDialog::typeChanged);
    cbType_->setCurrentIndex(selected);
    // Called directly because setCurrentIndex sends no signal when the index is already current,
    // as it is for the first entry; the preset fields would then stay unfilled.
    typeChanged(selected);
    ckActive_->setChecked(GetRecordValue(QStringLiteral("Active"), record) == QLatin1String("1"));
}

// Only the preset fields are rewritten, so the user's own sequences survive switching between
// types.
void MagEncoderDialog::typeChanged(int index)
{
    pages_->setCurrentIndex(index == 0 ? 0 : 1);
    const QString choice = cbType_->itemText(index);
    for (int i = 0; i < 3; ++i) {
        presetStart_[i]->setText(MagEncoderPresetValue(choice, QStringLiteral("Start%1").arg(i + 1)));
        presetStop_[i]->setText(MagEncoderPresetValue(choice, QStringLiteral("Stop%1").arg(i + 1)));
    }
}

// Tracks count from 1 and the array from 0, so callers must stay within 1 to 3.
QString MagEncoderDialog::presetStart(int track) const
{
    return presetStart_[track - 1]->text();
}

QString MagEncoderDialog::presetStop(int track) const
{
    return presetStop_[track - 1]->text();
}

QString MagEncoderDialog::record() const
{
    QString out = original_;
    // Starting from the original record means the keys set below are changed on top of what it
    // already held.
    out = SetRecordValue(QStringLiteral("Type"), cbType_->currentIndex() == 0 ? QStringLiteral("Custom") : cbType_->currentText(), out);
    for (int i = 0; i < 3; ++i) {
        out = SetRecordValue(QStringLiteral("Start%1").arg(i + 1), start_[i]->text(), out);
        out = SetRecordValue(QStringLiteral("Stop%1").arg(i + 1), stop_[i]->text(), out);
    }
    // The common stop is filled only when all three tracks agree. Three times "?" also sets Stop
    // to "?"; with "?", "#", "?" it is set to empty text and the per-track keys carry the values.
    const bool same = stop_[0]->text() == stop_[1]->text() && stop_[1]->text() == stop_[2]->text();
    out = SetRecordValue(QStringLiteral("Stop"), same ? stop_[0]->text() : QString(), out);
    out = SetRecordValue(QStringLiteral("Active"), ckActive_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), out);
    return out;
}

// After Cancel the caller's record is left as it was.
bool EditMagEncoderSettings(QString& record)
{
    MagEncoderDialog dialog(record);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    record = dialog.record();
    return true;
}

#include "records/ui/valuereplacedialog.h"

#include "foundation/records.h"
#include "records/placeholders.h"
#include "records/ui/dialogbuttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgChangeValue::TdlgChangeValue(const QString& fieldList, bool showPartial, QWidget* parent)
    : QDialog(parent), fieldList_(fieldList)
{
    setObjectName(QStringLiteral("dlgChangeValue"));
    setWindowTitle(QStringLiteral("Ersätt värde"));
    cbFields = new QComboBox(this);
    cbFields->setObjectName(QStringLiteral("cbFields"));
    for (const QString& entry : fieldList.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const int eq = int(entry.indexOf(QLatin1Char('=')));
        names_ << (eq >= 0 ? entry.left(eq) : entry);
        cbFields->addItem(eq >= 0 ? entry.mid(eq + 1) : entry);
    }
    // Without a value lookup the value boxes are plain edits.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    for (QComboBox* box : { ComboBox1, ComboBox2 })
        box->setEditable(true);
    cbCase = new QCheckBox(QStringLiteral("Ta hänsyn till stora och små bokstäver"), this);
    cbWhole = new QCheckBox(QStringLiteral("Hela värdet skall matcha"), this);
    cbWhole->setChecked(true);
    cbPartial = new QCheckBox(QStringLiteral("Ersätt bara de tecken som matchar"), this);
    cbPartial->setVisible(showPartial);
    auto* form = new QVBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("Datafält"), this));
    form->addWidget(cbFields);
    form->addWidget(new QLabel(QStringLiteral("Värde som skall ersättas (% = alla värden)"), this));
    form->addWidget(ComboBox1);
    form->addWidget(new QLabel(QStringLiteral("Ersätt med"), this));
    form->addWidget(ComboBox2);
    form->addWidget(cbCase);
    form->addWidget(cbWhole);
    form->addWidget(cbPartial);
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(OkCancelRow(this, btnOk, cancel));
    connect(cbFields, &QComboBox::currentIndexChanged, this, &TdlgChangeValue::updateState);
    connect(ComboBox1, &QComboBox::editTextChanged, this, &TdlgChangeValue::updateState);
    connect(ComboBox2, &QComboBox::editTextChanged, this, &TdlgChangeValue::updateState);
    connect(cbWhole, &QCheckBox::toggled, this, &TdlgChangeValue::updateState);
    updateState();
}

void TdlgChangeValue::setState(const QString& column, const QString& from, const QString& to, bool matchCase,
                               bool whole, bool partial)
{
    int at = 0;
    for (int i = 0; i < names_.size(); ++i) {
        if (names_[i].compare(column, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    }
    cbFields->setCurrentIndex(names_.isEmpty() ? -1 : at);
    ComboBox1->setEditText(from);
    ComboBox2->setEditText(to);
    cbCase->setChecked(matchCase);
    cbWhole->setChecked(whole);
    cbPartial->setChecked(partial);
    updateState();
}

void TdlgChangeValue::updateState()
{
    const QString from = ComboBox1->currentText();
    const QString to = ComboBox2->currentText();
    btnOk->setEnabled(cbFields->currentIndex() >= 0 && from != to && !(from.isEmpty() && to.isEmpty()));
    cbPartial->setEnabled(!cbWhole->isChecked());
}

QString TdlgChangeValue::column() const
{
    const int i = cbFields->currentIndex();
    return i >= 0 && i < names_.size() ? names_[i] : QString();
}

QString TdlgChangeValue::fromText() const { return ComboBox1->currentText(); }

QString TdlgChangeValue::toText() const
{
    const QString to = ComboBox2->currentText();
    if (!to.contains(QLatin1Char('{')) || !to.contains(QLatin1Char('}')))
        return to;
    return FormatCaptionsToNames(to, fieldList_);
}

bool EditValueReplacement(QString& column, QString& from, QString& to, bool showPartial, const QString& fieldList,
                          bool& partial, bool& whole, bool& matchCase)
{
    TdlgChangeValue dialog(fieldList, showPartial);
    dialog.setState(column, from, to, matchCase, whole, partial);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    column = dialog.column();
    from = dialog.fromText();
    to = dialog.toText();
    matchCase = dialog.cbCase->isChecked();
    whole = dialog.cbWhole->isChecked();
    partial = dialog.cbPartial->isChecked();
    return true;
}

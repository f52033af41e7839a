/*
 * Offers a scanner's options as one combo box each and writes the picked values back to the
 * scanner when OK is pressed. The list boxes_ ties each option name to its box, in the scanner's
 * order, and serves both the lookup and the writing back. The dialog keeps only a reference to the
 * scanner, so the scanner must outlive it.
 */
#include "imaging/ui/scanneroptions.h"

#include "foundation/prompt.h"
#include "platform/scanner.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString captionOf(const ScannerOption& option)
{
    if (option.name == u"mode")
        return QStringLiteral("Färgläge");
    if (option.name == u"resolution")
        return QStringLiteral("Upplösning (dpi)");
    return option.title;
}

} // namespace

TdlgScannerOptions::TdlgScannerOptions(ScannerConnection& scanner, QWidget* parent)
    : QDialog(parent)
    , scanner_(scanner)
{
    setObjectName(QStringLiteral("dlgScannerOptions"));
    setWindowTitle(QStringLiteral("Skanner - ") + scanner.currentSource());
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const ScannerOption& option : scanner.options()) {
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("cb_") + option.name);
        box->addItems(option.choices);
        // A current value outside the offered choices is put first, because a box that cannot be
        // edited selects only text it holds; otherwise it would show the first choice and OK would
        // set that.
        if (!option.choices.contains(option.value))
            box->insertItem(0, option.value);
        box->setCurrentText(option.value);
        form->addRow(captionOf(option), box);
        boxes_ << qMakePair(option.name, box);
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Skanna"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        QString error;
        // A refused value leaves the dialog open after the message, so another can be picked.
        if (applyChoices(&error))
            accept();
        else
            InfoBox(error);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QComboBox* TdlgScannerOptions::choice(const QString& optionName) const
{
    for (const auto& [name, box] : boxes_)
        if (name == optionName)
            return box;
    return nullptr;
}

bool TdlgScannerOptions::applyChoices(QString* error)
{
    // Stops at the first refusal; options set before it keep their new values.
    for (const auto& [name, box] : boxes_)
        if (!scanner_.setOption(name, box->currentText(), error))
            return false;
    return true;
}

bool RunScannerOptions(QWidget* parent, ScannerConnection& scanner)
{
    if (scanner.options().isEmpty())
        return true;
    TdlgScannerOptions dialog(scanner, parent);
    return dialog.exec() == QDialog::Accepted;
}

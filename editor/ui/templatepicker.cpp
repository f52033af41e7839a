/*
 * Asks for a new layout's name and the template it starts from, and returns both as one string.
 * The constructor fills the list from the folder and adds the own entry; updateOk holds OK back
 * until both parts are given, and browse merely moves the selection within that list. The answer
 * is built in choice(), which has to be read after the dialog has closed.
 */
#include "editor/ui/templatepicker.h"

#include "editor/ui/layoutpreview.h"
#include "foundation/filelists.h"
#include "foundation/language.h"
#include "foundation/paths.h"
#include "layout/layoutlookup.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The folder is stored with its trailing backslash, because choice() joins it directly to the file
// name.
TdlgSelectMall::TdlgSelectMall(const QString& templatesFolder, const QString& mask, const QString& defaultName,
    QWidget* parent)
    : CentredDialog(parent)
    , folder_(AddTrailingBackslash(templatesFolder))
{
    setObjectName(QStringLiteral("dlgSelectMall"));
    setWindowTitle(QStringLiteral("Skapa ny layout"));
    ui_.Label1 = new QLabel(QStringLiteral("Ange namn på den nya layouten du vill skapa och välj en layoutmall."), this);
    ui_.Label1->setObjectName(QStringLiteral("Label1"));
    ui_.Label1->setWordWrap(true);
    ui_.edName = new QLineEdit(defaultName, this);
    ui_.edName->setObjectName(QStringLiteral("edName"));
    ui_.cbMall = new QComboBox(this);
    ui_.cbMall->setObjectName(QStringLiteral("cbMall"));
    ui_.btBrowse = new QPushButton(QStringLiteral("..."), this);
    ui_.btBrowse->setObjectName(QStringLiteral("btBrowse"));
    ui_.btBrowse->setFixedWidth(32);
    ui_.btOK = new QPushButton(QStringLiteral("OK"), this);
    ui_.btOK->setObjectName(QStringLiteral("btOK"));
    ui_.btOK->setDefault(true);
    ui_.btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ui_.btCancel->setObjectName(QStringLiteral("btCancel"));

    QStringList names;
    ListFileNamesTo(folder_, mask, names);
    // Added after the files, so the first template is preselected; with no matching file the own
    // entry stands first and the list is still not empty.
    names << ownEntry();
    ui_.cbMall->addItems(names);
    ui_.cbMall->setCurrentIndex(0);

    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(ui_.cbMall, 1);
    templateRow->addWidget(ui_.btBrowse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Namn"), ui_.edName);
    form->addRow(QStringLiteral("Layoutmall"), templateRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui_.btOK);
    buttons->addWidget(ui_.btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.Label1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The height comes from sizeHint(), so this has to follow the layout that determines it.
    resize(400, sizeHint().height());

    connect(ui_.edName, &QLineEdit::textChanged, this, &TdlgSelectMall::updateOk);
    connect(ui_.cbMall, &QComboBox::currentTextChanged, this, &TdlgSelectMall::updateOk);
    connect(ui_.btBrowse, &QPushButton::clicked, this, &TdlgSelectMall::browse);
    connect(ui_.btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The signals were connected after the controls were filled, so the starting state needs this
    // call: an empty default name must show OK disabled.
    updateOk();
}

QString TdlgSelectMall::ownEntry()
{
    return u'{' + Translate(QStringLiteral("Custom"), QStringLiteral("Egen")) + u'}';
}

void TdlgSelectMall::updateOk()
{
    ui_.btOK->setEnabled(!ui_.edName->text().isEmpty() && !ui_.cbMall->currentText().isEmpty());
}

void TdlgSelectMall::browse()
{
    const QString chosen = ShowLayoutPreviewOpen(folder_, QStringLiteral("*.*"), QString(), false);
    if (chosen.isEmpty())
        return;
    // Just the file name is looked up, without regard to case. A file that isn't in the list, such
    // as one the mask left out, gives -1 and the selection stays as it was.
    const int index = ui_.cbMall->findText(FileNameOnly(chosen, true), Qt::MatchFixedString);
    if (index >= 0)
        ui_.cbMall->setCurrentIndex(index);
}

QString TdlgSelectMall::choice() const
{
    // Rejected is also a dialog's result before it has run, so the answer is empty then too.
    if (result() != QDialog::Accepted)
        return QString();
    const QString chosen = ui_.cbMall->currentText();
    // The own entry is recognised by its text. With the name "Kort" and the template "A.x" the
    // answer is "Kort", TAB, then the folder followed by "A.x"; with the own entry it is "Kort"
    // alone.
    if (chosen != ownEntry())
        return ui_.edName->text() + u'\t' + folder_ + chosen;
    return ui_.edName->text();
}

QString SelectLayoutTemplate(const QString& mask, const QString& defaultName)
{
    // The dialog lives on the stack and is read before it goes; a cancelled one returns an empty
    // string.
    TdlgSelectMall dialog(LayoutTemplatesFolder(AppFolder()), mask, defaultName);
    dialog.exec();
    return dialog.choice();
}

/*
 * Edits the table of print buttons in three ways: one button at a time, a button kept as a single
 * packed record, and a list where buttons are added, changed and deleted. The edit dialog fills
 * its widgets from one index of a settings table and writes them back only on OK, so a cancelled
 * dialog leaves the table as it was. Layout folder, layout type, customer number and caption come
 * from one shared editor state, which must be set before a dialog is built. The list dialog keeps
 * row n equal to button n and works directly on the shared table.
 */
#include "printerbuttondialogs.h"

#include "printing/printeraccess.h"
#include "printing/printout.h"
#include "printing/ui/magencoderdialog.h"

#include "foundation/filelists.h"
#include "foundation/language.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/controlhelpers.h"
#include "foundation/ui/translateform.h"
#include "layout/layoutlookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Stands first in the lists that allow no choice. The code recognises it by index 0 or by
// comparing with this text, so it must stay the first entry.
QString notUsed()
{
    return QLatin1Char('(') + Translate(QStringLiteral("Not used"), QStringLiteral("Används ej")) + QLatin1Char(')');
}

// Offered as the first printer when the editor state asks for it, and stored as an empty printer
// name rather than as this caption.
QString previewEntry()
{
    return QLatin1Char('(') + Translate(QStringLiteral("Preview"), QStringLiteral("Granska")) + QLatin1Char(')');
}

// Must be added last to a printer list: the dialog recognises the HTTP choice by the index count()
// - 1, not by its text, which changes with the language.
QString httpEntry()
{
    return Translate(QStringLiteral("Send to Brennika"), QStringLiteral("Skicka till Brennika"));
}

// Lists the files in a folder by name without extension, sorted ignoring case. The name is cut at
// the first dot, so "Card.front.vml" becomes "Card". A folder that does not exist gives an empty
// list.
QStringList baseNames(const QString& folder, const QStringList& masks)
{
    QStringList names;
    const QDir dir(ResolvePath(folder));
    for (const QString& file : dir.entryList(masks, QDir::Files, QDir::Name | QDir::IgnoreCase))
        names << file.section(QLatin1Char('.'), 0, 0);
    // With several masks the same name can turn up once per extension: "Card.vml" and "Card.vmb"
    // are both "Card" and must give one entry.
    names.removeDuplicates();
    return names;
}

// Selects the entry equal to text ignoring case, else the first.
void selectText(QComboBox* box, const QString& text)
{
    // MatchFixedString compares the whole text and ignores case, so "card" finds "Card" but not
    // "Card 2".
    const int at = box->findText(text, Qt::MatchFixedString);
    // An empty list has no first entry, so the index becomes -1, meaning no selection.
    box->setCurrentIndex(at >= 0 ? at : (box->count() > 0 ? 0 : -1));
}

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* line = new QLineEdit(parent);
    line->setObjectName(QLatin1String(name));
    return line;
}

} // namespace

// One state shared by the whole program and returned by reference. A change made here lasts until
// it is put back, which is why the functions below that set a caption or folder restore the old
// value.
PrinterButtonEditorState& PrinterButtonEditor()
{
    static PrinterButtonEditorState state;
    return state;
}

// Builds both pages with all their widgets whatever the parts say, and hides those not wanted, so
// that filling and storing can use each widget without a null check. The table is kept by
// reference and must outlive the dialog.
PrinterButtonDialog::PrinterButtonDialog(PrinterButtonSettings& table, int index, const PrinterButtonParts& parts,
    PrinterButtonLayoutBrowser browser, QWidget* parent)
    : QDialog(parent)
    , table_(table)
    , index_(index)
    , parts_(parts)
    , browser_(std::move(browser))
{
    setObjectName(QStringLiteral("dlgEditPrinterButton"));
    setWindowTitle(QStringLiteral("Ändra Skrivarknapp"));
    auto* outer = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(pages_);

    auto* main = new QWidget;
    main->setObjectName(QStringLiteral("tsPrinter"));
    auto* form = new QFormLayout(main);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    edName_ = edit(main, "edName");
    form->addRow(QStringLiteral("Namn:"), edName_);
    cbSkrivare_ = combo(main, "cbSkrivare");
    auto* printerRow = new QWidget(main);
    auto* printerLayout = new QHBoxLayout(printerRow);
    printerLayout->setContentsMargins(0, 0, 0, 0);
    cbSkrivare_->setMinimumWidth(220);
    printerLayout->addWidget(cbSkrivare_, 1);
    auto* btInfo = new QPushButton(QStringLiteral("Info..."), printerRow);
    btInfo->setObjectName(QStringLiteral("btPrinterInfo"));
    btInfo->setToolTip(QStringLiteral("Visa vad utskriften ser av skrivaren"));
    printerLayout->addWidget(btInfo);
    form->addRow(QStringLiteral("Skrivare:"), printerRow);
    connect(btInfo, &QPushButton::clicked, this, [this] { ShowPrinterInfo(cbSkrivare_->currentText()); });
    auto* proxyRow = new QWidget(main);
    auto* proxyLayout = new QHBoxLayout(proxyRow);
    proxyLayout->setContentsMargins(0, 0, 0, 0);
    ckProxy_ = new QCheckBox(QStringLiteral("Använd proxyserver"), proxyRow);
    ckProxy_->setObjectName(QStringLiteral("cbProxy"));
    eProxyAddress_ = edit(proxyRow, "eProxyAddress");
    eProxyPort_ = edit(proxyRow, "eProxyPort");
    eProxyPort_->setMaximumWidth(70);
    proxyLayout->addWidget(ckProxy_);
    proxyLayout->addWidget(eProxyAddress_, 1);
    proxyLayout->addWidget(eProxyPort_);
    form->addRow(QString(), proxyRow);
    eProxyAddress_->setMinimumWidth(160);
    // The proxy is asked for only while the card order over HTTP is chosen.
    connect(cbSkrivare_, &QComboBox::currentIndexChanged, proxyRow, [this, proxyRow](int index) {
        // The HTTP entry is added last, so the last index means HTTP, but only when that part is
        // on; otherwise the last entry is an ordinary printer.
        proxyRow->setVisible(parts_.http && index == cbSkrivare_->count() - 1);
    });
    proxyRow->setVisible(false);
    cbFixedLayout_ = combo(main, "cbFixedLayout");
    form->addRow(QStringLiteral("Fast layout:"),
        withBrowseButton(main, cbFixedLayout_, "btBrowseLayout", false, &btBrowseLayout_));
    eLeft_ = edit(main, "eLeft");
    eTop_ = edit(main, "eTop");
    form->addRow(QStringLiteral("Vänsterkant (mm):"), eLeft_);
    form->addRow(QStringLiteral("Överkant (mm):"), eTop_);
    auto* orientBox = new QGroupBox(QStringLiteral("Orientering"), main);
    orientBox->setObjectName(QStringLiteral("rgOrient"));
    auto* orientLayout = new QHBoxLayout(orientBox);
    // The captions are fetched once and used both for the radio buttons here and for the copy
    // page's list, so position 0 to 2 means the same orientation on both pages.
    const QStringList orientations { OrientationCaption(QStringLiteral("0")), OrientationCaption(QStringLiteral("1")),
        OrientationCaption(QStringLiteral("2")) };
    for (int i = 0; i < 3; ++i) {
        orient_[i] = new QRadioButton(orientations.value(i), orientBox);
        orient_[i]->setObjectName(QStringLiteral("rbOrient%1").arg(i));
        orientLayout->addWidget(orient_[i]);
    }
    form->addRow(orientBox);
    ckStatus_ = new QCheckBox(QStringLiteral("Ändra status vid utskrift"), main);
    ckStatus_->setObjectName(QStringLiteral("ckStatus"));
    form->addRow(ckStatus_);
    ckStatus_->setVisible(parts.status);
    cbMould_ = combo(main, "cbMould");
    auto* mouldLabel = new QLabel(QStringLiteral("Skriv ut flera kort på samma blankett:"), main);
    QWidget* mouldRow = withBrowseButton(main, cbMould_, "btBrowseMould", true, &btBrowseMould_);
    form->addRow(mouldLabel, mouldRow);
    mouldLabel->setVisible(parts.multi);
    mouldRow->setVisible(parts.multi);
    mouldRow->setEnabled(parts.multi);
    addEncodingRow(main, form, QStringLiteral("Magnetkodning:"), "eMagType", parts.magEncode, mag_, false);
    addEncodingRow(main, form, QStringLiteral("Chipkodning:"), "eMifareType", parts.mifare, mifare_, true);
    pages_->addTab(main, QStringLiteral("Skrivare"));

    copyPage_ = new QWidget;
    copyPage_->setObjectName(QStringLiteral("tsCopy"));
    auto* copyForm = new QFormLayout(copyPage_);
    copyForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    cbSkrivareC_ = combo(copyPage_, "cbSkrivareC");
    copyForm->addRow(QStringLiteral("Skrivare:"), cbSkrivareC_);
    cbFixedLayoutC_ = combo(copyPage_, "cbFixedLayoutC");
    copyForm->addRow(QStringLiteral("Fast layout:"), withBrowseButton(copyPage_, cbFixedLayoutC_, "btBrowseLayoutC", false));
    eLeftC_ = edit(copyPage_, "eLeftC");
    eTopC_ = edit(copyPage_, "eTopC");
    copyForm->addRow(QStringLiteral("Vänsterkant (mm):"), eLeftC_);
    copyForm->addRow(QStringLiteral("Överkant (mm):"), eTopC_);
    cbOrientC_ = combo(copyPage_, "cbOrientC");
    cbOrientC_->addItems(orientations);
    copyForm->addRow(QStringLiteral("Orientering:"), cbOrientC_);
    cbMouldC_ = combo(copyPage_, "cbMouldC");
    QWidget* mouldRowC = withBrowseButton(copyPage_, cbMouldC_, "btBrowseMouldC", true);
    copyForm->addRow(QStringLiteral("Blankett:"), mouldRowC);
    mouldRowC->setVisible(parts.multi);
    copyForm->labelForField(mouldRowC)->setVisible(parts.multi);
    addEncodingRow(copyPage_, copyForm, QStringLiteral("Magnetkodning:"), "eMagTypeC", parts.magEncode, magCopy_, false);
    addEncodingRow(copyPage_, copyForm, QStringLiteral("Chipkodning:"), "eMifareTypeC", parts.mifare, mifareCopy_, true);
    // Without the copy part the page never enters the tab widget and would have no owner. Making
    // the dialog its parent gets it deleted with the dialog, and hiding it keeps it from showing
    // on top of the other widgets.
    if (parts.copy) {
        pages_->addTab(copyPage_, QStringLiteral("Kopia"));
    } else {
        copyPage_->setParent(this);
        copyPage_->hide();
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btOK_ = buttons->button(QDialogButtonBox::Ok);
    btOK_->setObjectName(QStringLiteral("btOK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    outer->addWidget(buttons);
    // The widgets are written to the table before the dialog closes, so a caller that sees
    // Accepted finds the new values in place. Cancel goes straight to reject and skips the store.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        store();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto proxyEnabled = [this] {
        eProxyAddress_->setEnabled(ckProxy_->isChecked());
        eProxyPort_->setEnabled(ckProxy_->isChecked());
    };
    connect(ckProxy_, &QCheckBox::toggled, this, proxyEnabled);
    // Index 0 on the copy page is "not used", so the other fields are open only from index 1. With
    // no copy part the list is empty, the index is -1 and they stay closed.
    const auto copyEnabled = [this] {
        const bool used = cbSkrivareC_->currentIndex() > 0;
        // Lists and encoding fields are reached through their parent row, so that the browse and
        // change buttons beside them are switched together with them.
        for (QWidget* w : std::initializer_list<QWidget*> { cbFixedLayoutC_->parentWidget(), eLeftC_, eTopC_,
                 cbOrientC_, cbMouldC_->parentWidget(),
                 magCopy_.type->parentWidget(), mifareCopy_.type->parentWidget() })
            w->setEnabled(used);
    };
    connect(cbSkrivareC_, &QComboBox::currentIndexChanged, this, copyEnabled);

    // The caption is read here only, during construction. A caller may therefore put the old
    // caption back as soon as the dialog exists.
    if (!PrinterButtonEditor().caption.isEmpty())
        setWindowTitle(PrinterButtonEditor().caption);
    // Translation runs before the fill, while the fields and printer and layout lists are still
    // empty, so the user's own names do not pass through it.
    TranslateForm(this);
    fillFromTable();
    // The signals fire only when a value changes. A fill that leaves a box unchecked or an index
    // where it already was emits nothing, so the row's visibility and both enabling rules are
    // applied once by hand.
    proxyRow->setVisible(parts_.http && cbSkrivare_->currentIndex() == cbSkrivare_->count() - 1);
    proxyEnabled();
    copyEnabled();
}

// Shows the encoding type from the settings record and greys the field unless Active is "1". The
// field is read-only, so the record stays the only source and this must run again after each
// change to it.
void PrinterButtonDialog::EncodingPart::show()
{
    type->setText(GetRecordValue(QStringLiteral("Type"), settings));
    type->setEnabled(GetRecordValue(QStringLiteral("Active"), settings) == QLatin1String("1"));
}

// Adds a row with a read-only type field and a button that opens the settings. The click handler
// keeps a reference to the part, so the part must live as long as the dialog; the callers pass its
// own members.
void PrinterButtonDialog::addEncodingRow(QWidget* page, QFormLayout* form, const QString& caption, const char* name,
    bool shown, EncodingPart& part, bool chip)
{
    auto* row = new QWidget(page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    part.type = edit(row, name);
    part.type->setReadOnly(true);
    auto* change = new QPushButton(QStringLiteral("Ändra..."), row);
    part.change = change;
    // The button's name is made from the field's by swapping the leading "e" for "bt": "eMagType"
    // gives "btMagType".
    change->setObjectName(QStringLiteral("bt") + QLatin1String(name).mid(1));
    layout->addWidget(part.type, 1);
    layout->addWidget(change);
    auto* label = new QLabel(caption, page);
    form->addRow(label, row);
    label->setVisible(shown);
    row->setVisible(shown);
    connect(change, &QPushButton::clicked, this, [&part, chip] {
        bool changed = false;
        // Magnetic settings have their own dialog, while the chip settings go through a hook in
        // the editor state. With no hook set, the click does nothing and the settings stay as they
        // are.
        if (!chip)
            changed = EditMagEncoderSettings(part.settings);
        else if (const auto& hook = PrinterButtonEditor().mifareSettingsHook)
            changed = hook(part.settings);
        if (changed)
            part.show();
    });
}

// Puts a list and its "..." button in a row of their own. Adding the list to the row's layout
// makes the row its parent, and the code that enables or disables a whole row through
// parentWidget() depends on that.
QWidget* PrinterButtonDialog::withBrowseButton(
    QWidget* page, QComboBox* list, const char* name, bool templates, QPushButton** made)
{
    auto* row = new QWidget(page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list, 1);
    auto* button = new QPushButton(QStringLiteral("..."), row);
    button->setObjectName(QLatin1String(name));
    button->setFixedWidth(32);
    // Without a browser function there is nothing to open. A button disabled here stays disabled
    // even when its row is enabled later, since Qt keeps a child's own setting.
    button->setEnabled(bool(browser_));
    layout->addWidget(button);
    if (made)
        *made = button;
    connect(button, &QPushButton::clicked, this, [this, list, templates] { browse(list, templates); });
    return row;
}

// Opens the layout browser on the files that match the list, with the current choice preselected,
// and selects what was picked. An empty result means nothing was chosen and leaves the list alone.
void PrinterButtonDialog::browse(QComboBox* list, bool templates)
{
    const PrinterButtonEditorState& state = PrinterButtonEditor();
    if (!browser_)
        return;
    // A client installation with a customer number sees only its own layouts, stored with the
    // number in front: customer 1234 has "1234-Card.vmb", shown in the list as "Card". Templates
    // are shared and get no prefix.
    const QString prefix
        = !templates && parts_.client && !state.customerNumber.isEmpty() ? state.customerNumber + QLatin1Char('-') : QString();
    QString mask;
    QString ext;
    if (templates) {
        mask = QStringLiteral("*.vmm");
        ext = QStringLiteral("vmm");
    } else if (!prefix.isEmpty()) {
        mask = prefix + QStringLiteral("*.vmb");
        ext = QStringLiteral("vmb");
    } else {
        // The layout type decides which extension to show, and the choices must agree with those
        // in layoutNames(), or the browser would offer files that the list lacks. Types 10 and -1
        // cover several extensions, so they set the mask directly and leave ext empty.
        switch (state.layType) {
        case 1:
            ext = QStringLiteral("vml");
            break;
        case 2:
            ext = QStringLiteral("vme");
            break;
        case 10:
            mask = QStringLiteral("*.vml;*.vmb");
            break;
        case -1:
            mask = QStringLiteral("*.*");
            break;
        default:
            ext = QStringLiteral("vmb");
        }
        if (mask.isEmpty())
            mask = QStringLiteral("*.") + ext;
    }
    const QString chosen = list->currentText();
    QString current;
    if (!chosen.isEmpty() && chosen != notUsed()) {
        // With both kinds allowed, the list name does not tell which file it stands for. The .vml
        // file is preferred when it exists, otherwise .vmb is assumed.
        if (!templates && prefix.isEmpty() && state.layType == 10)
            ext = LayoutFileExistsIn(state.layoutFolder, chosen + QStringLiteral(".vml")) ? QStringLiteral("vml")
                                                                                          : QStringLiteral("vmb");
        // For layout type -1 the extension is unknown, so no file is preselected. Otherwise the
        // prefix is put back: "Card" for customer 1234 becomes "1234-Card.vmb".
        if (!ext.isEmpty())
            current = prefix + chosen + QLatin1Char('.') + ext;
    }
    const QSize picture = templates ? QSize(240, 320) : QSize(128, 128);
    const QString file
        = browser_(state.layoutFolder, mask, current, false, true, picture.width(), picture.height());
    if (file.isEmpty())
        return;
    QString name = FileNameOnly(file, false);
    // The list holds names without the customer prefix, so "1234-Card" has to become "Card" before
    // it can be found.
    if (!prefix.isEmpty() && name.startsWith(prefix, Qt::CaseInsensitive))
        name = name.mid(prefix.size());
    const int index = list->findText(name, Qt::MatchFixedString);
    // Only names already in the list can be selected; a file picked from elsewhere leaves the
    // choice unchanged.
    if (index >= 0)
        list->setCurrentIndex(index);
}

// Names the layouts to choose from, without extension. For a client with a customer number only
// files starting with that number are taken, and the number is cut off; browse() and the stored
// value use the same short form.
QStringList PrinterButtonDialog::layoutNames() const
{
    const PrinterButtonEditorState& state = PrinterButtonEditor();
    if (parts_.client && !state.customerNumber.isEmpty()) {
        const QString prefix = state.customerNumber + QLatin1Char('-');
        QStringList names;
        // The file search ignores case, so the prefix is looked up the same way before it is cut:
        // with the prefix "ab-" the name "AB-Card" also gives "Card".
        for (const QString& name : baseNames(state.layoutFolder, { prefix + QStringLiteral("*.vmb") }))
            names << name.mid(name.indexOf(prefix, 0, Qt::CaseInsensitive) + prefix.size());
        return names;
    }
    QStringList masks;
    switch (state.layType) {
    case 1:
        masks = { QStringLiteral("*.vml") };
        break;
    case 2:
        masks = { QStringLiteral("*.vme") };
        break;
    case 10:
        masks = { QStringLiteral("*.vml"), QStringLiteral("*.vmb") };
        break;
    case -1:
        masks = { QStringLiteral("*") };
        break;
    default:
        masks = { QStringLiteral("*.vmb") };
    }
    return baseNames(state.layoutFolder, masks);
}

QStringList PrinterButtonDialog::templateNames() const
{
    return baseNames(PrinterButtonEditor().layoutFolder, { QStringLiteral("*.vmm") });
}

// Moves one button from the table into the widgets. The order of the list entries is a contract
// with store(), which reads several choices back by index instead of text.
void PrinterButtonDialog::fillFromTable()
{
    const PrinterButtonEditorState& state = PrinterButtonEditor();
    QString name = TabField(index_, table_.Name);
    // A button without a name gets a numbered suggestion, counted from 1: index 2 becomes
    // "Skrivare 3". It is given only where the name can be edited.
    if (parts_.name && name.isEmpty())
        name = Translate(QStringLiteral("Printer"), QStringLiteral("Skrivare")) + QLatin1Char(' ') + QString::number(index_ + 1);
    edName_->setText(name);
    edName_->setReadOnly(!parts_.name);
    edName_->setEnabled(parts_.name);

    QStringList printers;
    // Preview goes first and HTTP last, with the installed printers between. store() and the proxy
    // row rely on exactly these positions.
    if (state.showPreviewEntry)
        printers << previewEntry();
    printers << GetPrinterNames();
    if (parts_.http)
        printers << httpEntry();
    cbSkrivare_->addItems(printers);
    const auto selectPrinter = [this](QComboBox* box, const QString& printer) {
        // A printer value starting with "HTTP@" holds the proxy after the at sign.
        // "HTTP@proxy:8080" checks the box and gives address "proxy" and port "8080"; plain
        // "HTTP@" means HTTP without a proxy and leaves the box unchecked.
        if (parts_.http && printer.startsWith(QLatin1String("HTTP@"))) {
            box->setCurrentIndex(box->count() - 1);
            const QString proxy = printer.section(QLatin1Char('@'), 1);
            ckProxy_->setChecked(!proxy.isEmpty());
            eProxyAddress_->setText(proxy.section(QLatin1Char(':'), 0, 0));
            eProxyPort_->setText(proxy.contains(QLatin1Char(':')) ? proxy.section(QLatin1Char(':'), 1) : QString());
            return;
        }
        selectText(box, printer);
    };
    selectPrinter(cbSkrivare_, TabField(index_, table_.Printer));

    QStringList layouts;
    if (state.offerNoFixedLayout)
        layouts << notUsed();
    layouts << layoutNames();
    cbFixedLayout_->addItems(layouts);
    // An empty layout value matches no entry and falls back to the first, which is "not used" when
    // that entry is offered.
    selectText(cbFixedLayout_, TabField(index_, table_.FixedLayout));
    const QString left = TabField(index_, table_.OffsetLeft);
    const QString top = TabField(index_, table_.OffsetTop);
    eLeft_->setText(left.isEmpty() ? QStringLiteral("0") : left);
    eTop_->setText(top.isEmpty() ? QStringLiteral("0") : top);
    bool ok = false;
    const int orientation = TabField(index_, table_.Orientation).toInt(&ok);
    // Text that is not a number, or a number outside 0 to 2, selects the first orientation, so one
    // radio button is always checked and the array is never indexed out of range.
    orient_[ok && orientation >= 0 && orientation <= 2 ? orientation : 0]->setChecked(true);
    ckStatus_->setChecked(parts_.status && TabField(index_, table_.Status) == QLatin1String("1"));

    // Both template lists start with "not used", so an index above 0 means a real template.
    const QStringList templates = QStringList { notUsed() } + templateNames();
    cbMould_->addItems(templates);
    cbMouldC_->addItems(templates);
    selectText(cbMould_, TabField(index_, table_.MultiPage));

    if (parts_.copy) {
        QStringList copyPrinters { notUsed() };
        copyPrinters << printers;
        cbSkrivareC_->addItems(copyPrinters);
        cbFixedLayoutC_->addItems(layouts);
        // The copy's settings sit in one field of the table as a packed record of their own and
        // must be unpacked before single values can be read.
        const QString copy = UnpackSubRecord(TabField(index_, table_.CopyPrinter));
        const QString copyPrinter = GetRecordValue(QStringLiteral("Printer"), copy);
        if (copyPrinter.isEmpty())
            cbSkrivareC_->setCurrentIndex(0);
        else
            selectPrinter(cbSkrivareC_, copyPrinter);
        // store() leaves out a position of "0" and the first orientation, so a missing value has
        // to be read back as 0 here.
        eLeftC_->setText(GetRecordValueDef(QStringLiteral("Left"), copy, QStringLiteral("0")));
        eTopC_->setText(GetRecordValueDef(QStringLiteral("Top"), copy, QStringLiteral("0")));
        cbOrientC_->setCurrentIndex(qBound(0, GetRecordInt(QStringLiteral("Orient"), copy, 0), 2));
        selectText(cbFixedLayoutC_, GetRecordValue(QStringLiteral("Layout"), copy));
        selectText(cbMouldC_, GetRecordValue(QStringLiteral("MultiPage"), copy));
        // The encoding settings are records inside the copy record, packed one level deeper. The
        // separator given here must be the same one that store() passes when packing, or the inner
        // record cannot be taken apart again.
        magCopy_.settings = UnpackSubRecord(GetRecordValue(QStringLiteral("MagEncode"), copy), QChar(0xFE));
        mifareCopy_.settings = UnpackSubRecord(GetRecordValue(QStringLiteral("Mifare"), copy), QChar(0xFE));
        magCopy_.show();
        mifareCopy_.show();
    }
    mag_.settings = UnpackSubRecord(TabField(index_, table_.MagEncode));
    // store() writes each semicolon in the magnetic settings as "[semi]"; this turns them back
    // before the settings are shown or edited.
    mag_.settings.replace(QStringLiteral("[semi]"), QStringLiteral(";"));
    mag_.show();
    mifare_.settings = UnpackSubRecord(TabField(index_, table_.Mifare));
    mifare_.show();
    // Greys the layout list and its browse button on the main page only. The selected layout keeps
    // its value and is still written back on OK.
    if (state.layoutCopyOnly)
        cbFixedLayout_->parentWidget()->setEnabled(false);
}

// Writes the widgets back to the button's place in the table, the reverse of fillFromTable().
// Choices that mean "none" are stored as empty text, so translated captions such as "(Granska)" do
// not end up in the main printer's fields.
void PrinterButtonDialog::store()
{
    const PrinterButtonEditorState& state = PrinterButtonEditor();
    // Each setting is one text holding the values of all buttons, so a pointer to the member picks
    // the text and only the part at this button's index is replaced.
    const auto set = [this](QString PrinterButtonSettings::*list, const QString& value) {
        table_.*list = SetTabField(index_, table_.*list, value);
    };
    set(&PrinterButtonSettings::Name, edName_->text());
    const bool http = parts_.http && cbSkrivare_->currentIndex() == cbSkrivare_->count() - 1;
    if (http) {
        QString printer = QStringLiteral("HTTP@");
        // The proxy is added only when the box is checked, and the colon only when there is a
        // port: "proxy" and "8080" give "HTTP@proxy:8080", an empty port gives "HTTP@proxy".
        if (ckProxy_->isChecked()) {
            printer += eProxyAddress_->text();
            if (!eProxyPort_->text().isEmpty())
                printer += QLatin1Char(':') + eProxyPort_->text();
        }
        set(&PrinterButtonSettings::Printer, printer);
        // Layout, offsets, orientation and template do not apply to an HTTP order, so values left
        // from an earlier ordinary printer are cleared.
        for (auto list : { &PrinterButtonSettings::FixedLayout, &PrinterButtonSettings::OffsetLeft,
                 &PrinterButtonSettings::OffsetTop, &PrinterButtonSettings::Orientation, &PrinterButtonSettings::MultiPage })
            set(list, QString());
    } else {
        // Index 0 is the preview entry only when that entry was offered; otherwise it is a real
        // printer whose name must be stored. The same test is used for "not used" in the layout
        // list.
        const bool preview = state.showPreviewEntry && cbSkrivare_->currentIndex() == 0;
        set(&PrinterButtonSettings::Printer, preview ? QString() : cbSkrivare_->currentText());
        const bool noLayout = state.offerNoFixedLayout && cbFixedLayout_->currentIndex() == 0;
        set(&PrinterButtonSettings::FixedLayout, noLayout ? QString() : cbFixedLayout_->currentText());
        set(&PrinterButtonSettings::OffsetLeft, eLeft_->text());
        set(&PrinterButtonSettings::OffsetTop, eTop_->text());
        // Starts from 0 so that the result is valid even if no radio button is checked.
        int orientation = 0;
        for (int i = 0; i < 3; ++i)
            orientation = orient_[i]->isChecked() ? i : orientation;
        set(&PrinterButtonSettings::Orientation, QString::number(orientation));
        set(&PrinterButtonSettings::MultiPage, parts_.multi && cbMould_->currentIndex() > 0 ? cbMould_->currentText() : QString());
    }
    set(&PrinterButtonSettings::Status, parts_.status && ckStatus_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QString copy;
    // The copy record is built only when a copy printer is chosen; at index 0, "not used", it
    // stays empty.
    if (parts_.copy && cbSkrivareC_->currentIndex() > 0) {
        const bool copyHttp = parts_.http && cbSkrivareC_->currentIndex() == cbSkrivareC_->count() - 1;
        // An HTTP copy stores nothing but the printer value, which takes its proxy from the fields
        // on the main page, as the copy page has none of its own.
        if (copyHttp) {
            QString printer = QStringLiteral("HTTP@");
            if (ckProxy_->isChecked())
                printer += eProxyAddress_->text() + (eProxyPort_->text().isEmpty() ? QString() : QLatin1Char(':') + eProxyPort_->text());
            copy = SetRecordValue(QStringLiteral("Printer"), printer, copy);
        } else {
            copy = SetRecordValue(QStringLiteral("Printer"), cbSkrivareC_->currentText(), copy);
            // Values equal to the defaults are left out to keep the record short; reading fills
            // them in again as 0.
            if (eLeftC_->text() != QLatin1String("0"))
                copy = SetRecordValue(QStringLiteral("Left"), eLeftC_->text(), copy);
            if (eTopC_->text() != QLatin1String("0"))
                copy = SetRecordValue(QStringLiteral("Top"), eTopC_->text(), copy);
            if (cbOrientC_->currentIndex() > 0)
                copy = SetRecordValue(QStringLiteral("Orient"), QString::number(cbOrientC_->currentIndex()), copy);
            if (!(state.offerNoFixedLayout && cbFixedLayoutC_->currentIndex() == 0))
                copy = SetRecordValue(QStringLiteral("Layout"), cbFixedLayoutC_->currentText(), copy);
            if (parts_.multi && cbMouldC_->currentText() != cbMould_->currentText())
                copy = SetRecordValue(QStringLiteral("MultiPage"), cbMouldC_->currentText(), copy);
            // The inner settings are packed before they go into the copy record, and that record
            // is packed once more when it is put in the table. Reading undoes the two steps in the
            // opposite order.
            if (parts_.magEncode)
                copy = SetRecordValue(QStringLiteral("MagEncode"), PackSubRecord(magCopy_.settings, QChar(0xFE)), copy);
            if (parts_.mifare)
                copy = SetRecordValue(QStringLiteral("Mifare"), PackSubRecord(mifareCopy_.settings, QChar(0xFE)), copy);
        }
    }
    set(&PrinterButtonSettings::CopyPrinter, PackSubRecord(copy));
    // Encoding settings are written only when their part is on, so a dialog that does not show
    // them keeps what the table already holds.
    if (parts_.magEncode) {
        QString mag = PackSubRecord(mag_.settings);
        // Done after the packing, so that semicolons added by the packing are replaced too and
        // none is left in the stored text.
        mag.replace(QStringLiteral(";"), QStringLiteral("[semi]"));
        set(&PrinterButtonSettings::MagEncode, mag);
    }
    if (parts_.mifare)
        set(&PrinterButtonSettings::Mifare, PackSubRecord(mifare_.settings));
}

// Edits a button directly in the shared table. Returns its index after OK and -1 after Cancel, so
// a negative result means that nothing was written.
int ShowPrinterButtonDialog(int index, const PrinterButtonParts& parts, const PrinterButtonLayoutBrowser& browser)
{
    PrinterButtonDialog dialog(PrinterButtons(), index, parts, browser);
    return dialog.exec() == QDialog::Accepted ? index : -1;
}

// Edits a copy of the table at the index just past its last button: with three buttons (0 to 2)
// the new one gets index 3. The shared table is replaced only after OK, so a cancelled dialog
// leaves no half-made button behind.
int NewPrinterButton(const PrinterButtonParts& parts, const PrinterButtonLayoutBrowser& browser)
{
    PrinterButtonEditorState& state = PrinterButtonEditor();
    const QString caption = state.caption;
    state.caption = Translate(QStringLiteral("New print button"), QStringLiteral("Ny Skrivarknapp"));
    PrinterButtonSettings edited = PrinterButtons();
    const int index = edited.count();
    PrinterButtonDialog dialog(edited, index, parts, browser);
    // The dialog took its caption while being built, so the shared one can be restored before the
    // dialog is even shown, whatever the outcome.
    state.caption = caption;
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    PrinterButtons() = edited;
    return index;
}

// Edits a button that is kept as one record outside the shared table. The record is put in a
// temporary table at index 0, edited there and packed again after OK; on Cancel the caller's
// record is untouched.
bool EditPrinterButtonRecord(QString& record, const QString& folder, const QString& caption,
    const PrinterButtonParts& parts, const PrinterButtonLayoutBrowser& browser)
{
    PrinterButtonEditorState& state = PrinterButtonEditor();
    // The whole state is saved, since both folder and caption are replaced. It can be restored
    // only after exec(), because the browse button reads the layout folder while the dialog is
    // open.
    const PrinterButtonEditorState saved = state;
    if (!folder.isEmpty())
        state.layoutFolder = folder;
    state.caption = caption.isEmpty() ? QStringLiteral("Ändra skrivare") : caption;
    PrinterButtonSettings single;
    SetPrinterButtonRecord(single, 0, record);
    PrinterButtonDialog dialog(single, 0, parts, browser);
    const bool ok = dialog.exec() == QDialog::Accepted;
    state = saved;
    if (ok)
        record = PrinterButtonRecord(single, 0);
    return ok;
}

// Shows the shared table as a list, one row per button in table order. Additions, edits and
// deletions take effect at once, so closing the dialog does not undo them.
PrinterButtonListDialog::PrinterButtonListDialog(
    const PrinterButtonParts& parts, bool buttonsAsList, PrinterButtonLayoutBrowser browser, QWidget* parent)
    : QDialog(parent)
    , parts_(parts)
    , browser_(std::move(browser))
    , startedAsList_(buttonsAsList)
{
    setObjectName(QStringLiteral("dlgPrinterButtons"));
    setWindowTitle(QStringLiteral("Skrivarknappar"));
    auto* outer = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lvButtons"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels(PrinterButtonColumns());
    const QList<int> widths = PrinterButtonColumnWidths(parts);
    const QStringList titles = PrinterButtonColumns();
    for (int c = 0; c < widths.size(); ++c) {
        // A title wider than its column's default widens the column.
        list_->setColumnWidth(c, qMax(widths.at(c), list_->header()->fontMetrics().horizontalAdvance(titles.at(c)) + 16));
        // A default width of 0 marks a column that is not in use with these parts. It is hidden
        // explicitly, as the line above would otherwise give it the width of its title.
        list_->setColumnHidden(c, widths.at(c) == 0);
    }
    outer->addWidget(list_, 1);
    cbList_ = new QCheckBox(QStringLiteral("Visa knappar som lista"), this);
    cbList_->setObjectName(QStringLiteral("cbList"));
    cbList_->setChecked(buttonsAsList);
    outer->addWidget(cbList_);
    auto* row = new QHBoxLayout;
    auto* btAdd = new QPushButton(QStringLiteral("Lägg till"), this);
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btEdit_ = new QPushButton(QStringLiteral("Ändra"), this);
    btEdit_->setObjectName(QStringLiteral("btEdit"));
    btDelete_ = new QPushButton(QStringLiteral("Ta bort"), this);
    btDelete_->setObjectName(QStringLiteral("btDelete"));
    btClose_ = new QPushButton(QStringLiteral("Stäng"), this);
    btClose_->setObjectName(QStringLiteral("btClose"));
    row->addWidget(btAdd);
    row->addWidget(btEdit_);
    row->addWidget(btDelete_);
    row->addStretch();
    row->addWidget(btClose_);
    outer->addLayout(row);
    connect(btAdd, &QPushButton::clicked, this, &PrinterButtonListDialog::addButton);
    connect(btEdit_, &QPushButton::clicked, this, &PrinterButtonListDialog::editButton);
    connect(btDelete_, &QPushButton::clicked, this, &PrinterButtonListDialog::deleteButton);
    connect(btClose_, &QPushButton::clicked, this, &QDialog::accept);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &PrinterButtonListDialog::editButton);
    connect(list_, &QTreeWidget::currentItemChanged, this, &PrinterButtonListDialog::updateButtons);
    for (int i = 0; i < PrinterButtons().count(); ++i)
        fillRow(i);
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    TranslateForm(this);
    // With an empty list no row becomes current and no signal comes, so the buttons are set once
    // by hand.
    updateButtons();
    resize(760, 320);
}

bool PrinterButtonListDialog::buttonsAsList() const
{
    return cbList_->isChecked();
}

// Refreshes an existing row, or adds a new one when the index lies past the last. A new row lands
// at the end, so rows must be filled in rising order for row and button to keep the same index.
void PrinterButtonListDialog::fillRow(int index)
{
    QTreeWidgetItem* item = index < list_->topLevelItemCount() ? list_->topLevelItem(index) : new QTreeWidgetItem(list_);
    const QStringList cells = PrinterButtonRow(PrinterButtons(), index);
    for (int c = 0; c < cells.size(); ++c)
        item->setText(c, cells.at(c));
    const int icon = PrinterButtonIcon(PrinterButtons(), index, parts_);
    if (icon == 5) {
        // The printer is not installed on this workstation.
        item->setText(1, cells.at(1) + QStringLiteral(" (saknas)"));
        item->setForeground(1, QBrush(Qt::red));
    }
    // The icon number is kept as data on the row's first column, where it can be read without
    // working it out again.
    item->setData(0, Qt::UserRole, icon);
}

// Edit and delete need a current row; add does not and stays enabled.
void PrinterButtonListDialog::updateButtons()
{
    const bool selected = list_->currentItem() != nullptr;
    btEdit_->setEnabled(selected);
    btDelete_->setEnabled(selected);
}

// A new button gets the index after the last one, which is also the number of rows, so fillRow()
// appends a row for it.
void PrinterButtonListDialog::addButton()
{
    const int index = NewPrinterButton(parts_, browser_);
    if (index < 0)
        return;
    fillRow(index);
    list_->setCurrentItem(list_->topLevelItem(index));
    changed_ = true;
}

// Also runs on a double-click. With no current row the index is -1 and nothing opens; after Cancel
// neither the row nor the changed mark is touched.
void PrinterButtonListDialog::editButton()
{
    const int index = list_->indexOfTopLevelItem(list_->currentItem());
    if (index < 0 || ShowPrinterButtonDialog(index, parts_, browser_) < 0)
        return;
    fillRow(index);
    changed_ = true;
}

void PrinterButtonListDialog::deleteButton()
{
    const int index = list_->indexOfTopLevelItem(list_->currentItem());
    if (index < 0)
        return;
    // The last button cannot be deleted. This is checked before the question, so the user is not
    // asked to confirm something that will be refused.
    if (list_->topLevelItemCount() <= 1) {
        InfoBox(Translate(QStringLiteral("At least one printer has to remain"), QStringLiteral("Minst en skrivare måste finnas kvar")));
        return;
    }
    if (MsgBoxEx(Translate(QStringLiteral("Delete this print button?"), QStringLiteral("Är du säker på att du vill ta bort den här skrivarknappen?")),
            MB_ICONQUESTION | MB_YESNO, 0)
        != IDYES)
        return;
    // Table entry and row are removed together; if only one of them went, each later row would
    // point to the wrong button. Taking the item out of the list hands over ownership, so it is
    // deleted here.
    DeletePrinterButton(PrinterButtons(), index);
    delete list_->takeTopLevelItem(index);
    changed_ = true;
    updateButtons();
}

// Shows the list and reports whether anything changed, either the buttons or the choice to show
// them as a list. The result of exec() is ignored because the edits are already in the shared
// table however the dialog was closed.
bool ShowPrinterButtonList(const PrinterButtonParts& parts, bool& buttonsAsList, const PrinterButtonLayoutBrowser& browser)
{
    PrinterButtonListDialog dialog(parts, buttonsAsList, browser);
    dialog.exec();
    // The comparison must come before the assignment below, which overwrites the caller's old
    // value.
    const bool changed = dialog.changed() || dialog.buttonsAsList() != buttonsAsList;
    buttonsAsList = dialog.buttonsAsList();
    return changed;
}

/*
 * Edits the list of readers, one tab per reader, and asks what to do with a visit that a reader
 * has found. The reader dialog works on its own copy, list_, where each reader's name is the key
 * to its settings; tabs separate the readers and semicolons the settings within one. showTab()
 * copies a reader from list_ to the widgets and storeTab() copies it back, with shown_ naming the
 * tab on display and changed_ telling whether it needs storing. That storing must happen before
 * shown_ moves on. The list reaches the rest of the program only after confirm() has passed and
 * EditReaderSettings hands it over.
 */
#include "notify/ui/readerdialogs.h"
#include "notify/ui/dialogparts.h"

#include "notify/readerinterface.h"
#include "notify/readerports.h"

#include "data/dataset.h"
#include "data/visitstatus.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/gendialogs.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSerialPort>
#include <QTabBar>
#include <QVBoxLayout>

using DialogParts::named;
using DialogParts::okCancel;

namespace {

// Row 0 of both the reader and the field box, so a current index above 0 means a real choice.
const QString kUnused = QStringLiteral("(Används ej)");
// Label of the last tab, which is no reader: selecting it creates one.
const QString kAddTab = QStringLiteral("Lägg till");

// Gives the caption shown for a field key, or the key itself when it has none.
QString captionOf(const QString& fields, const QString& key)
{
    const QString caption = GetRecordValue(key, fields);
    return caption.isEmpty() ? key : caption;
}

} // namespace

TdlgVisitorReader::TdlgVisitorReader(const QString& fields, bool adamOffered, QWidget* parent)
    : QDialog(parent), fields_(fields), list_(ReaderList())
{
    setObjectName(QStringLiteral("dlgVisitorReader"));
    setWindowTitle(QStringLiteral("Läsare"));
    // actions_ holds the offered actions in the same order as the rows of cbResultIfFound, so a
    // row number can be used directly as an index into it. "URL" is not offered here.
    for (const QString& a : kReaderActions) {
        if (a == QLatin1String("URL") || (a == QLatin1String("Adam") && !adamOffered))
            continue;
        actions_ << a;
    }
    ui_.tcComs = named(new QTabBar, "tcComs");
    ui_.paSettings = named(new QWidget, "paSettings");
    ui_.cbComport = named(new QComboBox, "cbComport");
    // Row i holds port i + 1; the code below converts by adding or subtracting one.
    for (int i = 1; i <= 24; ++i)
        ui_.cbComport->addItem(QStringLiteral("Com%1").arg(i));
    ui_.cbReader = named(new QComboBox, "cbReader");
    ui_.cbReader->addItem(kUnused);
    ui_.cbReader->addItems(InterfaceNames(ReaderFolder()));
    ui_.cbFields = named(new QComboBox, "cbFields");
    QStringList captions;
    // An entry is "key=caption" or only a key. The box shows captions in sorted order, so its rows
    // don't match the order in fields_, and storeTab() has to find the key by its caption.
    for (const QString& entry : fields.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
        captions << (entry.contains(QLatin1Char('=')) ? entry.section(QLatin1Char('='), 1) : entry);
    captions.sort(Qt::CaseInsensitive);
    ui_.cbFields->addItem(kUnused);
    ui_.cbFields->addItems(captions);
    ui_.cbResultIfFound = named(new QComboBox, "cbResultIfFound");
    for (const QString& a : std::as_const(actions_))
        ui_.cbResultIfFound->addItem(ReaderActionCaption(a));
    auto* form = new QFormLayout(ui_.paSettings);
    form->addRow(QStringLiteral("Comport"), ui_.cbComport);
    form->addRow(QStringLiteral("Typ av läsare"), ui_.cbReader);
    form->addRow(QStringLiteral("Sök i fält"), ui_.cbFields);
    form->addRow(QStringLiteral("Om besök hittas"), ui_.cbResultIfFound);
    ui_.paSettings->setAutoFillBackground(true);
    ui_.paSettings->setBackgroundRole(QPalette::AlternateBase);

    // The tabs are added before currentChanged is connected, since adding the first one emits that
    // signal and the handler would run too early.
    for (int i = 0; i < TabFieldCount(list_); ++i)
        ui_.tcComs->addTab(RecordKeyAt(i, list_));
    ui_.tcComs->addTab(kAddTab);
    // activated comes only from the user's own choices, so the setCurrentIndex calls in showTab()
    // don't mark the reader as changed.
    for (QComboBox* box : { ui_.cbComport, ui_.cbReader, ui_.cbFields, ui_.cbResultIfFound })
        connect(box, &QComboBox::activated, this, [this] { changed_ = true; });
    // A USB scanner in serial emulation names its own port.
    connect(ui_.cbReader, &QComboBox::activated, this, [this] {
        if (ui_.cbReader->currentText().compare(QLatin1String("Heron"), Qt::CaseInsensitive) != 0)
            return;
        const int port = ComPortOfDevice(FindUsbSerialDevice(QStringLiteral("080c"), QStringLiteral("0400")));
        // A port outside the box's 24 rows, or none found, leaves the selection alone.
        if (port >= 1 && port <= 24)
            ui_.cbComport->setCurrentIndex(port - 1);
    });
    connect(ui_.tcComs, &QTabBar::currentChanged, this, [this](int tab) {
        // The bar has already moved to the new tab, but shown_ still points to the one being left,
        // so its edits are stored under the right name.
        if (shown_ >= 0 && changed_)
            storeTab();
        if (tab == ui_.tcComs->count() - 1 && ui_.tcComs->tabText(tab) == kAddTab)
            addReader();
        else
            showTab(tab);
    });
    connect(ui_.tcComs, &QTabBar::tabBarDoubleClicked, this, [this](int tab) {
        QString name = ui_.tcComs->tabText(tab);
        if (EditString(QStringLiteral("Ändra namn på läsare"), QStringLiteral("Namn"), name))
            renameReader(name);
    });
    ui_.tcComs->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_.tcComs, &QTabBar::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        QAction* rename = menu.addAction(QStringLiteral("Byt namn"));
        QAction* remove = menu.addAction(QStringLiteral("Ta bort"));
        QAction* chosen = menu.exec(ui_.tcComs->mapToGlobal(at));
        // Renaming goes through the double-click signal, so both ways use the same prompt. A
        // dismissed menu returns null and matches neither action.
        if (chosen == rename)
            emit ui_.tcComs->tabBarDoubleClicked(ui_.tcComs->currentIndex());
        else if (chosen == remove)
            deleteReader();
    });

    auto* buttons = okCancel(this);
    // OK has to pass confirm() first, so the direct connection to accept() is removed.
    disconnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (confirm())
            accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.tcComs);
    layout->addWidget(ui_.paSettings);
    layout->addStretch();
    layout->addWidget(buttons);
    resize(460, 280);
    ui_.tcComs->setCurrentIndex(0);
    // The first tab is already current, so setCurrentIndex emits nothing and the widgets must be
    // filled explicitly.
    showTab(0);
}

QString TdlgVisitorReader::nameOfTab(int tab) const { return ui_.tcComs->tabText(tab); }

// Shows the reader whose name is on the tab. Settings that are missing or no longer known fall
// back to a usable row, so no box is left without a selection.
void TdlgVisitorReader::showTab(int tab)
{
    shown_ = tab;
    ui_.paSettings->setVisible(TabFieldCount(list_) > 0 && ui_.tcComs->count() >= 2);
    const QString settings = SemicolonsToTabs(GetRecordValue(nameOfTab(tab), list_));
    const int reader = ui_.cbReader->findText(GetRecordValue(QStringLiteral("Interface"), settings), Qt::MatchFixedString);
    ui_.cbReader->setCurrentIndex(reader < 0 ? 0 : reader);
    const int port = GetRecordInt(QStringLiteral("Comport"), settings, 0);
    // A reader without a port is given a free one as a suggestion and counts as changed, so the
    // suggestion is stored even if the user touches nothing. Port 3 selects row 2; with no port
    // and 5 as the next free one, row 4 is selected.
    changed_ = port <= 0;
    ui_.cbComport->setCurrentIndex(qBound(0, (port > 0 ? port : NextFreeComport(list_)) - 1, 23));
    // Ports other readers use show in blue; sharing one is allowed.
    for (int i = 0; i < ui_.cbComport->count(); ++i)
        ui_.cbComport->setItemData(i, QVariant(), Qt::ForegroundRole);
    // The colours of the previous tab were cleared above, because the reader left out as the
    // current one differs from tab to tab.
    for (int i = 0; i < TabFieldCount(list_); ++i) {
        if (RecordKeyAt(i, list_) == nameOfTab(tab))
            continue;
        const int used = GetRecordInt(QStringLiteral("Comport"), SemicolonsToTabs(RecordValueAt(i, list_)), 0);
        if (used >= 1 && used <= 24)
            ui_.cbComport->setItemData(used - 1, QColor(Qt::blue), Qt::ForegroundRole);
    }
    const QString field = GetRecordValue(QStringLiteral("SearchField"), settings);
    // The file stores the field's key but the box lists captions, so the key is translated before
    // the search.
    const int f = field.isEmpty() ? 0 : ui_.cbFields->findText(captionOf(fields_, field), Qt::MatchFixedString);
    ui_.cbFields->setCurrentIndex(f < 0 ? 0 : f);
    const QString action = GetRecordValue(QStringLiteral("SearchFound"), settings);
    int a = -1;
    for (int i = 0; i < actions_.size(); ++i) {
        if (actions_.at(i).compare(action, Qt::CaseInsensitive) == 0)
            a = i;
    }
    // An unknown or missing action becomes "Prompt".
    ui_.cbResultIfFound->setCurrentIndex(a < 0 ? int(actions_.indexOf(QStringLiteral("Prompt"))) : a);
}

// Writes the widgets into list_ under the name of the shown tab. The record is built from empty,
// so a box set to "(Används ej)" leaves its key out altogether.
void TdlgVisitorReader::storeTab()
{
    if (shown_ < 0)
        return;
    QString r;
    r = SetRecordValue(QStringLiteral("Comport"), QString::number(ui_.cbComport->currentIndex() + 1), r);
    if (ui_.cbReader->currentIndex() > 0)
        r = SetRecordValue(QStringLiteral("Interface"), ui_.cbReader->currentText(), r);
    if (ui_.cbFields->currentIndex() > 0) {
        // Finds the key behind the chosen caption: with "FNAMN=Förnamn" in fields_, choosing
        // "Förnamn" stores "FNAMN". An entry without "=" never matches here, and the shown text,
        // which is then the key itself, is kept.
        QString key = ui_.cbFields->currentText();
        for (const QString& entry : fields_.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
            if (entry.section(QLatin1Char('='), 1).compare(ui_.cbFields->currentText(), Qt::CaseInsensitive) == 0) {
                key = entry.section(QLatin1Char('='), 0, 0);
                break;
            }
        }
        r = SetRecordValue(QStringLiteral("SearchField"), key, r);
    }
    r = SetRecordValue(QStringLiteral("SearchFound"), actions_.value(ui_.cbResultIfFound->currentIndex()), r);
    // The settings must be joined with semicolons before they go into list_, where a tab would
    // start the next reader.
    list_ = SetRecordValueKeepEmpty(nameOfTab(shown_), TabsToSemicolons(r), list_);
    changed_ = false;
}

// Turns the "Lägg till" tab into the new reader and appends a fresh one after it: with one reader,
// tab 1 becomes the new reader and "Lägg till" moves to 2.
void TdlgVisitorReader::addReader()
{
    QStringList names;
    for (int i = 0; i < ui_.tcComs->count() - 1; ++i)
        names << ui_.tcComs->tabText(i);
    const QString name = NewReaderName(names);
    const int tab = ui_.tcComs->count() - 1;
    // Signals are held back so that changes to the bar don't run the currentChanged handler again.
    const QSignalBlocker block(ui_.tcComs);
    ui_.tcComs->setTabText(tab, name);
    ui_.tcComs->addTab(kAddTab);
    // The entry must exist before showTab() looks for it. It has no settings yet, hence the
    // variant that keeps empty values; deleteReader() uses the other one to remove an entry.
    list_ = SetRecordValueKeepEmpty(name, QString(), list_);
    showTab(tab);
    // Stores the suggested port at once, so the next new reader sees it as taken.
    storeTab();
}

// The tab's text is the key into list_, so both must change together. An empty or unchanged name
// does nothing.
void TdlgVisitorReader::renameReader(const QString& name)
{
    const int tab = ui_.tcComs->currentIndex();
    const QString old = ui_.tcComs->tabText(tab);
    if (name == old || name.isEmpty())
        return;
    list_ = RenameRecordKey(old, name, list_);
    ui_.tcComs->setTabText(tab, name);
}

void TdlgVisitorReader::deleteReader()
{
    // Two tabs are one reader and "Lägg till".
    if (ui_.tcComs->count() <= 2) {
        InfoBox(QStringLiteral("Det måste finnas minst en läsare. Du kan avaktivera den genom att ange typ \"Används ej\"."));
        return;
    }
    const int tab = ui_.tcComs->currentIndex();
    list_ = SetRecordValue(ui_.tcComs->tabText(tab), QString(), list_);
    // No tab is on display now; storing the widgets would bring the deleted reader back.
    shown_ = -1;
    {
        // Removing a tab must not land on "Lägg till" and add a reader.
        const QSignalBlocker block(ui_.tcComs);
        ui_.tcComs->removeTab(tab);
        ui_.tcComs->setCurrentIndex(qMax(0, tab - 1));
    }
    // The blocked signals mean that no handler has filled the widgets for the tab now current.
    showTab(ui_.tcComs->currentIndex());
}

// Stores pending edits and then tries to open every reader's port. Answering no to a port that
// can't be opened returns false and keeps the dialog open; readers without a port are skipped.
bool TdlgVisitorReader::confirm()
{
    if (changed_)
        storeTab();
    for (int i = 0; i < TabFieldCount(list_); ++i) {
        const int port = GetRecordInt(QStringLiteral("Comport"), SemicolonsToTabs(RecordValueAt(i, list_)), 0);
        if (port <= 0)
            continue;
        QSerialPort probe(ComPortDevice(port));
        if (probe.open(QIODevice::ReadWrite)) {
            // Closed at once, since another reader in the list may use the same port and is tested
            // next.
            probe.close();
            continue;
        }
        if (MsgBox(QStringLiteral("Kunde inte öppna comport %1. Vill du spara ändå").arg(port), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    return true;
}

bool EditReaderSettings(const QString& fields, bool adamOffered, QWidget* parent)
{
    // The ports are closed so that the editor can test them; whatever the
    // answer, the readers are opened again afterwards.
    const bool wasOpen = ReadersOpen();
    CloseReaders();
    TdlgVisitorReader dialog(fields, adamOffered, parent);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok)
        SetReaderList(dialog.workingList());
    // After a cancel the old list is still in place and is reopened only if it was open before;
    // after OK the new list is opened even if no reader was running.
    if ((wasOpen || ok) && ReaderCount() > 0)
        ReopenReaders();
    return ok;
}

TdlgVisitFound::TdlgVisitFound(const Dataset& visit, QWidget* parent)
    : QDialog(parent)
{
    const QString status = visit.text(QStringLiteral("STATUS"));
    const QString in = visit.text(QStringLiteral("CHECKIN")), out = visit.text(QStringLiteral("CHECKUT"));
    const QString until = visit.text(QStringLiteral("GILTTOM"));
    const QString now = NowText();
    // Check-in is offered if the visit has not been checked in, or has been checked out and is
    // still valid. The comparison is on text, with the current time cut to the length of GILTTOM:
    // a date such as 2024-05-01 is compared with the date part alone and stays valid through that
    // day. An empty GILTTOM allows no second check-in.
    const bool canIn = in.isEmpty() || (!out.isEmpty() && !until.isEmpty() && until >= now.left(until.size()));
    const bool canOut = status == QLatin1String("2");
    setObjectName(QStringLiteral("dlgVisitFound"));
    setWindowTitle(QStringLiteral("Sök med läsare"));
    setMinimumWidth(320);
    const QString first = visit.text(QStringLiteral("FNAMN")), last = visit.text(QStringLiteral("ENAMN"));
    auto* form = new QFormLayout;
    // The space is added only when both names are present.
    form->addRow(QStringLiteral("Namn"), named(new QLabel(first + (first.isEmpty() || last.isEmpty() ? QString() : QStringLiteral(" ")) + last), "laNamn"));
    form->addRow(QStringLiteral("Giltig från"), named(new QLabel(visit.text(QStringLiteral("GILTFROM"))), "laGiltFrom"));
    form->addRow(QStringLiteral("Giltig till"), named(new QLabel(until), "laGiltTom"));
    form->addRow(QStringLiteral("Incheckad"), named(new QLabel(in), "laCheckIn"));
    form->addRow(QStringLiteral("Utcheckad"), named(new QLabel(out), "laCheckUt"));
    ui_.rbSearch = named(new QRadioButton(QStringLiteral("Sök upp")), "rbSearch");
    ui_.rbCheckUt = named(new QRadioButton(QStringLiteral("Checka ut")), "rbCheckUt");
    ui_.rbCheckIn = named(new QRadioButton(QStringLiteral("Checka in")), "rbCheckIn");
    ui_.rbCheckUt->setEnabled(canOut);
    // The first permitted choice is preselected in the order check in, check out, search;
    // searching is possible for any visit.
    ui_.rbCheckIn->setEnabled(canIn);
    (canIn ? ui_.rbCheckIn : canOut ? ui_.rbCheckUt : ui_.rbSearch)->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    for (QRadioButton* b : { ui_.rbSearch, ui_.rbCheckUt, ui_.rbCheckIn })
        layout->addWidget(b);
    layout->addWidget(okCancel(this));
}

// Returns 2 for check in, 1 for check out and 0 for search.
int TdlgVisitFound::action() const
{
    return ui_.rbCheckIn->isChecked() ? 2 : ui_.rbCheckUt->isChecked() ? 1 : 0;
}

// Cancel gives -1, which keeps it apart from 0, the search choice.
int AskVisitFoundAction(const Dataset& visit, QWidget* parent)
{
    TdlgVisitFound dialog(visit, parent);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return dialog.action();
}

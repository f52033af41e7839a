/*
 * Edits the I/O units, each a record string that ties an event to a port on a device address. The
 * unit dialog unpacks a record into its widgets, asks the device for its port states about once a
 * second while the address is complete, and packs a new record in unit() after OK. EditAdamUnit
 * works on a string, EditAdamUnitAt also stores it by index, and RunAdamManager lists the stored
 * units and rereads them after each tool. A list row and a unit share the same index, and -1
 * stands for a new unit.
 */
#include "notify/ui/iodialogs.h"
#include "notify/ui/dialogparts.h"

#include "notify/iomodules.h"

#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using DialogParts::named;
using DialogParts::okCancel;

namespace {

QIcon light(bool on)
{
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(on ? QColor(0x2e, 0xb8, 0x3c) : QColor(0x9a, 0x9a, 0x9a));
    painter.setPen(Qt::darkGray);
    // The circle starts one pixel in and is 12 wide, which leaves room for its outline inside the
    // 14 pixel square.
    painter.drawEllipse(1, 1, 12, 12);
    return QIcon(p);
}

// The order of the items matters to the callers: several boxes are stored by index, not by text.
QComboBox* box(const char* name, const QStringList& items)
{
    auto* b = named(new QComboBox, name);
    b->addItems(items);
    return b;
}

// Gives six names, DI-0 to DI-5 for "DI". They are stored in the record as they stand, so changing
// the form would keep saved units from finding their port.
QStringList ports(const char* prefix)
{
    QStringList out;
    for (int i = 0; i < 6; ++i)
        out << QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(i);
    return out;
}

} // namespace

TdlgAdamSettings::TdlgAdamSettings(const QString& unit, const QStringList& extraEvents, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgAdamSettings"));
    setWindowTitle(QStringLiteral("I/O-enhet"));
    // Output events come first and the input event last, so one number separates them. With two
    // extra events outputs_ is 5 and Alarm lands on row 5. The count must be taken before Alarm is
    // appended.
    events_ = QStringList { QStringLiteral("CheckIn"), QStringLiteral("CheckOut"), QStringLiteral("Button") } + extraEvents;
    outputs_ = int(events_.size());
    events_ << QStringLiteral("Alarm");
    ui_.lbEvent = named(new QListWidget, "lbEvent");
    for (const QString& e : std::as_const(events_)) {
        // An event without a caption is listed under its own name, so the rows still match events_
        // one to one.
        const QString caption = AdamEventCaption(e);
        ui_.lbEvent->addItem(caption.isEmpty() ? e : caption);
    }
    ui_.edIP = named(new QLineEdit, "edIP");
    ui_.edValue = named(new QLineEdit, "edValue");
    ui_.cbDI = box("cbDI", ports("DI"));
    ui_.cbSetDI = box("cbSetDI", { QStringLiteral("Av"), QStringLiteral("På") });
    ui_.cbDO = box("cbDO", ports("DO"));
    ui_.cbSetDO = box("cbSetDO", { QStringLiteral("Av"), QStringLiteral("På"), QStringLiteral("Byt värde") });
    // The index is the number of seconds: 0 for unused, 1 for one second, and so on up to 10.
    // unit() and the constructor depend on this.
    QStringList resets { QStringLiteral("(Används ej)"), QStringLiteral("1 sekund") };
    for (int i = 2; i <= 10; ++i)
        resets << QStringLiteral("%1 sekunder").arg(i);
    ui_.cbResetDO = box("cbResetDO", resets);
    ui_.ckActive = named(new QCheckBox(QStringLiteral("Aktiv")), "ckActive");
    ui_.lvDI = named(new QListWidget, "lvDI");
    ui_.lvDO = named(new QListWidget, "lvDO");
    for (QListWidget* l : { ui_.lvDI, ui_.lvDO })
        l->setMaximumWidth(110);

    // chooseEvent() picks pages by number, so the output page has to be added first as 0 and the
    // input page second as 1.
    pages_ = new QStackedWidget;
    auto* outPage = named(new QWidget, "Default");
    auto* outForm = new QFormLayout(outPage);
    outForm->addRow(QStringLiteral("Utgång"), ui_.cbDO);
    outForm->addRow(QStringLiteral("Ändra till"), ui_.cbSetDO);
    outForm->addRow(QStringLiteral("Återställ efter"), ui_.cbResetDO);
    auto* inPage = named(new QWidget, "In");
    auto* inForm = new QFormLayout(inPage);
    inForm->addRow(QStringLiteral("Ingång"), ui_.cbDI);
    inForm->addRow(QStringLiteral("Aktiv"), ui_.cbSetDI);
    pages_->addWidget(outPage);
    pages_->addWidget(inPage);

    auto* settings = new QFormLayout;
    settings->addRow(QStringLiteral("IP-adress"), ui_.edIP);
    settings->addRow(pages_);
    auto* urlLabel = new QLabel(QStringLiteral("URL"));
    settings->addRow(urlLabel, ui_.edValue);
    settings->addRow(QString(), ui_.ckActive);
    auto* status = new QGroupBox(QStringLiteral("Status"));
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->addWidget(ui_.lvDI);
    statusLayout->addWidget(ui_.lvDO);
    auto* top = new QHBoxLayout;
    top->addWidget(ui_.lbEvent);
    top->addLayout(settings, 1);
    top->addWidget(status);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(okCancel(this));
    resize(640, 300);

    // Connected before any value is set, so that selecting the first row below also picks the page
    // and shows or hides the data field.
    connect(ui_.lbEvent, &QListWidget::currentRowChanged, this, [this, urlLabel] {
        chooseEvent();
        // Only events that carry data show the data field.
        const bool data = GetRecordValue(events_.value(ui_.lbEvent->currentRow()), QStringLiteral("URL=1\t")) == QLatin1String("1");
        // The lookup gives 1 for an event named URL. Hiding is more than looks, as unit() leaves
        // out Data while the field is hidden.
        urlLabel->setVisible(data);
        ui_.edValue->setVisible(data);
    });
    // Until the address is complete the port settings and status lists are disabled and polling
    // stops. Once it is, an edit asks for the status at once instead of waiting for the timer.
    connect(ui_.edIP, &QLineEdit::textChanged, this, [this] {
        const bool complete = addressComplete();
        for (QWidget* w : { static_cast<QWidget*>(pages_), static_cast<QWidget*>(ui_.lvDI), static_cast<QWidget*>(ui_.lvDO) })
            w->setEnabled(complete);
        if (complete)
            refreshStatus();
        else
            timStatus.stop();
    });
    connect(&timStatus, &QTimer::timeout, this, &TdlgAdamSettings::refreshStatus);
    connect(ui_.lvDO, &QListWidget::itemClicked, this, &TdlgAdamSettings::toggle);
    // Single shot, because refreshStatus() starts it again when it is done. The second is thus
    // counted from the end of a query, and slow answers can't pile up.
    timStatus.setSingleShot(true);
    timStatus.setInterval(1000);

    const QString event = GetRecordValue(QStringLiteral("Event"), unit);
    // An exact match is preferred; otherwise the first one that differs in case is taken. A
    // missing or unknown event falls back to row 0.
    int row = int(events_.indexOf(event));
    for (int i = 0; i < events_.size() && row < 0; ++i) {
        if (events_.at(i).compare(event, Qt::CaseInsensitive) == 0)
            row = i;
    }
    ui_.lbEvent->setCurrentRow(row < 0 ? 0 : row);
    const QString value = GetRecordValue(QStringLiteral("Value"), unit);
    const QString port = GetRecordValue(QStringLiteral("I/O-Port"), unit);
    // Port and value go to the boxes of the page that belongs to the event. A port that is not in
    // the list leaves the box on its first item.
    if (IsAdamInputEvent(events_.value(ui_.lbEvent->currentRow()))) {
        ui_.cbDI->setCurrentText(port);
        ui_.cbSetDI->setCurrentIndex(value == QLatin1String("1") ? 1 : 0);
    } else {
        ui_.cbDO->setCurrentText(port);
        // Stored values and indexes differ here: -1, which switches the output over, is item 2,
        // while 1 is item 1 and anything else counts as off.
        ui_.cbSetDO->setCurrentIndex(value == QLatin1String("-1") ? 2 : value == QLatin1String("1") ? 1 : 0);
    }
    ui_.edValue->setText(GetRecordValue(QStringLiteral("Data"), unit));
    // Clamped to the items of the box, so a stored 15 shows as 10 seconds.
    ui_.cbResetDO->setCurrentIndex(qBound(0, GetRecordInt(QStringLiteral("Reset"), unit, 0), 10));
    ui_.ckActive->setChecked(GetRecordValue(QStringLiteral("Active"), unit) == QLatin1String("1"));
    ui_.edIP->setText(GetRecordValue(QStringLiteral("IP"), unit));
    // Setting an empty address on an empty field sends no signal, so it is sent by hand. Without
    // it a new unit would open with its port settings enabled.
    emit ui_.edIP->textChanged(ui_.edIP->text());
}

// Counts the parts between dots: "a.b.c" gives three and is incomplete, "a.b.c.d" gives four. The
// content of the parts is not looked at.
bool TdlgAdamSettings::addressComplete() const { return ui_.edIP->text().split(QLatin1Char('.')).size() == 4; }

void TdlgAdamSettings::chooseEvent()
{
    pages_->setCurrentIndex(ui_.lbEvent->currentRow() >= outputs_ ? 1 : 0);
}

// Called by the timer, by address edits and after a toggle. Stopping the timer first keeps a
// single query pending, and an incomplete address returns without starting it again.
void TdlgAdamSettings::refreshStatus()
{
    timStatus.stop();
    if (!addressComplete())
        return;
    // A new address empties the lists at once, so the lights of the former unit don't stay up
    // while the new one is asked or fails to answer.
    if (ui_.edIP->text() != shownAddress_) {
        ui_.lvDI->clear();
        ui_.lvDO->clear();
        shownAddress_ = ui_.edIP->text();
    }
    QString state = SetRecordValue(QStringLiteral("IP"), ui_.edIP->text().trimmed(), QString());
    // The record goes in with the address and comes back with the port states. If the call fails,
    // the lights last shown remain and the timer tries again.
    if (Dll_AdamGetStatus(state)) {
        // States are pairs separated by semicolons: "0=1;1=0" becomes DI0 lit and DI1 grey.
        const QStringList di = GetRecordValue(QStringLiteral("DI"), state).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QStringList dout = GetRecordValue(QStringLiteral("DO"), state).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        ui_.lvDI->clear();
        ui_.lvDO->clear();
        for (const QString& c : di)
            ui_.lvDI->addItem(new QListWidgetItem(light(c.section(QLatin1Char('='), 1) == QLatin1String("1")), QStringLiteral("DI") + c.section(QLatin1Char('='), 0, 0)));
        for (const QString& c : dout)
            ui_.lvDO->addItem(new QListWidgetItem(light(c.section(QLatin1Char('='), 1) == QLatin1String("1")), QStringLiteral("DO") + c.section(QLatin1Char('='), 0, 0)));
    }
    timStatus.start();
}

// Takes the position in the list as the port number, so the third row switches DO-2. This relies
// on the device reporting its outputs in order from 0.
void TdlgAdamSettings::toggle(QListWidgetItem* row)
{
    if (!row)
        return;
    QString r = SetRecordValue(QStringLiteral("IP"), ui_.edIP->text().trimmed(), QString());
    r = SetRecordValue(QStringLiteral("I/O-Port"), QStringLiteral("DO-%1").arg(ui_.lvDO->row(row)), r);
    r = SetRecordValue(QStringLiteral("Value"), QStringLiteral("-1"), r);
    Dll_AdamSetDO(r);
    // Shows the result without waiting for the timer. A successful refresh deletes the clicked
    // item, so row must not be used after this.
    refreshStatus();
}

// Builds the record from nothing, so what belonged to another kind of event is not carried along:
// an input unit gets no Reset.
QString TdlgAdamSettings::unit() const
{
    const QString event = events_.value(ui_.lbEvent->currentRow());
    QString r;
    r = SetRecordValue(QStringLiteral("Event"), event, r);
    r = SetRecordValue(QStringLiteral("IP"), ui_.edIP->text().trimmed(), r);
    if (ui_.lbEvent->currentRow() >= outputs_) {
        r = SetRecordValue(QStringLiteral("I/O-Port"), ui_.cbDI->currentText(), r);
        r = SetRecordValueKeepEmpty(QStringLiteral("Value"), QString::number(ui_.cbSetDI->currentIndex()), r);
    } else {
        r = SetRecordValue(QStringLiteral("I/O-Port"), ui_.cbDO->currentText(), r);
        // The opposite of the mapping in the constructor: item 2 is written as -1, the others as
        // their index. Value 0 means off and has to be in the record.
        r = SetRecordValueKeepEmpty(QStringLiteral("Value"), ui_.cbSetDO->currentIndex() == 2 ? QStringLiteral("-1") : QString::number(ui_.cbSetDO->currentIndex()), r);
        // Unused is stored by leaving the key out, which the constructor reads as 0 and the
        // manager shows as an empty cell.
        if (ui_.cbResetDO->currentIndex() > 0)
            r = SetRecordValue(QStringLiteral("Reset"), QString::number(ui_.cbResetDO->currentIndex()), r);
    }
    // isHidden() tells whether the field itself was hidden. isVisible() would not do, since it is
    // false once the dialog has closed, which is when EditAdamUnit() calls this.
    if (!ui_.edValue->isHidden())
        r = SetRecordValue(QStringLiteral("Data"), ui_.edValue->text(), r);
    return SetRecordValue(QStringLiteral("Active"), ui_.ckActive->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), r);
}

// The caller's record is replaced on OK and left alone on Cancel.
bool EditAdamUnit(QString& unit, const QStringList& extraEvents, QWidget* parent)
{
    TdlgAdamSettings dialog(unit, extraEvents, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    unit = dialog.unit();
    return true;
}

// A negative index starts from an empty record and is passed on to the save as a new unit. After
// Cancel nothing is saved.
bool EditAdamUnitAt(int index, const QStringList& extraEvents, QWidget* parent)
{
    QString unit = index < 0 ? QString() : AdamUnitAt(index);
    return EditAdamUnit(unit, extraEvents, parent) && SaveAdamUnit(index, unit);
}

bool RunAdamManager(const QStringList& extraEvents, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgAdamManager"));
    dialog.setWindowTitle(QStringLiteral("I/O-inställningar"));
    auto* lvAdam = named(new QTreeWidget, "lvAdam");
    lvAdam->setRootIsDecorated(false);
    lvAdam->setHeaderLabels({ QStringLiteral("Funktion"), QStringLiteral("Adress"), QStringLiteral("I/O-port"), QStringLiteral("Värde"),
                              QStringLiteral("Återställning") });
    bool changed = false;
    auto fill = [lvAdam] {
        // The list is rebuilt from the stored units, so the selection is remembered by position.
        // After deleting row 1 of three, the following unit is selected; after deleting the last
        // row, none is.
        const int keep = lvAdam->indexOfTopLevelItem(lvAdam->currentItem());
        lvAdam->clear();
        for (int i = 0; i < AdamUnitCount(); ++i) {
            const QString u = AdamUnitAt(i);
            const QString event = GetRecordValue(QStringLiteral("Event"), u);
            const QString value = GetRecordValue(QStringLiteral("Value"), u);
            const QString reset = GetRecordValue(QStringLiteral("Reset"), u);
            auto* row = new QTreeWidgetItem(lvAdam, { AdamEventCaption(event).isEmpty() ? event : AdamEventCaption(event),
                                                      GetRecordValue(QStringLiteral("IP"), u), GetRecordValue(QStringLiteral("I/O-Port"), u),
                                                      value == QLatin1String("0") ? QStringLiteral("Av") : value == QLatin1String("1") ? QStringLiteral("På")
                                                          : value == QLatin1String("-1") ? QStringLiteral("Byt värde") : value,
                                                      reset.isEmpty() ? QString() : reset + QStringLiteral(" sekunder") });
            // Inactive units are greyed in all five columns but can still be selected and edited.
            if (GetRecordValue(QStringLiteral("Active"), u) != QLatin1String("1"))
                for (int c = 0; c < 5; ++c)
                    row->setForeground(c, Qt::gray);
        }
        if (keep >= 0 && keep < lvAdam->topLevelItemCount())
            lvAdam->setCurrentItem(lvAdam->topLevelItem(keep));
    };
    auto selected = [lvAdam] { return lvAdam->indexOfTopLevelItem(lvAdam->currentItem()); };
    auto* tools = new QHBoxLayout;
    auto tool = [&](const char* name, const QString& text, std::function<void()> run) {
        auto* b = named(new QToolButton, name);
        b->setText(text);
        // The action is copied into the connection, as the parameter is gone once tool() returns.
        // The rest can be held by reference because the dialog ends before this function does.
        QObject::connect(b, &QToolButton::clicked, &dialog, [&, run] {
            run();
            fill();
        });
        tools->addWidget(b);
        return b;
    };
    // The edit stands before the "or": the other way round, the editor would no longer open once
    // something had changed.
    tool("btNew", QStringLiteral("Ny"), [&] { changed = EditAdamUnitAt(-1, extraEvents, &dialog) || changed; });
    QToolButton* edit = tool("btEdit", QStringLiteral("Ändra"), [&] { changed = EditAdamUnitAt(selected(), extraEvents, &dialog) || changed; });
    // The copy is edited first and stored as a new unit on OK, so Cancel leaves no duplicate
    // behind.
    QToolButton* copy = tool("btCopy", QStringLiteral("Kopiera"), [&] {
        QString u = AdamUnitAt(selected());
        if (EditAdamUnit(u, extraEvents, &dialog))
            changed = SaveAdamUnit(-1, u) || changed;
    });
    QToolButton* remove = tool("btDelete", QStringLiteral("Ta bort"), [&] {
        // Saving an empty record at an index is how a unit is removed.
        if (MsgBox(QStringLiteral("Är du säker på att du vill ta bort den här Adam-enheten?"), MB_YESNO | MB_ICONQUESTION) == IDYES)
            changed = SaveAdamUnit(selected(), QString()) || changed;
    });
    tools->addStretch();
    QObject::connect(lvAdam, &QTreeWidget::currentItemChanged, &dialog, [=](QTreeWidgetItem* item) {
        // These three tools use the selected index. Without a selection it would be -1, which for
        // an edit means a new unit, so they are disabled then.
        for (QToolButton* b : { edit, copy, remove })
            b->setEnabled(item != nullptr);
    });
    // Goes through the button, so a double click runs the same edit and refill, and does nothing
    // while the button is disabled.
    QObject::connect(lvAdam, &QTreeWidget::itemDoubleClicked, edit, &QToolButton::click);
    auto* close = named(new QPushButton(QStringLiteral("Stäng")), "btClose");
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(tools);
    layout->addWidget(lvAdam);
    layout->addWidget(close, 0, Qt::AlignRight);
    fill();
    for (QToolButton* b : { edit, copy, remove })
        b->setEnabled(false);
    // The running input timers are paused while the dialog is open and resumed after it. The two
    // calls must stay paired; a return between them would leave the timers off.
    EnableRunningDiTimers(false);
    dialog.resize(560, 320);
    dialog.exec();
    EnableRunningDiTimers(true);
    // True if at least one save succeeded, however the dialog was closed.
    return changed;
}

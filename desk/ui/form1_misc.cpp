// The small commands of the main window's menus: closing, help and manual,
// the grid's widths applied again, the access-control settings, the
// maintenance items of "Verktyg", the query text behind "&Hämta", the value
// list of the global replace, the values of the field-property dialog's
// "&Hämta data" and the earlier visits of the current person.
// The report buttons and the photo page have their own controllers.
#include "desk/ui/form1.h"
#include "desk/ui/form1_private.h"
#include "desk/ui/attachmentview.h"

#include <QAction>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include "access/ui/rcom5settingsdialogs.h"
#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/fieldlists.h"
#include "data/upkeep.h"
#include "data/visitlists.h"
#include "data/visittabs.h"
#include "desk/desksettings.h"
#include "desk/ui/photocommands.h"
#include "desk/ui/reportcommands.h"
#include "desk/ui/visitlistarea.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"
#include "records/errandlist.h"
#include "records/recipientdata.h"
#include "records/fieldnumbers.h"
#include "records/ui/earliervisitsdialog.h"
#include "records/ui/propertyeditor.h"
#include "records/ui/recipientdialog.h"
#include "records/ui/valuereplacedialog.h"

namespace {

// The right button with Shift and Ctrl held on "&Hämta".
class FetchButtonWatch : public QObject {
public:
    using Press = std::function<bool(Qt::MouseButton, Qt::KeyboardModifiers)>;
    FetchButtonWatch(QObject* parent, Press press)
        : QObject(parent)
        , press_(std::move(press))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* press = static_cast<QMouseEvent*>(event);
            if (press_(press->button(), press->modifiers()))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Press press_;
};

QAction* menuOf(QMenuBar* bar, const char* name)
{
    for (QAction* top : bar->actions()) {
        if (top->menu() && top->menu()->objectName() == QLatin1String(name))
            return top;
    }
    return nullptr;
}

} // namespace

void TForm1::connectMiscCommands()
{
    reports_ = new ReportCommands(this, tbMain, *d->toolServices);
    photos_ = new PhotoCommands(this, *d->toolServices);
    listArea_->installGridWheelAndFilterMenus();

    if (QAction* tools = menuOf(menuBar(), "Verktyg1")) {
        connect(tools->menu(), &QMenu::aboutToShow, this, &TForm1::Verktyg1Click);
        // The separator before "Systemunderhåll..." goes with it.
        const QList<QAction*> items = tools->menu()->actions();
        const int at = int(items.indexOf(command(Command::miSystemMantinance)));
        if (at > 0 && items.at(at - 1)->isSeparator())
            items.at(at - 1)->setObjectName(QStringLiteral("sepSystemMaintenance"));
    }
    if (QAction* data = menuOf(menuBar(), "Data1")) {
        auto* indexed = new QAction(QStringLiteral("Indexerade fält..."), this);
        indexed->setObjectName(QStringLiteral("DbSettings1"));
        const QList<QAction*> items = data->menu()->actions();
        const int at = int(items.indexOf(command(Command::miDataFields)));
        data->menu()->insertAction(at >= 0 && at + 1 < items.size() ? items.at(at + 1) : nullptr, indexed);
        connect(indexed, &QAction::triggered, this, &TForm1::DbSettings1Click);
    }
    connect(command(Command::Innehll1), &QAction::triggered, this, &TForm1::miHelpClick);
    connect(command(Command::miManual), &QAction::triggered, this, &TForm1::miManualClick);
    connect(command(Command::miRcoM5), &QAction::triggered, this, &TForm1::miRCOM5Click);
    if (auto* fetch = findChild<QPushButton*>(QStringLiteral("btGet")))
        fetch->installEventFilter(new FetchButtonWatch(this, [this](Qt::MouseButton button, Qt::KeyboardModifiers keys) {
            return btGetMouseDown(button, keys);
        }));

    // "Tidigare besök" in the visitor section of the info page.
    btOld = new QToolButton;
    btOld->setObjectName(QStringLiteral("btOld"));
    btOld->setText(QStringLiteral("Tidigare besök"));
    btOld->setAutoRaise(true);
    infoPanel_->addToSection(InfoSection::Visitor, btOld);
    connect(btOld, &QToolButton::clicked, this, &TForm1::btOldClick);

    // The global replace offers the values of the table it replaces in.
    InstallFieldValueLookup([](const QString& field) {
        return Form1() ? Form1()->ReplaceValueList(field) : FieldValueLookup(field);
    });
    SetFieldValueSource(&TForm1::FieldValuesCallback);
}

void TForm1::HandSettingsToRooms()
{
    const DeskSettingsValues& s = DeskSettings();
    // Imports and the visit field values find the photos there.
    SetVisitImageFolder(s.imageFolder.isEmpty() ? QString() : ResolvePath(s.imageFolder));
    // The errands' card layouts lie in the layout folder.
    ErrandLayoutFolderSetting = s.layoutFolder;
    DefaultRegistrationLayout = s.standardLayout;
    ForgetErrandCache();
    // The recipients' photos lie in their own folder ("MottagarBild katalog").
    RecipientPhotoFolderSetting = s.recipientImageFolder;
    // "MottagarID kan redigeras" of the recipient dialog.
    ::RecipientIdEditable = s.recipientIdEditable;
}

void TForm1::syncReportButtons()
{
    if (reports_)
        reports_->SyncReportButtons();
}

void TForm1::Avsluta1Click()
{
    close();
}

void TForm1::setUrlOpener(std::function<bool(const QUrl&)> opener)
{
    d->openUrl = opener;
    infoPanel_->attachmentView()->setUrlOpener(std::move(opener));
}

void TForm1::miHelpClick()
{
    // The local copy of the help file, opened with the desktop's viewer.
    const QString help = d->helpFile;
    if (help.isEmpty() || !QFileInfo(help).isFile()) {
        Prompt::ask(QStringLiteral("Hjälpfilen finns inte."), QString(), MB_OK | MB_ICONINFORMATION, 0);
        return;
    }
    const auto open = d->openUrl ? d->openUrl : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    open(QUrl::fromLocalFile(help));
}

void TForm1::miManualClick()
{
    const QAction* item = command(Command::miManual);
    const QString manual = item ? item->statusTip() : QString();
    if (manual.isEmpty())
        return;
    const auto open = d->openUrl ? d->openUrl : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!QFileInfo(manual).isFile() || !open(QUrl::fromLocalFile(manual)))
        Prompt::ask(QStringLiteral("Kan inte öppna ") + manual, QString(), MB_OK | MB_ICONINFORMATION, 0);
}

void TForm1::FindManual()
{
    // The program's name with ".pdf", beside the program, as the start-up looks for it.
    const QString manual = ResolvePath(AppFolder() + ExeBaseName() + QStringLiteral(".pdf"));
    const bool found = QFileInfo(manual).isFile();
    d->manualPath = found ? manual : QString();
    if (QAction* item = command(Command::miManual))
        item->setStatusTip(d->manualPath);
    setCommandVisible(Command::miManual, found);
}

void TForm1::DbSettings1Click()
{
    listArea_->ApplyGridWidths(listArea_->GridWidthsText());
    listArea_->MarkSortColumn();
}

void TForm1::miRCOM5Click()
{
    QStringList errands;
    for (const QString& line : ErrandList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        errands << TabField(0, line);
    EditRcoM5Settings(errands, this);
}

void TForm1::Verktyg1Click()
{
    if (d->housekeeping)
        d->housekeeping->showLogItems(HasLogTable, HasWorkTable);
    const bool either = HasLogTable || HasWorkTable;
    setCommandVisible(Command::miSystemMantinance, either);
    if (auto* separator = findChild<QAction*>(QStringLiteral("sepSystemMaintenance")))
        separator->setVisible(either);
}

bool TForm1::btGetMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (button != Qt::RightButton || !modifiers.testFlag(Qt::ShiftModifier)
        || !modifiers.testFlag(Qt::ControlModifier))
        return false;
    const Dataset* visits = listArea_->visits();
    Prompt::ask(visits ? visits->statementText() : QString(), QString(),
        MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL, 0);
    return true;
}

QString TForm1::ReplaceValueList(const QString& field) const
{
    const bool recipients = TextEquals(DeskSettings().replaceTables.trimmed(), QStringLiteral("mottag"));
    return SelectDistinctFieldValues(
        field, SqlStatement(), recipients ? QStringLiteral("Mottag") : VisitListTable(CurrentTabKey()), true);
}

QString TForm1::FieldValuesCallback(const QString& field, const QString& text)
{
    Q_UNUSED(text)
    const QString name = IsDigits(field) ? EntryFieldName(field.toInt()) : field;
    return name.isEmpty() ? QString() : SelectDistinctFieldValues(name, SqlStatement(), QStringLiteral("Besokare"), true);
}

void TForm1::btOldClick()
{
    const Dataset* visits = listArea_->visits();
    if (!visits || !visits->isActive() || visits->isEmpty())
        return;
    const auto text = [visits](const char* field) { return visits->text(QString::fromLatin1(field)); };
    d->earlierVisits = ShowEarlierVisits(
        text("Id_Person"), text("Fnamn") + u' ' + text("Enamn") + u' ' + text("Foretag"), d->earlierVisits);
}

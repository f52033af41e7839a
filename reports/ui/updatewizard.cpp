/*
 * Runs an online update as a wizard dialog whose pages sit in one stacked widget. The page on show
 * is the wizard's state: Next searches from the start page, downloads from the list of found files
 * and installs from the last page. The list rows carry the update entries from the search to the
 * download, and the download result is kept in the dialog until it is installed or discarded. The
 * proxy fields are filled from a settings file at construction, copied into the context before a
 * search, and saved when the dialog ends. Network work is called directly from the button
 * handlers, so events are processed by hand to keep the pages painted.
 */
#include "updatewizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Lets a whole entry be stored in a QVariant on its list row. It has to stand outside any
// namespace and before the first fromValue or value call for the type.
Q_DECLARE_METATYPE(UpdateEntry)

#include "foundation/language.h"
#include "foundation/prompt.h"
#include "foundation/ui/translateform.h"

namespace {

// Page numbers are positions in the stack, so they must match the order of the addWidget calls in
// the constructor. The gap between 3 and 6 is filled there by two empty widgets.
constexpr int kStart = 0;
constexpr int kConnect = 1;
constexpr int kError = 2;
constexpr int kFound = 3;
constexpr int kDownload = 6;
constexpr int kInstall = 7;

// Builds a page with a bold heading and, unless the text is empty, a wrapped paragraph. The layout
// is left open at the bottom so the caller can append its own widgets; the caller also adds the
// page to the stack.
QWidget* textPage(QStackedWidget* nb, const QString& name, const QString& title, const QString& text)
{
    auto* page = new QWidget(nb);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    auto* head = new QLabel(title, page);
    QFont bold = head->font();
    bold.setBold(true);
    // Scales from the label's own font, so a 10 point font gives a 13 point heading.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    head->setFont(bold);
    layout->addWidget(head);
    if (!text.isEmpty()) {
        auto* label = new QLabel(text, page);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    return page;
}

// Pushes the content to the top of the page, so it must come after the last widget is added. The
// cast relies on the page coming from textPage, which gives it a QVBoxLayout. Pages with a list or
// a log leave this out, as those widgets take the spare height.
void finishPage(QWidget* page)
{
    static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

} // namespace

TdlgGetUpdate::TdlgGetUpdate(const UpdateContext& context, const QString& applicationTitle, const QString& proxyFile,
                             QWidget* parent)
    : QDialog(parent)
    , context_(context)
    , proxyFile_(proxyFile)
{
    setObjectName(QStringLiteral("dlgGetUpdate"));
    setWindowTitle(QStringLiteral("Uppdatera ") + applicationTitle);
    ui_.nb = new QStackedWidget(this);
    ui_.nb->setObjectName(QStringLiteral("nb"));

    // 0 Start, with the proxy box.
    QWidget* start = textPage(ui_.nb, QStringLiteral("Start"), QStringLiteral("Uppdatera online"),
        QStringLiteral("Klicka på \"nästa\" för att söka efter uppdateringar till detta program."));
    auto* proxyBox = new QGroupBox(start);
    auto* form = new QFormLayout(proxyBox);
    ui_.ckUseProxy = new QCheckBox(QStringLiteral("Använd proxy"), proxyBox);
    ui_.ckUseProxy->setObjectName(QStringLiteral("ckUseProxy"));
    form->addRow(ui_.ckUseProxy);
    // The edit pointer is taken by reference, so the call fills the ui_ member passed in. The
    // label is collected too, because enableProxyFields greys captions together with their fields.
    const auto addField = [&](const QString& name, const QString& caption, QLineEdit*& edit) {
        edit = new QLineEdit(proxyBox);
        edit->setObjectName(name);
        auto* label = new QLabel(caption, proxyBox);
        label->setBuddy(edit);
        proxyLabels_ << label;
        form->addRow(label, edit);
    };
    addField(QStringLiteral("edProxyAddress"), QStringLiteral("Adress"), ui_.edAddress);
    addField(QStringLiteral("edProxyPort"), QStringLiteral("Port"), ui_.edPort);
    addField(QStringLiteral("edProxyUser"), QStringLiteral("Användar-ID"), ui_.edUser);
    addField(QStringLiteral("edProxyPassword"), QStringLiteral("Lösenord"), ui_.edPassword);
    ui_.edPassword->setEchoMode(QLineEdit::Password);
    start->layout()->addWidget(proxyBox);
    finishPage(start);
    ui_.nb->addWidget(start);

    QWidget* connectPage = textPage(ui_.nb, QStringLiteral("Anslut"), QStringLiteral("Ansluter till server"),
        QStringLiteral("Var god vänta..."));
    finishPage(connectPage);
    ui_.nb->addWidget(connectPage);

    QWidget* error = textPage(
        ui_.nb, QStringLiteral("Err"), QStringLiteral("Kunde inte hitta någon uppdatering"), QString());
    finishPage(error);
    ui_.nb->addWidget(error);

    QWidget* found = textPage(ui_.nb, QStringLiteral("Uppdatering finns"),
        QStringLiteral("Uppdatering hittad"), QStringLiteral("Klicka på \"Nästa\" för att förtsätta."));
    ui_.lvFileList = new QTreeWidget(found);
    ui_.lvFileList->setObjectName(QStringLiteral("lvFileList"));
    ui_.lvFileList->setHeaderLabels({ QStringLiteral("Filnamn"), QStringLiteral("Storlek"),
        QStringLiteral("Typ"), QStringLiteral("Datum") });
    ui_.lvFileList->setRootIsDecorated(false);
    ui_.lvFileList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    found->layout()->addWidget(ui_.lvFileList);
    ui_.nb->addWidget(found);
    // Fires for ticks made by the user and for those set through setEntryChecked, so Next follows
    // both.
    connect(ui_.lvFileList, &QTreeWidget::itemChanged, this, [this] { updateNextFromChecks(); });

    // Pages 4 and 5 are not used; the numbers of the later pages stay.
    ui_.nb->addWidget(new QWidget(ui_.nb));
    ui_.nb->addWidget(new QWidget(ui_.nb));

    QWidget* downloadPage
        = textPage(ui_.nb, QStringLiteral("Download"), QStringLiteral("Laddar hem uppdatering"), QString());
    ui_.laPG = new QLabel(downloadPage);
    ui_.laPG->setObjectName(QStringLiteral("laPG"));
    ui_.pg = new QProgressBar(downloadPage);
    ui_.pg->setObjectName(QStringLiteral("pg"));
    ui_.pg->setRange(0, 100);
    ui_.memo2 = new QPlainTextEdit(downloadPage);
    ui_.memo2->setObjectName(QStringLiteral("Memo2"));
    ui_.memo2->setReadOnly(true);
    downloadPage->layout()->addWidget(ui_.laPG);
    downloadPage->layout()->addWidget(ui_.pg);
    downloadPage->layout()->addWidget(ui_.memo2);
    ui_.nb->addWidget(downloadPage);

    QWidget* installPage
        = textPage(ui_.nb, QStringLiteral("Installera"), QStringLiteral("Nedladdning slutförd"),
            QStringLiteral("Klicka på \"Slutför\" för att genomföra uppdateringen"));
    ui_.laRestart = new QLabel(QStringLiteral("Programmet kommer att startas om"), installPage);
    ui_.laRestart->setObjectName(QStringLiteral("laRestart"));
    installPage->layout()->addWidget(ui_.laRestart);
    finishPage(installPage);
    ui_.nb->addWidget(installPage);

    ui_.btPrior = new QPushButton(QStringLiteral("Föregående"), this);
    ui_.btPrior->setObjectName(QStringLiteral("btPrior"));
    ui_.btNext = new QPushButton(QStringLiteral("Nästa"), this);
    ui_.btNext->setObjectName(QStringLiteral("btNext"));
    ui_.btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ui_.btCancel->setObjectName(QStringLiteral("btCancel"));
    ui_.btNext->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui_.btPrior);
    buttons->addWidget(ui_.btNext);
    buttons->addWidget(ui_.btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.nb, 1);
    layout->addLayout(buttons);
    connect(ui_.btNext, &QPushButton::clicked, this, &TdlgGetUpdate::next);
    connect(ui_.btPrior, &QPushButton::clicked, this, &TdlgGetUpdate::prior);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Uses clicked and not toggled: setting the box from the saved settings below must not bring
    // up the question about the system proxy.
    connect(ui_.ckUseProxy, &QCheckBox::clicked, this, &TdlgGetUpdate::useProxyClicked);
    resize(560, 400);
    TranslateForm(this);

    const UpdateProxy proxy = LoadProxySettings(proxyFile_);
    ui_.ckUseProxy->setChecked(proxy.use);
    ui_.edAddress->setText(proxy.address);
    ui_.edPort->setText(proxy.port);
    ui_.edUser->setText(proxy.user);
    ui_.edPassword->setText(proxy.password);
    // Setting the box in code emits no clicked signal, so the fields are brought in line with it
    // here.
    enableProxyFields();
    showPage(kStart);
    ui_.btPrior->setEnabled(false);
}

TdlgGetUpdate::~TdlgGetUpdate() = default;

int TdlgGetUpdate::page() const
{
    return ui_.nb->currentIndex();
}

// The copy stored on a row keeps the tick it had when the search ended, so the flag is overwritten
// with the row's present check state. An entry found ticked and then unticked by the user comes
// back with checked false.
QList<UpdateEntry> TdlgGetUpdate::entries() const
{
    QList<UpdateEntry> out;
    for (int i = 0; i < ui_.lvFileList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui_.lvFileList->topLevelItem(i);
        UpdateEntry e = item->data(0, Qt::UserRole).value<UpdateEntry>();
        e.checked = item->checkState(0) == Qt::Checked;
        out << e;
    }
    return out;
}

// A row outside the list gives a null item and is ignored.
void TdlgGetUpdate::setEntryChecked(int row, bool checked)
{
    if (QTreeWidgetItem* item = ui_.lvFileList->topLevelItem(row))
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// Changes the page and the caption of Next only. Which buttons are enabled is left to the caller,
// since it depends on how the step went.
void TdlgGetUpdate::showPage(int page)
{
    ui_.nb->setCurrentIndex(page);
    ui_.btNext->setText(page == kInstall ? Translate(QStringLiteral("Finnish"), QStringLiteral("Slutför"))
                                         : QStringLiteral("Nästa"));
}

// The visible page decides the action; on pages without a case a click does nothing.
void TdlgGetUpdate::next()
{
    switch (page()) {
    case kStart:
        search();
        break;
    case kFound:
        download();
        break;
    case kInstall:
        install();
        break;
    default:
        break;
    }
}

// Goes straight to the start page from wherever it is pressed, so the proxy can be changed and a
// new search made. Next is enabled again because a search or download may have left it off.
void TdlgGetUpdate::prior()
{
    showPage(kStart);
    ui_.btNext->setEnabled(true);
    ui_.btPrior->setEnabled(false);
}

// Address and port are trimmed, so " 8080 " becomes "8080". User and password are taken exactly as
// typed, as spaces can belong to them.
void TdlgGetUpdate::readProxyFields()
{
    context_.proxy.use = ui_.ckUseProxy->isChecked();
    context_.proxy.address = ui_.edAddress->text().trimmed();
    context_.proxy.port = ui_.edPort->text().trimmed();
    context_.proxy.user = ui_.edUser->text();
    context_.proxy.password = ui_.edPassword->text();
}

void TdlgGetUpdate::enableProxyFields()
{
    const bool on = ui_.ckUseProxy->isChecked();
    for (QWidget* w : { static_cast<QWidget*>(ui_.edAddress), static_cast<QWidget*>(ui_.edPort),
             static_cast<QWidget*>(ui_.edUser), static_cast<QWidget*>(ui_.edPassword) })
        w->setEnabled(on);
    for (QLabel* label : proxyLabels_)
        label->setEnabled(on);
}

// Switching the box off only greys the fields. Switching it on may offer the system's proxy: an
// empty question means there is nothing to ask, and the fields change only on Yes.
void TdlgGetUpdate::useProxyClicked()
{
    enableProxyFields();
    if (!ui_.ckUseProxy->isChecked())
        return;
    QString host;
    QString port;
    const QString question
        = SystemProxyQuestion(ReadSystemProxy(), ui_.edAddress->text(), ui_.edPort->text(), &host, &port);
    if (question.isEmpty())
        return;
    if (Prompt::ask(question, QString(), MB_YESNO | MB_ICONQUESTION, 0) == IDYES) {
        ui_.edAddress->setText(host);
        ui_.edPort->setText(port);
    }
}

// The page test matters because ticks can also change while another page is up, where Next follows
// other rules.
void TdlgGetUpdate::updateNextFromChecks()
{
    if (page() == kFound)
        ui_.btNext->setEnabled(AnyEntryChecked(entries()));
}

// The buttons are disabled before events are processed, so a waiting click on Next cannot start a
// second search. Processing events then lets the connect page appear before the search holds up
// the thread.
void TdlgGetUpdate::search()
{
    ui_.btNext->setEnabled(false);
    ui_.btPrior->setEnabled(false);
    showPage(kConnect);
    ui_.lvFileList->clear();
    readProxyFields();
    QApplication::processEvents();
    const UpdateSearchResult result = SearchForUpdates(context_);
    // Each check state set below would otherwise raise itemChanged; Next is instead set once, from
    // the result.
    const QSignalBlocker block(ui_.lvFileList);
    for (const UpdateEntry& e : result.entries) {
        auto* item = new QTreeWidgetItem(ui_.lvFileList, { e.caption, e.size, e.type, e.date });
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, e.checked ? Qt::Checked : Qt::Unchecked);
        item->setData(0, Qt::UserRole, QVariant::fromValue(e));
    }
    ui_.btPrior->setEnabled(true);
    // With two entries found and neither ticked, Next stays off until the user ticks one.
    ui_.btNext->setEnabled(AnyEntryChecked(result.entries));
    showPage(result.page == UpdateSearchPage::Found ? kFound : kError);
}

void TdlgGetUpdate::download()
{
    showPage(kDownload);
    ui_.btNext->setEnabled(false);
    ui_.btPrior->setEnabled(false);
    ui_.memo2->clear();
    // Starts a new caption with the bar at zero; the percentages that follow are appended to this
    // caption.
    const auto progressText = [this](const QString& caption) {
        ui_.laPG->setText(caption);
        ui_.pg->setValue(0);
        QApplication::processEvents();
    };
    // Cuts the previous percentage off before adding the new one, so "Fil - 40 % ..." turns into
    // "Fil - 41 % ..." and does not grow with each call.
    const auto progress = [this](int percent) {
        QString text = ui_.laPG->text();
        const qsizetype dash = text.indexOf(QStringLiteral(" - "));
        if (dash >= 0)
            text = text.left(dash);
        ui_.laPG->setText(text + QStringLiteral(" - ") + QString::number(percent) + QStringLiteral(" % ")
            + Translate(QStringLiteral("downloaded"), QStringLiteral("nedladdat")));
        ui_.pg->setValue(percent);
        QApplication::processEvents();
    };
    // A second download is possible after going back from a failed one. The earlier result has to
    // be discarded before the assignment overwrites the record of it.
    DiscardUpdateDownloads(downloads_);
    // All rows are passed, ticked or not, with their present check states in the entries. Both
    // callbacks refer to this dialog and are used during the call.
    downloads_ = DownloadUpdates(context_, entries(), progressText, progress);
    for (const QString& line : downloads_.log)
        ui_.memo2->appendPlainText(line);
    ui_.laRestart->setVisible(downloads_.programDownloaded);
    restartNeeded_ = downloads_.programDownloaded;
    // On success only finishing or cancelling remains. On failure the download page stays up with
    // its log readable, and Back leads to a new attempt.
    if (downloads_.downloaded) {
        showPage(kInstall);
        ui_.btNext->setEnabled(true);
        ui_.btPrior->setEnabled(false);
    } else {
        ui_.btNext->setEnabled(false);
        ui_.btPrior->setEnabled(true);
    }
}

// Both outcomes close the dialog through done(), which also clears up the downloads. Accepted
// therefore means that the installation reported a replacement.
void TdlgGetUpdate::install()
{
    ui_.btNext->setEnabled(false);
    const bool replaced = InstallUpdates(context_, downloads_);
    if (replaced)
        accept();
    else
        reject();
}

// Accepting, cancelling and closing the window all pass here. The fields are read again because
// they may have been edited without a search after it.
void TdlgGetUpdate::done(int result)
{
    // The proxy fields are kept whatever the outcome; downloads not
    // installed go.
    readProxyFields();
    SaveProxySettings(proxyFile_, context_.proxy);
    DiscardUpdateDownloads(downloads_);
    QDialog::done(result);
}

// Blocks until the wizard closes. Returns true only when install() accepted it; cancelling at any
// page gives false.
bool ShowUpdateWizard(const UpdateContext& context, const QString& applicationTitle, const QString& proxyFile,
                      QWidget* parent)
{
    TdlgGetUpdate wizard(context, applicationTitle, proxyFile, parent);
    return wizard.exec() == QDialog::Accepted;
}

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

Q_DECLARE_METATYPE(UpdateEntry)

#include "foundation/language.h"
#include "foundation/prompt.h"
#include "foundation/ui/translateform.h"

namespace {

constexpr int kStart = 0;
constexpr int kConnect = 1;
constexpr int kError = 2;
constexpr int kFound = 3;
constexpr int kDownload = 6;
constexpr int kInstall = 7;

QWidget* textPage(QStackedWidget* nb, const QString& name, const QString& title, const QString& text)
{
    auto* page = new QWidget(nb);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    auto* head = new QLabel(title, page);
    QFont bold = head->font();
    bold.setBold(true);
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
    nb_ = new QStackedWidget(this);
    nb_->setObjectName(QStringLiteral("nb"));

    // 0 Start, with the proxy box.
    QWidget* start = textPage(nb_, QStringLiteral("Start"), QStringLiteral("Uppdatera online"),
                              QStringLiteral("Klicka på \"nästa\" för att söka efter uppdateringar till detta program."));
    auto* proxyBox = new QGroupBox(start);
    auto* form = new QFormLayout(proxyBox);
    ckUseProxy_ = new QCheckBox(QStringLiteral("Använd proxy"), proxyBox);
    ckUseProxy_->setObjectName(QStringLiteral("ckUseProxy"));
    form->addRow(ckUseProxy_);
    const auto addField = [&](const QString& name, const QString& caption, QLineEdit*& edit) {
        edit = new QLineEdit(proxyBox);
        edit->setObjectName(name);
        auto* label = new QLabel(caption, proxyBox);
        label->setBuddy(edit);
        proxyLabels_ << label;
        form->addRow(label, edit);
    };
    addField(QStringLiteral("edProxyAddress"), QStringLiteral("Adress"), edAddress_);
    addField(QStringLiteral("edProxyPort"), QStringLiteral("Port"), edPort_);
    addField(QStringLiteral("edProxyUser"), QStringLiteral("Användar-ID"), edUser_);
    addField(QStringLiteral("edProxyPassword"), QStringLiteral("Lösenord"), edPassword_);
    edPassword_->setEchoMode(QLineEdit::Password);
    start->layout()->addWidget(proxyBox);
    finishPage(start);
    nb_->addWidget(start);

    QWidget* connectPage = textPage(nb_, QStringLiteral("Anslut"), QStringLiteral("Ansluter till server"),
                                    QStringLiteral("Var god vänta..."));
    finishPage(connectPage);
    nb_->addWidget(connectPage);

    QWidget* error = textPage(nb_, QStringLiteral("Err"), QStringLiteral("Kunde inte hitta någon uppdatering"), QString());
    finishPage(error);
    nb_->addWidget(error);

    QWidget* found = textPage(nb_, QStringLiteral("Uppdatering finns"), QStringLiteral("Uppdatering hittad"),
                              QStringLiteral("Klicka på \"Nästa\" för att förtsätta."));
    lvFileList_ = new QTreeWidget(found);
    lvFileList_->setObjectName(QStringLiteral("lvFileList"));
    lvFileList_->setHeaderLabels({ QStringLiteral("Filnamn"), QStringLiteral("Storlek"), QStringLiteral("Typ"),
                                   QStringLiteral("Datum") });
    lvFileList_->setRootIsDecorated(false);
    lvFileList_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    found->layout()->addWidget(lvFileList_);
    nb_->addWidget(found);
    connect(lvFileList_, &QTreeWidget::itemChanged, this, [this] { updateNextFromChecks(); });

    // Pages 4 and 5 are not used; the numbers of the later pages stay.
    nb_->addWidget(new QWidget(nb_));
    nb_->addWidget(new QWidget(nb_));

    QWidget* downloadPage = textPage(nb_, QStringLiteral("Download"), QStringLiteral("Laddar hem uppdatering"), QString());
    laPG_ = new QLabel(downloadPage);
    laPG_->setObjectName(QStringLiteral("laPG"));
    pg_ = new QProgressBar(downloadPage);
    pg_->setObjectName(QStringLiteral("pg"));
    pg_->setRange(0, 100);
    memo2_ = new QPlainTextEdit(downloadPage);
    memo2_->setObjectName(QStringLiteral("Memo2"));
    memo2_->setReadOnly(true);
    downloadPage->layout()->addWidget(laPG_);
    downloadPage->layout()->addWidget(pg_);
    downloadPage->layout()->addWidget(memo2_);
    nb_->addWidget(downloadPage);

    QWidget* installPage = textPage(nb_, QStringLiteral("Installera"), QStringLiteral("Nedladdning slutförd"),
                                    QStringLiteral("Klicka på \"Slutför\" för att genomföra uppdateringen"));
    laRestart_ = new QLabel(QStringLiteral("Programmet kommer att startas om"), installPage);
    laRestart_->setObjectName(QStringLiteral("laRestart"));
    installPage->layout()->addWidget(laRestart_);
    finishPage(installPage);
    nb_->addWidget(installPage);

    btPrior_ = new QPushButton(QStringLiteral("Föregående"), this);
    btPrior_->setObjectName(QStringLiteral("btPrior"));
    btNext_ = new QPushButton(QStringLiteral("Nästa"), this);
    btNext_->setObjectName(QStringLiteral("btNext"));
    btCancel_ = new QPushButton(QStringLiteral("Avbryt"), this);
    btCancel_->setObjectName(QStringLiteral("btCancel"));
    btNext_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btPrior_);
    buttons->addWidget(btNext_);
    buttons->addWidget(btCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nb_, 1);
    layout->addLayout(buttons);
    connect(btNext_, &QPushButton::clicked, this, &TdlgGetUpdate::next);
    connect(btPrior_, &QPushButton::clicked, this, &TdlgGetUpdate::prior);
    connect(btCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(ckUseProxy_, &QCheckBox::clicked, this, &TdlgGetUpdate::useProxyClicked);
    resize(560, 400);
    TranslateForm(this);

    const UpdateProxy proxy = LoadProxySettings(proxyFile_);
    ckUseProxy_->setChecked(proxy.use);
    edAddress_->setText(proxy.address);
    edPort_->setText(proxy.port);
    edUser_->setText(proxy.user);
    edPassword_->setText(proxy.password);
    enableProxyFields();
    showPage(kStart);
    btPrior_->setEnabled(false);
}

TdlgGetUpdate::~TdlgGetUpdate() = default;

int TdlgGetUpdate::page() const
{
    return nb_->currentIndex();
}

QList<UpdateEntry> TdlgGetUpdate::entries() const
{
    QList<UpdateEntry> out;
    for (int i = 0; i < lvFileList_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvFileList_->topLevelItem(i);
        UpdateEntry e = item->data(0, Qt::UserRole).value<UpdateEntry>();
        e.checked = item->checkState(0) == Qt::Checked;
        out << e;
    }
    return out;
}

void TdlgGetUpdate::setEntryChecked(int row, bool checked)
{
    if (QTreeWidgetItem* item = lvFileList_->topLevelItem(row))
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TdlgGetUpdate::showPage(int page)
{
    nb_->setCurrentIndex(page);
    btNext_->setText(page == kInstall ? Translate(QStringLiteral("Finnish"), QStringLiteral("Slutför"))
                                      : QStringLiteral("Nästa"));
}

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

void TdlgGetUpdate::prior()
{
    showPage(kStart);
    btNext_->setEnabled(true);
    btPrior_->setEnabled(false);
}

void TdlgGetUpdate::readProxyFields()
{
    context_.proxy.use = ckUseProxy_->isChecked();
    context_.proxy.address = edAddress_->text().trimmed();
    context_.proxy.port = edPort_->text().trimmed();
    context_.proxy.user = edUser_->text();
    context_.proxy.password = edPassword_->text();
}

void TdlgGetUpdate::enableProxyFields()
{
    const bool on = ckUseProxy_->isChecked();
    for (QWidget* w : { static_cast<QWidget*>(edAddress_), static_cast<QWidget*>(edPort_),
                        static_cast<QWidget*>(edUser_), static_cast<QWidget*>(edPassword_) })
        w->setEnabled(on);
    for (QLabel* label : proxyLabels_)
        label->setEnabled(on);
}

void TdlgGetUpdate::useProxyClicked()
{
    enableProxyFields();
    if (!ckUseProxy_->isChecked())
        return;
    QString host;
    QString port;
    const QString question = SystemProxyQuestion(ReadSystemProxy(), edAddress_->text(), edPort_->text(), &host, &port);
    if (question.isEmpty())
        return;
    if (Prompt::ask(question, QString(), MB_YESNO | MB_ICONQUESTION, 0) == IDYES) {
        edAddress_->setText(host);
        edPort_->setText(port);
    }
}

void TdlgGetUpdate::updateNextFromChecks()
{
    if (page() == kFound)
        btNext_->setEnabled(AnyEntryChecked(entries()));
}

void TdlgGetUpdate::search()
{
    btNext_->setEnabled(false);
    btPrior_->setEnabled(false);
    showPage(kConnect);
    lvFileList_->clear();
    readProxyFields();
    QApplication::processEvents();
    const UpdateSearchResult result = SearchForUpdates(context_);
    const QSignalBlocker block(lvFileList_);
    for (const UpdateEntry& e : result.entries) {
        auto* item = new QTreeWidgetItem(lvFileList_, { e.caption, e.size, e.type, e.date });
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, e.checked ? Qt::Checked : Qt::Unchecked);
        item->setData(0, Qt::UserRole, QVariant::fromValue(e));
    }
    btPrior_->setEnabled(true);
    btNext_->setEnabled(AnyEntryChecked(result.entries));
    showPage(result.page == UpdateSearchPage::Found ? kFound : kError);
}

void TdlgGetUpdate::download()
{
    showPage(kDownload);
    btNext_->setEnabled(false);
    btPrior_->setEnabled(false);
    memo2_->clear();
    const auto progressText = [this](const QString& caption) {
        laPG_->setText(caption);
        pg_->setValue(0);
        QApplication::processEvents();
    };
    const auto progress = [this](int percent) {
        QString text = laPG_->text();
        const qsizetype dash = text.indexOf(QStringLiteral(" - "));
        if (dash >= 0)
            text = text.left(dash);
        laPG_->setText(text + QStringLiteral(" - ") + QString::number(percent) + QStringLiteral(" % ")
                       + Translate(QStringLiteral("downloaded"), QStringLiteral("nedladdat")));
        pg_->setValue(percent);
        QApplication::processEvents();
    };
    DiscardUpdateDownloads(downloads_);
    downloads_ = DownloadUpdates(context_, entries(), progressText, progress);
    for (const QString& line : downloads_.log)
        memo2_->appendPlainText(line);
    laRestart_->setVisible(downloads_.programDownloaded);
    restartNeeded_ = downloads_.programDownloaded;
    if (downloads_.downloaded) {
        showPage(kInstall);
        btNext_->setEnabled(true);
        btPrior_->setEnabled(false);
    } else {
        btNext_->setEnabled(false);
        btPrior_->setEnabled(true);
    }
}

void TdlgGetUpdate::install()
{
    btNext_->setEnabled(false);
    const bool replaced = InstallUpdates(context_, downloads_);
    if (replaced)
        accept();
    else
        reject();
}

void TdlgGetUpdate::done(int result)
{
    // The proxy fields are kept whatever the outcome; downloads not
    // installed go.
    readProxyFields();
    SaveProxySettings(proxyFile_, context_.proxy);
    DiscardUpdateDownloads(downloads_);
    QDialog::done(result);
}

bool ShowUpdateWizard(const UpdateContext& context, const QString& applicationTitle, const QString& proxyFile,
                      QWidget* parent)
{
    TdlgGetUpdate wizard(context, applicationTitle, proxyFile, parent);
    return wizard.exec() == QDialog::Accepted;
}

#include "access/ui/wifidialogs.h"

#include "access/wifi.h"
#include "access/wifihttp.h"
#include "access/wifiise.h"
#include "access/wifinexus.h"
#include "access/wifinomadix.h"
#include "access/wifisms.h"
#include "access/wifivoucher.h"
#include "data/dbguards.h"
#include "data/notes.h"
#include "editor/ui/layoutpreview.h"
#include "data/visitlookups.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/templates.h"
#include "foundation/text.h"
#include "foundation/ui/gendialogs.h"
#include "printing/ui/printerbuttondialogs.h"
#include "records/ui/placeholderedits.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <mutex>

namespace {

const QStringList& smsKeys()
{
    static const QStringList keys { QStringLiteral("sms.smtp.server"), QStringLiteral("sms.smtp.port"),
        QStringLiteral("sms.smtp.userid"), QStringLiteral("sms.smtp.password"), QStringLiteral("sms.smtp.provider"),
        QStringLiteral("sms.smtp.sender"), QStringLiteral("sms.numberfield"), QStringLiteral("sms.subject"),
        QStringLiteral("sms.body") };
    return keys;
}

const QStringList& printKeys()
{
    static const QStringList keys { QStringLiteral("Printer"), QStringLiteral("Layout"), QStringLiteral("Top"),
        QStringLiteral("Left"), QStringLiteral("Orientation") };
    return keys;
}

QString subRecord(const QString& record, const QStringList& keys)
{
    QString out;
    for (const QString& key : keys)
        out = SetRecordValue(key, GetRecordValue(key, record), out);
    return out;
}

QString copyKeys(QString to, const QString& from, const QStringList& keys)
{
    for (const QString& key : keys)
        to = SetRecordValue(key, GetRecordValue(key, from), to);
    return to;
}

// The record with one key renamed (its value kept in place of the old key's).
QString renamed(const QString& record, const QString& from, const QString& to)
{
    if (!RecordHasKey(from, record))
        return record;
    const QString value = GetRecordValue(from, record);
    return SetRecordValue(to, value, SetRecordValue(from, QString(), record));
}

const QString kPlaceholders[] = { QStringLiteral("0.0.0.0"), QStringLiteral("http://0.0.0.0:1111/usg/command.xml"), QString(), QString() };

QString placeholderOf(int kind)
{
    return kind >= 0 && kind < 4 ? kPlaceholders[kind] : QString();
}

bool isPlaceholder(const QString& host)
{
    return !host.isEmpty() && (host == kPlaceholders[0] || host == kPlaceholders[1]);
}

WifiDialogRunners& runners()
{
    static WifiDialogRunners r = DefaultWifiDialogRunners();
    return r;
}

QDialogButtonBox* okCancel(QDialog* dialog, const std::function<void()>& onOk)
{
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btCancel"));
    QObject::connect(ok, &QPushButton::clicked, dialog, onOk);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return box;
}

template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QIcon systemIcon(int kind)
{
    static const QStyle::StandardPixmap pictures[] = { QStyle::SP_DriveNetIcon, QStyle::SP_ComputerIcon,
        QStyle::SP_DirLinkIcon, QStyle::SP_DialogYesButton };
    return QApplication::style()->standardIcon(pictures[kind]);
}

} // namespace

WifiDialogRunners DefaultWifiDialogRunners()
{
    WifiDialogRunners r;
    r.editParams = [](QString& params) { return EditParams(params); };
    r.editPrinter = [](QString& record, const QString& folder) {
        PrinterButtonParts parts;
        parts.name = false;
        return EditPrinterButtonRecord(record, folder, QStringLiteral("WiFi"), parts, ShowLayoutPreviewEx);
    };
    r.editSms = [](QString& sms, const QString& numberFields, const QString& mergeFields) {
        return EditWifiSmsSettings(sms, numberFields, mergeFields);
    };
    return r;
}

WifiDialogRunners SetWifiDialogRunners(const WifiDialogRunners& newRunners)
{
    const WifiDialogRunners previous = runners();
    const WifiDialogRunners real = DefaultWifiDialogRunners();
    runners().editParams = newRunners.editParams ? newRunners.editParams : real.editParams;
    runners().editPrinter = newRunners.editPrinter ? newRunners.editPrinter : real.editPrinter;
    runners().editSms = newRunners.editSms ? newRunners.editSms : real.editSms;
    return previous;
}

// --- settings dialog ---------------------------------------------------------------

TdlgWifi::TdlgWifi(const QString& settings, const QString& layoutFolder, const QString& numberFields,
    const QString& mergeFields, QWidget* parent)
    : QDialog(parent)
    , settings_(SetRecordValue(QStringLiteral("LayoutDir"), QString(), settings))
    , layoutFolder_(layoutFolder)
    , numberFields_(numberFields)
    , mergeFields_(mergeFields)
{
    setObjectName(QStringLiteral("dlgWifi"));
    setWindowTitle(QStringLiteral("Gästaccessinställningar"));
    const auto v = [&](const char* key) { return GetRecordValue(QString::fromLatin1(key), settings_); };

    // System
    auto* gbSystem = named(new QGroupBox(QStringLiteral("System"), this), "gbSystem");
    cbSystem_ = named(new QComboBox(gbSystem), "cbSystem");
    for (int kind : { WifiCisco, WifiNomadix, WifiAruba, WifiNexus })
        cbSystem_->addItem(systemIcon(kind), WifiSystemName(kind));
    cbSystem_->setCurrentIndex(WifiSystem(settings_));
    edButtonText_ = named(new QLineEdit(GetRecordValueDef(QStringLiteral("ButtonText"), settings_, QStringLiteral("WiFi")), gbSystem), "edButtonText");
    auto* systemForm = new QFormLayout(gbSystem);
    systemForm->addRow(QStringLiteral("System"), cbSystem_);
    systemForm->addRow(QStringLiteral("Knapptext"), edButtonText_);

    // Anslutning
    gbConnection_ = named(new QGroupBox(QStringLiteral("Anslutning"), this), "gbConnection");
    edHost_ = named(new QLineEdit(v("Host"), gbConnection_), "edHost");
    lbPort_ = new QLabel(QStringLiteral("Port"), gbConnection_);
    edPort_ = named(new QLineEdit(v("Port"), gbConnection_), "edPort");
    edPort_->setFixedWidth(60);
    lbAuth_ = new QLabel(QStringLiteral("Auth.metod"), gbConnection_);
    edNexusAutMethod_ = named(new QLineEdit(v("AuthorizeMethod"), gbConnection_), "edNexusAutMethod");
    edNexusAutMethod_->setFixedWidth(60);
    lbProtocol_ = new QLabel(QStringLiteral("Protokoll"), gbConnection_);
    cbProtocol_ = named(new QComboBox(gbConnection_), "cbProtocol");
    cbProtocol_->addItems({ QStringLiteral("ssh (CLI)"), QStringLiteral("https (ISE)") });
    cbProtocol_->setCurrentIndex(v("Protocol") == QLatin1String("https") ? 1 : 0);
    edUserID_ = named(new QLineEdit(v("UserID"), gbConnection_), "edUserID");
    edPassword_ = named(new QLineEdit(v("Password"), gbConnection_), "edPassword");
    edPassword_->setEchoMode(QLineEdit::Password);
    edPassword_->installEventFilter(this);
    lbCAFile_ = new QLabel(QStringLiteral("CA-fil"), gbConnection_);
    edCAFile_ = named(new QLineEdit(v("CAFile"), gbConnection_), "edCAFile");
    edCAFile_->setToolTip(QStringLiteral("Certifikatutfärdaren för en kontroller med eget certifikat (PEM)"));
    lbHttpWarning_ = named(new QLabel(QStringLiteral("Varning: adressen börjar med http. Inloggningen och gästkontona\n"
                                                     "skickas okrypterade över nätet; använd en https-adress."),
                               gbConnection_),
        "lbHttpWarning");
    lbHttpWarning_->setStyleSheet(QStringLiteral("color: #b00000"));
    auto* connection = new QGridLayout(gbConnection_);
    auto* hostRow = new QHBoxLayout;
    hostRow->addWidget(edHost_);
    hostRow->addWidget(lbPort_);
    hostRow->addWidget(edPort_);
    hostRow->addWidget(lbAuth_);
    hostRow->addWidget(edNexusAutMethod_);
    hostRow->addStretch(1);
    connection->addWidget(new QLabel(QStringLiteral("Värd"), gbConnection_), 0, 0);
    connection->addLayout(hostRow, 0, 1);
    connection->addWidget(lbProtocol_, 1, 0);
    connection->addWidget(cbProtocol_, 1, 1, Qt::AlignLeft);
    connection->addWidget(new QLabel(QStringLiteral("Användare"), gbConnection_), 2, 0);
    connection->addWidget(edUserID_, 2, 1);
    connection->addWidget(new QLabel(QStringLiteral("Lösenord"), gbConnection_), 3, 0);
    connection->addWidget(edPassword_, 3, 1);
    connection->addWidget(lbCAFile_, 4, 0);
    connection->addWidget(edCAFile_, 4, 1);
    connection->addWidget(lbHttpWarning_, 5, 0, 1, 2);

    // Kontoinställningar
    gbAccount_ = named(new QGroupBox(QStringLiteral("Kontoinställningar"), this), "gbAccount");
    cbLifetime_ = named(new QComboBox(gbAccount_), "cbLifetime");
    cbLifetime_->addItems({ QStringLiteral("Dygnet ut"), QStringLiteral("24 timmar") });
    cbLifetime_->setCurrentIndex(v("Lifetime") == QLatin1String("24h") ? 1 : 0);
    lbWlan_ = new QLabel(QStringLiteral("wlan (0 = alla)"), gbAccount_);
    edWlan_ = named(new QSpinBox(gbAccount_), "edWlan");
    edWlan_->setRange(0, 999);
    edWlan_->setValue(qBound(0, v("Wlan").toInt(), 999));
    btParams_ = named(new QPushButton(QStringLiteral("Parametrar"), gbAccount_), "btParams");
    auto* account = new QGridLayout(gbAccount_);
    account->addWidget(new QLabel(QStringLiteral("Giltighet"), gbAccount_), 0, 0);
    account->addWidget(cbLifetime_, 0, 1);
    account->addWidget(lbWlan_, 1, 0);
    account->addWidget(edWlan_, 1, 1, Qt::AlignLeft);
    account->addWidget(btParams_, 0, 2);
    account->setColumnStretch(3, 1);

    // Nätveksinformation
    auto* gbNetwork = named(new QGroupBox(QStringLiteral("Nätveksinformation"), this), "gbNetwork");
    edSSID_ = named(new QLineEdit(v("SSID"), gbNetwork), "edSSID");
    edSSIDPassword_ = named(new QLineEdit(v("SSIDPassword"), gbNetwork), "edSSIDPassword");
    auto* network = new QFormLayout(gbNetwork);
    network->addRow(QStringLiteral("SSID"), edSSID_);
    network->addRow(QStringLiteral("Säkerhetsnyckel"), edSSIDPassword_);

    // Avisering
    auto* gbAlert = named(new QGroupBox(QStringLiteral("Avisering"), this), "gbAlert");
    cbAlertMethod_ = named(new QComboBox(gbAlert), "cbAlertMethod");
    cbAlertMethod_->addItems({ QStringLiteral("Skriv ut"), QStringLiteral("SMS") });
    cbAlertMethod_->setCurrentIndex(TextEquals(v("AlertMethod"), QStringLiteral("SMS")) ? 1 : 0);
    btAlertMethod_ = named(new QPushButton(QStringLiteral("Inställningar..."), gbAlert), "btAlertMethod");
    auto* alert = new QHBoxLayout(gbAlert);
    alert->addWidget(cbAlertMethod_);
    alert->addWidget(btAlertMethod_);
    alert->addStretch(1);

    params_ = PipesToTabs(v("Params"));
    print_ = subRecord(settings_, printKeys());
    sms_ = subRecord(settings_, smsKeys());

    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize); // grows and shrinks with the groups
    for (QGroupBox* group : { gbSystem, gbConnection_, gbAccount_, gbNetwork, gbAlert })
        outer->addWidget(group);
    outer->addWidget(okCancel(this, [this] { btOKClick(); }));

    connect(cbSystem_, &QComboBox::currentIndexChanged, this, &TdlgWifi::cbSystemChange);
    connect(cbProtocol_, &QComboBox::currentIndexChanged, this, &TdlgWifi::cbProtocolChange);
    connect(btParams_, &QPushButton::clicked, this, &TdlgWifi::btParamsClick);
    connect(btAlertMethod_, &QPushButton::clicked, this, &TdlgWifi::btAlertMethodClick);
    connect(edHost_, &QLineEdit::textChanged, this, &TdlgWifi::updateHttpWarning);
    updateWifiDialogLayout();
}

int TdlgWifi::system() const
{
    return cbSystem_->currentIndex() < 0 ? WifiCisco : cbSystem_->currentIndex();
}

void TdlgWifi::cbSystemChange()
{
    updateWifiDialogLayout();
}

void TdlgWifi::updateWifiDialogLayout()
{
    const int kind = system();
    if (isPlaceholder(edHost_->text()))
        edHost_->clear();
    if (edHost_->text().isEmpty())
        edHost_->setText(placeholderOf(kind));
    const bool cisco = kind == WifiCisco, nexus = kind == WifiNexus;
    for (QWidget* w : std::initializer_list<QWidget*> { lbPort_, edPort_, lbProtocol_, cbProtocol_, lbWlan_, edWlan_ })
        w->setVisible(cisco);
    lbAuth_->setVisible(nexus);
    edNexusAutMethod_->setVisible(nexus);
    gbAccount_->setVisible(cisco || kind == WifiNomadix);
    // The CA file serves the controllers reached over https.
    const bool https = (cisco && cbProtocol_->currentIndex() == 1) || kind == WifiNomadix || nexus;
    lbCAFile_->setVisible(https);
    edCAFile_->setVisible(https);
    edHost_->setFixedWidth(cisco ? 137 : nexus ? 201 : 269);
    updateHttpWarning();
    shownSystem_ = kind;
}

void TdlgWifi::updateHttpWarning()
{
    const QString host = edHost_->text();
    lbHttpWarning_->setVisible(IsPlainHttpHost(host) && !isPlaceholder(host));
}

void TdlgWifi::cbProtocolChange()
{
    const QString port = edPort_->text();
    if (cbProtocol_->currentIndex() == 1) {
        if (port == QLatin1String("22") || port.isEmpty())
            edPort_->setText(QStringLiteral("9060"));
    } else if (port == QLatin1String("9060") || port.isEmpty()) {
        edPort_->setText(QStringLiteral("22"));
    }
    updateWifiDialogLayout();
}

void TdlgWifi::btParamsClick()
{
    QString params = params_;
    if (params.isEmpty() && system() == WifiCisco && cbProtocol_->currentIndex() == 1) {
        params = SetRecordValueKeepEmpty(QStringLiteral("PortalID"), QString(), params);
        params = SetRecordValueKeepEmpty(QStringLiteral("Location"), QString(), params);
    }
    if (runners().editParams(params))
        params_ = params;
}

void TdlgWifi::btAlertMethodClick()
{
    if (cbAlertMethod_->currentIndex() == 1) {
        QString sms = sms_;
        if (runners().editSms(sms, numberFields_, mergeFields_))
            sms_ = sms;
        return;
    }
    // The printer editor knows the layout as FixedLayout and the offsets by
    // its own names; it shows and edits the voucher's own values.
    QString record = renamed(renamed(renamed(print_, QStringLiteral("Layout"), QStringLiteral("FixedLayout")),
                                 QStringLiteral("Left"), QStringLiteral("OffsetLeft")),
        QStringLiteral("Top"), QStringLiteral("OffsetTop"));
    if (!runners().editPrinter(record, layoutFolder_))
        return;
    record = renamed(renamed(renamed(record, QStringLiteral("FixedLayout"), QStringLiteral("Layout")),
                         QStringLiteral("OffsetLeft"), QStringLiteral("Left")),
        QStringLiteral("OffsetTop"), QStringLiteral("Top"));
    print_ = subRecord(record, printKeys());
}

bool TdlgWifi::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edPassword_ && event->type() == QEvent::MouseButtonPress
        && (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ShiftModifier)) {
        edPassword_->setEchoMode(edPassword_->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgWifi::btOKClick()
{
    if (edNexusAutMethod_->isVisibleTo(this) && !edHost_->text().trimmed().isEmpty()) {
        const QString method = edNexusAutMethod_->text().trimmed();
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        if (!method.isEmpty() && !digits.match(method).hasMatch()) {
            InfoBox(QStringLiteral("Authentiseringsmetod måste vara ett numeriskt värde."));
            return;
        }
        if (method.isEmpty()
            && MsgBox(QStringLiteral("Du har inte angivit någon authentiseringsmetod. Vill spara ändå?"), MB_YESNO | MB_ICONQUESTION)
                != IDYES)
            return;
    }
    if (cbAlertMethod_->currentIndex() == 0 && GetRecordValue(QStringLiteral("Layout"), print_).isEmpty()) {
        InfoBox(QStringLiteral("Du har inte angivit någon layout för utskrift."));
        btAlertMethodClick();
        return;
    }
    if (cbAlertMethod_->currentIndex() == 1) {
        for (const char* key : { "sms.smtp.server", "sms.smtp.provider", "sms.smtp.sender" }) {
            if (GetRecordValue(QString::fromLatin1(key), sms_).isEmpty()) {
                InfoBox(QStringLiteral("Det saknas uppgifter som behövs för att skicka avisering via SMS."));
                btAlertMethodClick();
                return;
            }
        }
    }
    settings_ = store();
    accept();
}

QString TdlgWifi::store() const
{
    const int kind = system();
    QString r = settings_;
    const auto set = [&r](const char* key, const QString& value) { r = SetRecordValue(QString::fromLatin1(key), value, r); };
    set("System", cbSystem_->currentText());
    set("ButtonText", edButtonText_->text());
    set("Host", edHost_->text() == placeholderOf(kind) ? QString() : edHost_->text().trimmed());
    if (kind == WifiCisco) {
        set("Port", edPort_->text().trimmed());
        set("Protocol", cbProtocol_->currentIndex() == 1 ? QStringLiteral("https") : QString());
        set("Wlan", QString::number(edWlan_->value()));
    }
    if (kind == WifiNexus)
        set("AuthorizeMethod", edNexusAutMethod_->text().trimmed());
    set("UserID", edUserID_->text());
    set("Password", edPassword_->text());
    if (edCAFile_->isVisibleTo(this))
        set("CAFile", edCAFile_->text().trimmed());
    if (kind == WifiCisco || kind == WifiNomadix)
        set("Lifetime", cbLifetime_->currentIndex() == 1 ? QStringLiteral("24h") : QString());
    set("AlertMethod", cbAlertMethod_->currentIndex() == 1 ? QStringLiteral("SMS") : QString());
    r = copyKeys(r, print_, printKeys());
    r = copyKeys(r, sms_, smsKeys());
    set("SSID", edSSID_->text());
    set("SSIDPassword", edSSIDPassword_->text());
    QString params = TabsToPipes(params_);
    while (params.endsWith(QLatin1Char('|')))
        params.chop(1);
    set("Params", params);
    return r;
}

bool EditWifiSettings(const QString& layoutFolder, const QString& numberFields, const QString& mergeFields, QWidget* parent)
{
    const QString opened = SetRecordValue(QStringLiteral("LayoutDir"), QString(), WifiSettings());
    SetWifiSettings(opened);
    TdlgWifi dialog(opened, layoutFolder, numberFields, mergeFields, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    SetWifiSettings(dialog.settings());
    return true;
}

// --- SMS settings ------------------------------------------------------------------

namespace {

// key=caption entries (an entry without "=" is both).
QList<std::pair<QString, QString>> fieldEntries(const QString& list)
{
    QList<std::pair<QString, QString>> out;
    for (const QString& entry : list.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        out.append(eq < 0 ? std::pair { entry, entry } : std::pair { entry.left(eq), entry.mid(eq + 1) });
    }
    return out;
}

} // namespace

TdlgWifiSmsSettings::TdlgWifiSmsSettings(const QString& sms, const QString& numberFields, const QString& mergeFields, QWidget* parent)
    : QDialog(parent)
    , sms_(sms)
    , mergeFields_(mergeFields)
{
    setObjectName(QStringLiteral("dlgWifiSmsSettings"));
    setWindowTitle(QStringLiteral("SMS-inställningar"));
    const auto v = [&](const char* key) { return GetRecordValue(QString::fromLatin1(key), sms_); };

    cbMethod_ = named(new QComboBox(this), "cbMethod");
    cbMethod_->addItem(QStringLiteral("E-post till SMS"));

    auto* gbSmtp = named(new QGroupBox(QStringLiteral("SMTP-inställningar"), this), "gbSmtp");
    edSmtpServer_ = named(new QLineEdit(v("sms.smtp.server"), gbSmtp), "edSmtpServer");
    edSmtpPort_ = named(new QSpinBox(gbSmtp), "edSmtpPort");
    edSmtpPort_->setRange(0, 65535); // any TCP port
    edSmtpPort_->setValue(GetRecordInt(QStringLiteral("sms.smtp.port"), sms_, 25));
    edSmtpUserID_ = named(new QLineEdit(v("sms.smtp.userid"), gbSmtp), "edSmtpUserID");
    edSmtpPassword_ = named(new QLineEdit(v("sms.smtp.password"), gbSmtp), "edSmtpPassword");
    edSmtpPassword_->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : { edSmtpServer_, edSmtpUserID_, edSmtpPassword_ })
        e->setMinimumWidth(200);
    auto* smtp = new QFormLayout(gbSmtp);
    smtp->addRow(QStringLiteral("Server för utgående e-post"), edSmtpServer_);
    smtp->addRow(QStringLiteral("Port"), edSmtpPort_);
    smtp->addRow(QStringLiteral("Användarnamn"), edSmtpUserID_);
    smtp->addRow(QStringLiteral("Lösenord"), edSmtpPassword_);

    auto* gbProvider = named(new QGroupBox(QStringLiteral("Leverantör"), this), "gbProvider");
    edSmtpProvider_ = named(new QLineEdit(v("sms.smtp.provider"), gbProvider), "edSmtpProvider");
    edSmtpSender_ = named(new QLineEdit(v("sms.smtp.sender"), gbProvider), "edSmtpSender");
    edSmtpProvider_->setMinimumWidth(200);
    edSmtpSender_->setMinimumWidth(200);
    auto* provider = new QFormLayout(gbProvider);
    provider->addRow(QStringLiteral("Domännamn"), edSmtpProvider_);
    provider->addRow(QStringLiteral("Skicka med denna e-postadress"), edSmtpSender_);

    auto* gbMessage = named(new QGroupBox(QStringLiteral("Meddelade"), this), "gbMessage");
    edSubject_ = named(new QTextEdit(gbMessage), "edSubject");
    edSubject_->setAcceptRichText(false);
    edSubject_->setFixedHeight(edSubject_->fontMetrics().height() + 12);
    edSubject_->setLineWrapMode(QTextEdit::NoWrap);
    edSubject_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    meBody_ = named(new QTextEdit(gbMessage), "meBody");
    meBody_->setAcceptRichText(false);
    meBody_->setMinimumSize(380, 120);
    btData_ = named(new QToolButton(gbMessage), "btData");
    btData_->setText(QStringLiteral("Infoga datafält"));
    btData_->setFocusPolicy(Qt::NoFocus);
    btData_->setEnabled(false);
    auto* message = new QGridLayout(gbMessage);
    message->addWidget(new QLabel(QStringLiteral("Rubrik"), gbMessage), 0, 0);
    message->addWidget(edSubject_, 0, 1);
    message->addWidget(new QLabel(QStringLiteral("Text"), gbMessage), 1, 0, Qt::AlignTop);
    message->addWidget(meBody_, 1, 1);
    message->addWidget(btData_, 2, 1, Qt::AlignLeft);

    auto* gbNumber = named(new QGroupBox(QStringLiteral("Mobilnummerfält"), this), "gbNumber");
    cbNumberFld_ = named(new QComboBox(gbNumber), "cbNumberFld");
    int selected = -1;
    for (const auto& [key, caption] : fieldEntries(numberFields)) {
        if (TextEquals(key, v("sms.numberfield")))
            selected = cbNumberFld_->count(); // the last that matches
        numberKeys_ << key;
        cbNumberFld_->addItem(caption);
    }
    cbNumberFld_->setCurrentIndex(selected);
    auto* number = new QHBoxLayout(gbNumber);
    number->addWidget(cbNumberFld_, 1);

    edSubject_->setPlainText(TranslatePlaceholders(v("sms.subject"), mergeFields_, true));
    meBody_->setPlainText(
        TranslatePlaceholders(QString(v("sms.body")).replace(QChar(0xFF), QStringLiteral("\n")), mergeFields_, true));
    for (QTextEdit* edit : { edSubject_, meBody_ }) {
        HighlightPlaceholders(edit);
        connect(edit, &QTextEdit::textChanged, this, [edit] { HighlightPlaceholders(edit); });
    }
    connect(btData_, &QToolButton::clicked, this, &TdlgWifiSmsSettings::btDataClick);
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(cbMethod_);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(gbSmtp);
    left->addWidget(gbProvider);
    left->addWidget(gbNumber);
    left->addStretch(1);
    columns->addLayout(left);
    columns->addWidget(gbMessage, 1);
    outer->addLayout(columns);
    outer->addWidget(okCancel(this, [this] { btOKClick(); }));
}

// The focus moves on while the dialog's widgets are destroyed, after this
// part of the dialog is gone.
TdlgWifiSmsSettings::~TdlgWifiSmsSettings() { disconnect(focusWatch_); }

void TdlgWifiSmsSettings::focusChanged(QWidget* now)
{
    if (now == edSubject_ || now == meBody_)
        lastEdit_ = static_cast<QTextEdit*>(now);
    else if (now != nullptr)
        lastEdit_ = nullptr;
    btData_->setEnabled(lastEdit_ != nullptr);
}

void TdlgWifiSmsSettings::btDataClick()
{
    if (!lastEdit_)
        return;
    // The fields show their placeholders by caption, so the list offers captions.
    QStringList captions;
    for (const auto& entry : fieldEntries(mergeFields_))
        captions << entry.second;
    EditFieldAtCursor(captions.join(QLatin1Char('\t')), lastEdit_);
}

void TdlgWifiSmsSettings::btOKClick()
{
    const std::pair<QLineEdit*, const char*> required[] = { { edSmtpServer_, "Du har inte angivit Server för utgående e-post." },
        { edSmtpProvider_, "Du har inte angivit Leverantörens domännamn." },
        { edSmtpSender_, "Du har inte angivit vilken e-postadress som meddelandet ska skickas med." } };
    for (const auto& [edit, message] : required) {
        if (edit->text().trimmed().isEmpty()) {
            InfoBox(QString::fromUtf8(message));
            return;
        }
    }
    if (cbNumberFld_->currentIndex() < 0) {
        InfoBox(QStringLiteral("Du har inte angivit vilket fält som mobilnumret står i."));
        return;
    }
    if (meBody_->toPlainText().trimmed().isEmpty()) {
        InfoBox(QStringLiteral("Du har inte skrivit någon meddelandetext."));
        return;
    }
    QString r = sms_;
    const auto set = [&r](const char* key, const QString& value) { r = SetRecordValue(QString::fromLatin1(key), value, r); };
    set("sms.smtp.server", edSmtpServer_->text().trimmed());
    set("sms.smtp.port", QString::number(edSmtpPort_->value()));
    set("sms.smtp.userid", edSmtpUserID_->text());
    set("sms.smtp.password", edSmtpPassword_->text());
    set("sms.smtp.provider", edSmtpProvider_->text().trimmed());
    set("sms.smtp.sender", edSmtpSender_->text().trimmed());
    set("sms.numberfield", numberKeys_.value(cbNumberFld_->currentIndex()));
    // A TAB would end the value inside the record.
    set("sms.subject", TranslatePlaceholders(edSubject_->toPlainText().replace(QLatin1Char('\t'), QLatin1Char(' ')), mergeFields_, false));
    QString body = meBody_->toPlainText().replace(QLatin1Char('\t'), QLatin1Char(' '));
    set("sms.body", TranslatePlaceholders(body.replace(QLatin1Char('\n'), QChar(0xFF)), mergeFields_, false));
    sms_ = r;
    accept();
}

bool EditWifiSmsSettings(QString& sms, const QString& numberFields, const QString& mergeFields, QWidget* parent)
{
    TdlgWifiSmsSettings dialog(sms, numberFields, mergeFields, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    sms = dialog.sms();
    return true;
}

// --- account list ------------------------------------------------------------------

TdlgCiscoUsersISE::TdlgCiscoUsersISE(const QStringList& records, DeleteFn remove, QWidget* parent)
    : QDialog(parent)
    , remove_(std::move(remove))
{
    setObjectName(QStringLiteral("dlgCiscoUsersISE"));
    setWindowTitle(QStringLiteral("Cisco - konton"));
    btDelete_ = named(new QToolButton(this), "btDelete");
    btDelete_->setText(QStringLiteral(" Ta bort "));
    btDelete_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btDelete_->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    ListView1_ = named(new QTreeWidget(this), "ListView1");
    ListView1_->setRootIsDecorated(false);
    ListView1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1_->setHeaderLabels({ QStringLiteral("AnvändarID"), QStringLiteral("Plats"), QStringLiteral("Typ"),
        QStringLiteral("Skapat"), QStringLiteral("Giltigt from"), QStringLiteral("Giltigt tom"), QStringLiteral("Beskrivning") });
    for (const QString& r : records) {
        const auto v = [&](const char* key) { return GetRecordValue(QString::fromLatin1(key), r); };
        auto* item = new QTreeWidgetItem(ListView1_,
            { v("userName"), v("location"), v("guestType"), IseDateTimeText(v("creationTime")), IseDateTimeText(v("fromDate")),
                IseDateTimeText(v("toDate")), (v("firstName") + QLatin1Char(' ') + v("lastName")).trimmed() });
        item->setData(0, Qt::UserRole, v("validDays"));
    }
    for (int c = 0; c < ListView1_->columnCount(); ++c)
        ListView1_->resizeColumnToContents(c);
    ListView1_->setMinimumSize(720, 260);

    auto* menu = new QMenu(ListView1_);
    QAction* deleteItem = menu->addAction(QStringLiteral("Ta bort"));
    deleteItem->setShortcut(QKeySequence::Delete);
    deleteItem->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ListView1_->addAction(deleteItem);
    ListView1_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1_, &QTreeWidget::customContextMenuRequested, this, [this, menu, deleteItem](const QPoint& at) {
        deleteItem->setEnabled(!ListView1_->selectedItems().isEmpty());
        menu->popup(ListView1_->viewport()->mapToGlobal(at));
    });
    connect(deleteItem, &QAction::triggered, this, &TdlgCiscoUsersISE::btDeleteClick);
    connect(btDelete_, &QToolButton::clicked, this, &TdlgCiscoUsersISE::btDeleteClick);
    connect(ListView1_, &QTreeWidget::itemSelectionChanged, this, &TdlgCiscoUsersISE::updateEnabled);

    auto* close = named(new QPushButton(QStringLiteral("Stäng"), this), "btClose");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(btDelete_, 0, Qt::AlignLeft);
    outer->addWidget(ListView1_, 1);
    outer->addWidget(close, 0, Qt::AlignRight);
    updateEnabled();
}

void TdlgCiscoUsersISE::updateEnabled()
{
    btDelete_->setEnabled(!ListView1_->selectedItems().isEmpty());
}

void TdlgCiscoUsersISE::btDeleteClick()
{
    QStringList failures;
    for (int row = ListView1_->topLevelItemCount() - 1; row >= 0; --row) {
        QTreeWidgetItem* item = ListView1_->topLevelItem(row);
        if (!item->isSelected())
            continue;
        QString error;
        if (remove_(item->text(0), &error))
            delete item;
        else
            failures << item->text(0) + QStringLiteral(": ") + error;
    }
    // A failed remove is said, not passed over.
    if (!failures.isEmpty())
        MsgBox(QStringLiteral("Kunde inte ta bort:\r\n") + failures.join(QStringLiteral("\r\n")), MB_ICONERROR);
    updateEnabled();
}

void ShowCiscoIseUsers(const QString& settings, const QStringList& records, QWidget* parent)
{
    TdlgCiscoUsersISE dialog(
        records,
        [settings](const QString& name, QString* error) { return CiscoDeleteUserISE(settings, name, QString(), error); },
        parent);
    dialog.exec();
}

void InstallWifiModules(const QString& layoutFolder)
{
    InstallWifiController(WifiCisco, std::make_shared<CiscoIseController>([](const QString& settings, const QStringList& records) {
        ShowCiscoIseUsers(settings, records);
    }));
    InstallWifiController(WifiNomadix, std::make_shared<NomadixController>());
    InstallWifiController(WifiNexus, std::make_shared<NexusController>());
    InstallWifiPrintHooks(WifiVoucherPrintHooks(layoutFolder));
}

QString WifiNumberFields()
{
    return PersonFieldsInOrder(true);
}

QString WifiMergeFields(const QString& layoutDataFields)
{
    QString list = layoutDataFields;
    if (!list.isEmpty() && !list.endsWith(QLatin1Char('\t')))
        list += QLatin1Char('\t');
    return list
        + QStringLiteral("WlanSSID=Wlan SSID\tWlanSSIDPassword=Wlan SSID lösenord\tWlanUser=Wlan Användare\t"
                         "WlanPassword=Wlan Lösenord\tWlanValid=Wlan Giltighet\t");
}

bool WifiSettingsCommand(const QString& layoutFolder, QString* error, QWidget* parent)
{
    if (!EnsureNetworkAlive())
        return false;
    if (!EditWifiSettings(layoutFolder, WifiNumberFields(), WifiMergeFields(LayoutDataFields()), parent))
        return false;
    QString why;
    if (EnsureNetworkAlive() && !SaveWifiSettings(&why)) {
        MsgBox(QStringLiteral("Wi-Fi-inställningarna kunde inte sparas: ") + why, MB_ICONERROR);
        if (error)
            *error = why;
    }
    return true;
}

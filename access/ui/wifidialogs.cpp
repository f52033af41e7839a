/*
 * Lets the user edit the guest Wi-Fi settings and the SMS notification settings, lists the
 * accounts of a Cisco ISE controller for deletion, and installs the controllers and print hooks.
 * Settings travel as one key/value record: WifiSettingsCommand opens the settings dialog through
 * EditWifiSettings, the dialog edits copies of parts of the record, and store() merges them back
 * when OK passes its checks. Only then is the shared settings record replaced, after which the
 * command saves it. The dialogs opened from within the settings dialog go through a replaceable
 * set of runners, so a caller can put its own functions in their place.
 */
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

// Defines which keys make up the SMS part of the settings. The settings dialog cuts out and merges
// back just these, so a key that the SMS dialog writes has to be listed here too, or store() will
// not carry it over.
const QStringList& smsKeys()
{
    static const QStringList keys { QStringLiteral("sms.smtp.server"), QStringLiteral("sms.smtp.port"),
        QStringLiteral("sms.smtp.userid"), QStringLiteral("sms.smtp.password"), QStringLiteral("sms.smtp.provider"),
        QStringLiteral("sms.smtp.sender"), QStringLiteral("sms.numberfield"), QStringLiteral("sms.subject"),
        QStringLiteral("sms.body") };
    return keys;
}

// The voucher printing part of the settings, under the names used in the settings record;
// btAlertMethodClick translates three of them for the printer editor.
const QStringList& printKeys()
{
    static const QStringList keys { QStringLiteral("Printer"), QStringLiteral("Layout"), QStringLiteral("Top"),
        QStringLiteral("Left"), QStringLiteral("Orientation") };
    return keys;
}

// Builds a new record from the listed keys alone; whatever else the source holds is left behind.
QString subRecord(const QString& record, const QStringList& keys)
{
    QString out;
    for (const QString& key : keys)
        out = SetRecordValue(key, GetRecordValue(key, record), out);
    return out;
}

// Overwrites the listed keys in the target, also with an empty value where the source has none, so
// a setting cleared in a sub-dialog is cleared in the target as well. Other keys of the target are
// kept.
QString copyKeys(QString to, const QString& from, const QStringList& keys)
{
    for (const QString& key : keys)
        to = SetRecordValue(key, GetRecordValue(key, from), to);
    return to;
}

// The record with one key renamed (its value kept in place of the old key's).
QString renamed(const QString& record, const QString& from, const QString& to)
{
    // Without this check a missing old key would overwrite a value already stored under the new
    // name with an empty one.
    if (!RecordHasKey(from, record))
        return record;
    const QString value = GetRecordValue(from, record);
    return SetRecordValue(to, value, SetRecordValue(from, QString(), record));
}

// Indexed by system kind. The last two kinds have no suggested address, so their entries are
// empty.
const QString kPlaceholders[] = { QStringLiteral("0.0.0.0"), QStringLiteral("http://0.0.0.0:1111/usg/command.xml"), QString(), QString() };

QString placeholderOf(int kind)
{
    return kind >= 0 && kind < 4 ? kPlaceholders[kind] : QString();
}

// Tells a suggested address from one the user typed. The empty entries are left out, so an empty
// host does not count as a placeholder.
bool isPlaceholder(const QString& host)
{
    return !host.isEmpty() && (host == kPlaceholders[0] || host == kPlaceholders[1]);
}

// The one set of runners shared by the settings dialogs, created with the real dialogs on first
// use and changed by SetWifiDialogRunners.
WifiDialogRunners& runners()
{
    static WifiDialogRunners r = DefaultWifiDialogRunners();
    return r;
}

// Builds the button row with OK as the default button. OK calls onOk and does not close the dialog
// by itself: the handler checks the input and calls accept() when it is satisfied. Cancel rejects
// directly. The cancel button is handed out only if the caller asks for it.
QDialogButtonBox* okCancel(
    QDialog* dialog, const std::function<void()>& onOk, QPushButton** cancelOut = nullptr)
{
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btCancel"));
    QObject::connect(ok, &QPushButton::clicked, dialog, onOk);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    if (cancelOut)
        *cancelOut = cancel;
    return box;
}

// Returns the widget with its own type, so it can be created, named and assigned to its field in
// one expression.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The kind must be 0 to 3, as it indexes the array directly; a new system needs an entry here.
QIcon systemIcon(int kind)
{
    static const QStyle::StandardPixmap pictures[] = { QStyle::SP_DriveNetIcon, QStyle::SP_ComputerIcon,
        QStyle::SP_DirLinkIcon, QStyle::SP_DialogYesButton };
    return QApplication::style()->standardIcon(pictures[kind]);
}

} // namespace

// Wires the runners to the real dialogs. Each one edits the record it is given in place and
// returns whether the user accepted.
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

// Replaces the whole set and returns the former one, so a caller can put it back afterwards. A
// member left empty becomes the real dialog, not the runner that was installed before: passing
// just editSms also resets the other two.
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
    // The widgets are filled from settings_, which has already had LayoutDir emptied. The signals
    // are connected at the end, followed by one layout update for the loaded system.
    setObjectName(QStringLiteral("dlgWifi"));
    setWindowTitle(QStringLiteral("Gästaccessinställningar"));
    const auto v = [&](const char* key) { return GetRecordValue(QString::fromLatin1(key), settings_); };

    // System
    auto* gbSystem = named(new QGroupBox(QStringLiteral("System"), this), "gbSystem");
    ui_.cbSystem = named(new QComboBox(gbSystem), "cbSystem");
    // The position in the list is used as the system kind elsewhere, so the order here must match
    // the values of the kinds.
    for (int kind : { WifiCisco, WifiNomadix, WifiAruba, WifiNexus })
        ui_.cbSystem->addItem(systemIcon(kind), WifiSystemName(kind));
    ui_.cbSystem->setCurrentIndex(WifiSystem(settings_));
    ui_.edButtonText = named(
        new QLineEdit(
            GetRecordValueDef(QStringLiteral("ButtonText"), settings_, QStringLiteral("WiFi")), gbSystem),
        "edButtonText");
    auto* systemForm = new QFormLayout(gbSystem);
    systemForm->addRow(QStringLiteral("System"), ui_.cbSystem);
    systemForm->addRow(QStringLiteral("Knapptext"), ui_.edButtonText);

    // Anslutning
    ui_.gbConnection = named(new QGroupBox(QStringLiteral("Anslutning"), this), "gbConnection");
    ui_.edHost = named(new QLineEdit(v("Host"), ui_.gbConnection), "edHost");
    ui_.lbPort = new QLabel(QStringLiteral("Port"), ui_.gbConnection);
    ui_.edPort = named(new QLineEdit(v("Port"), ui_.gbConnection), "edPort");
    ui_.edPort->setFixedWidth(60);
    ui_.lbAuth = new QLabel(QStringLiteral("Auth.metod"), ui_.gbConnection);
    ui_.edNexusAutMethod = named(new QLineEdit(v("AuthorizeMethod"), ui_.gbConnection), "edNexusAutMethod");
    ui_.edNexusAutMethod->setFixedWidth(60);
    ui_.lbProtocol = new QLabel(QStringLiteral("Protokoll"), ui_.gbConnection);
    ui_.cbProtocol = named(new QComboBox(ui_.gbConnection), "cbProtocol");
    ui_.cbProtocol->addItems({ QStringLiteral("ssh (CLI)"), QStringLiteral("https (ISE)") });
    // Any stored value other than "https" selects ssh; store() writes ssh as an empty value to
    // match.
    ui_.cbProtocol->setCurrentIndex(v("Protocol") == QLatin1String("https") ? 1 : 0);
    ui_.edUserID = named(new QLineEdit(v("UserID"), ui_.gbConnection), "edUserID");
    ui_.edPassword = named(new QLineEdit(v("Password"), ui_.gbConnection), "edPassword");
    ui_.edPassword->setEchoMode(QLineEdit::Password);
    // Lets eventFilter see the mouse presses on the password field, where a Shift+click shows or
    // hides the text.
    ui_.edPassword->installEventFilter(this);
    ui_.lbCAFile = new QLabel(QStringLiteral("CA-fil"), ui_.gbConnection);
    ui_.edCAFile = named(new QLineEdit(v("CAFile"), ui_.gbConnection), "edCAFile");
    ui_.edCAFile->setToolTip(
        QStringLiteral("Certifikatutfärdaren för en kontroller med eget certifikat (PEM)"));
    ui_.lbHttpWarning
        = named(new QLabel(QStringLiteral("Varning: adressen börjar med http. Inloggningen och gästkontona\n"
                                          "skickas okrypterade över nätet; använd en https-adress."),
                    ui_.gbConnection),
            "lbHttpWarning");
    ui_.lbHttpWarning->setStyleSheet(QStringLiteral("color: #b00000"));
    auto* connection = new QGridLayout(ui_.gbConnection);
    auto* hostRow = new QHBoxLayout;
    hostRow->addWidget(ui_.edHost);
    hostRow->addWidget(ui_.lbPort);
    hostRow->addWidget(ui_.edPort);
    hostRow->addWidget(ui_.lbAuth);
    hostRow->addWidget(ui_.edNexusAutMethod);
    hostRow->addStretch(1);
    connection->addWidget(new QLabel(QStringLiteral("Värd"), ui_.gbConnection), 0, 0);
    connection->addLayout(hostRow, 0, 1);
    connection->addWidget(ui_.lbProtocol, 1, 0);
    connection->addWidget(ui_.cbProtocol, 1, 1, Qt::AlignLeft);
    connection->addWidget(new QLabel(QStringLiteral("Användare"), ui_.gbConnection), 2, 0);
    connection->addWidget(ui_.edUserID, 2, 1);
    connection->addWidget(new QLabel(QStringLiteral("Lösenord"), ui_.gbConnection), 3, 0);
    connection->addWidget(ui_.edPassword, 3, 1);
    connection->addWidget(ui_.lbCAFile, 4, 0);
    connection->addWidget(ui_.edCAFile, 4, 1);
    connection->addWidget(ui_.lbHttpWarning, 5, 0, 1, 2);

    // Kontoinställningar
    ui_.gbAccount = named(new QGroupBox(QStringLiteral("Kontoinställningar"), this), "gbAccount");
    ui_.cbLifetime = named(new QComboBox(ui_.gbAccount), "cbLifetime");
    ui_.cbLifetime->addItems({ QStringLiteral("Dygnet ut"), QStringLiteral("24 timmar") });
    ui_.cbLifetime->setCurrentIndex(v("Lifetime") == QLatin1String("24h") ? 1 : 0);
    ui_.lbWlan = new QLabel(QStringLiteral("wlan (0 = alla)"), ui_.gbAccount);
    ui_.edWlan = named(new QSpinBox(ui_.gbAccount), "edWlan");
    ui_.edWlan->setRange(0, 999);
    // Text that is not a number becomes 0, meaning all networks, and a value out of range is
    // clamped: 1500 is shown as 999.
    ui_.edWlan->setValue(qBound(0, v("Wlan").toInt(), 999));
    ui_.btParams = named(new QPushButton(QStringLiteral("Parametrar"), ui_.gbAccount), "btParams");
    auto* account = new QGridLayout(ui_.gbAccount);
    account->addWidget(new QLabel(QStringLiteral("Giltighet"), ui_.gbAccount), 0, 0);
    account->addWidget(ui_.cbLifetime, 0, 1);
    account->addWidget(ui_.lbWlan, 1, 0);
    account->addWidget(ui_.edWlan, 1, 1, Qt::AlignLeft);
    account->addWidget(ui_.btParams, 0, 2);
    account->setColumnStretch(3, 1);

    // Nätveksinformation
    ui_.gbNetwork = named(new QGroupBox(QStringLiteral("Nätveksinformation"), this), "gbNetwork");
    ui_.edSSID = named(new QLineEdit(v("SSID"), ui_.gbNetwork), "edSSID");
    ui_.edSSIDPassword = named(new QLineEdit(v("SSIDPassword"), ui_.gbNetwork), "edSSIDPassword");
    auto* network = new QFormLayout(ui_.gbNetwork);
    network->addRow(QStringLiteral("SSID"), ui_.edSSID);
    network->addRow(QStringLiteral("Säkerhetsnyckel"), ui_.edSSIDPassword);

    // Avisering
    auto* gbAlert = named(new QGroupBox(QStringLiteral("Avisering"), this), "gbAlert");
    ui_.cbAlertMethod = named(new QComboBox(gbAlert), "cbAlertMethod");
    ui_.cbAlertMethod->addItems({ QStringLiteral("Skriv ut"), QStringLiteral("SMS") });
    ui_.cbAlertMethod->setCurrentIndex(TextEquals(v("AlertMethod"), QStringLiteral("SMS")) ? 1 : 0);
    ui_.btAlertMethod = named(new QPushButton(QStringLiteral("Inställningar..."), gbAlert), "btAlertMethod");
    auto* alert = new QHBoxLayout(gbAlert);
    alert->addWidget(ui_.cbAlertMethod);
    alert->addWidget(ui_.btAlertMethod);
    alert->addStretch(1);

    // The settings keep the parameters separated by pipes, because a tab would end the value
    // inside the record. They are held with tabs while the dialog is open, and store() turns them
    // back.
    params_ = PipesToTabs(v("Params"));
    // Working copies for the two sub-dialogs. Their changes reach the settings only through
    // store(), so cancelling this dialog drops them too.
    print_ = subRecord(settings_, printKeys());
    sms_ = subRecord(settings_, smsKeys());

    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize); // grows and shrinks with the groups
    for (QGroupBox* group : { gbSystem, ui_.gbConnection, ui_.gbAccount, ui_.gbNetwork, gbAlert })
        outer->addWidget(group);
    QDialogButtonBox* buttons = okCancel(this, [this] { btOKClick(); }, &ui_.btCancel);
    outer->addWidget(buttons);

    // Connected only now because the handlers use widgets from all the groups above; setting the
    // start values earlier with these connections in place would have run them on widgets not yet
    // created.
    connect(ui_.cbSystem, &QComboBox::currentIndexChanged, this, &TdlgWifi::cbSystemChange);
    connect(ui_.cbProtocol, &QComboBox::currentIndexChanged, this, &TdlgWifi::cbProtocolChange);
    connect(ui_.btParams, &QPushButton::clicked, this, &TdlgWifi::btParamsClick);
    connect(ui_.btAlertMethod, &QPushButton::clicked, this, &TdlgWifi::btAlertMethodClick);
    connect(ui_.edHost, &QLineEdit::textChanged, this, &TdlgWifi::updateHttpWarning);
    updateWifiDialogLayout();
}

// The list index doubles as the system kind; with nothing selected (-1) Cisco is assumed.
int TdlgWifi::system() const
{
    return ui_.cbSystem->currentIndex() < 0 ? WifiCisco : ui_.cbSystem->currentIndex();
}

void TdlgWifi::cbSystemChange()
{
    updateWifiDialogLayout();
}

// Fits the dialog to the chosen system and protocol: it swaps the suggested address and shows only
// the fields that apply. Hidden fields keep their contents, so switching to another system and
// back loses nothing typed in them. It runs once at start and after each change of system or
// protocol.
void TdlgWifi::updateWifiDialogLayout()
{
    const int kind = system();
    if (isPlaceholder(ui_.edHost->text()))
        ui_.edHost->clear();
    if (ui_.edHost->text().isEmpty())
        ui_.edHost->setText(placeholderOf(kind));
    const bool cisco = kind == WifiCisco, nexus = kind == WifiNexus;
    // The list type is written out because the elements are pointers to different widget classes,
    // from which no common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*> {
             ui_.lbPort, ui_.edPort, ui_.lbProtocol, ui_.cbProtocol, ui_.lbWlan, ui_.edWlan })
        w->setVisible(cisco);
    ui_.lbAuth->setVisible(nexus);
    ui_.edNexusAutMethod->setVisible(nexus);
    // Cisco and Nomadix share this group for the lifetime, but the wlan row inside it is shown for
    // Cisco alone.
    ui_.gbAccount->setVisible(cisco || kind == WifiNomadix);
    // The CA file serves the controllers reached over https.
    const bool https = (cisco && ui_.cbProtocol->currentIndex() == 1) || kind == WifiNomadix || nexus;
    ui_.lbCAFile->setVisible(https);
    ui_.edCAFile->setVisible(https);
    // The host field shares its row with the port for Cisco and with the authorization method for
    // Nexus, so it is narrower there and widest when it stands alone.
    ui_.edHost->setFixedWidth(cisco ? 137 : nexus ? 201 : 269);
    // Called explicitly because textChanged is not emitted when the host text stays the same, as
    // when the dialog opens with a stored address.
    updateHttpWarning();
    shownSystem_ = kind;
}

// The suggested Nomadix address itself begins with http, so placeholders are exempt; otherwise the
// warning would show before the user had typed anything.
void TdlgWifi::updateHttpWarning()
{
    const QString host = ui_.edHost->text();
    ui_.lbHttpWarning->setVisible(IsPlainHttpHost(host) && !isPlaceholder(host));
}

// Moves the port along with the protocol, but only from the other protocol's default or from
// empty: 22 becomes 9060 for https and 9060 becomes 22 for ssh, while a port such as 8443 is left
// alone.
void TdlgWifi::cbProtocolChange()
{
    const QString port = ui_.edPort->text();
    if (ui_.cbProtocol->currentIndex() == 1) {
        if (port == QLatin1String("22") || port.isEmpty())
            ui_.edPort->setText(QStringLiteral("9060"));
    } else if (port == QLatin1String("9060") || port.isEmpty()) {
        ui_.edPort->setText(QStringLiteral("22"));
    }
    // The CA file row depends on the protocol, so the layout has to be worked out again.
    updateWifiDialogLayout();
}

// Edits a copy of the parameters, which replaces params_ only when the editor is accepted.
void TdlgWifi::btParamsClick()
{
    QString params = params_;
    // With no parameters yet, Cisco over https starts with the two names PortalID and Location and
    // empty values, so the user can see what to fill in. If the editor is cancelled they are
    // dropped again with the copy.
    if (params.isEmpty() && system() == WifiCisco && ui_.cbProtocol->currentIndex() == 1) {
        params = SetRecordValueKeepEmpty(QStringLiteral("PortalID"), QString(), params);
        params = SetRecordValueKeepEmpty(QStringLiteral("Location"), QString(), params);
    }
    if (runners().editParams(params))
        params_ = params;
}

// Opens the settings of the chosen alert method: the SMS dialog for index 1, otherwise the printer
// editor. Both work on a copy, so cancelling leaves sms_ or print_ as it was. btOKClick also calls
// this when something required is missing.
void TdlgWifi::btAlertMethodClick()
{
    if (ui_.cbAlertMethod->currentIndex() == 1) {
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
    // Undoes the three renames, so print_ again uses the names that printKeys() lists; without
    // this the layout and the offsets would be missed by the next step.
    record = renamed(renamed(renamed(record, QStringLiteral("FixedLayout"), QStringLiteral("Layout")),
                         QStringLiteral("OffsetLeft"), QStringLiteral("Left")),
        QStringLiteral("OffsetTop"), QStringLiteral("Top"));
    // Drops whatever the editor's record holds beyond the printing keys.
    print_ = subRecord(record, printKeys());
}

// Shift+click on the password field switches between dots and plain text. The event is then passed
// on, so the click still places the cursor.
bool TdlgWifi::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast, since only then is the event known to be a
    // QMouseEvent.
    if (watched == ui_.edPassword && event->type() == QEvent::MouseButtonPress
        && (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ShiftModifier)) {
        ui_.edPassword->setEchoMode(
            ui_.edPassword->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
    }
    return QDialog::eventFilter(watched, event);
}

// Checks the input in steps and stops at the first problem with the dialog still open. Only when
// all checks pass is settings_ replaced and the dialog accepted.
void TdlgWifi::btOKClick()
{
    // isVisibleTo asks whether the field would show once the dialog does, so the test follows the
    // chosen system even if the dialog itself is not on screen. The method is only looked at when
    // a host is given.
    if (ui_.edNexusAutMethod->isVisibleTo(this) && !ui_.edHost->text().trimmed().isEmpty()) {
        const QString method = ui_.edNexusAutMethod->text().trimmed();
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        // Digits alone are accepted: "12" passes and "12a" is refused. An empty method is not an
        // error but a question, asked in the next step.
        if (!method.isEmpty() && !digits.match(method).hasMatch()) {
            InfoBox(QStringLiteral("Authentiseringsmetod måste vara ett numeriskt värde."));
            return;
        }
        if (method.isEmpty()
            && MsgBox(QStringLiteral("Du har inte angivit någon authentiseringsmetod. Vill spara ändå?"), MB_YESNO | MB_ICONQUESTION)
                != IDYES)
            return;
    }
    // Printing needs a layout. The printer settings are opened right away, but the dialog does not
    // go on by itself afterwards: the user presses OK again and the checks start over.
    if (ui_.cbAlertMethod->currentIndex() == 0
        && GetRecordValue(QStringLiteral("Layout"), print_).isEmpty()) {
        InfoBox(QStringLiteral("Du har inte angivit någon layout för utskrift."));
        btAlertMethodClick();
        return;
    }
    // The values are looked up in sms_, the record from the SMS dialog, as this dialog has no
    // fields for them. The first missing one opens the SMS settings, and OK has to be pressed
    // again.
    if (ui_.cbAlertMethod->currentIndex() == 1) {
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

// Builds the new settings on top of the old ones, so keys this dialog does not know survive. It
// changes no member; btOKClick assigns the result.
QString TdlgWifi::store() const
{
    const int kind = system();
    QString r = settings_;
    // Writes into r under a plain key. Below, default choices are stored as an empty value (ssh,
    // "Dygnet ut", "Skriv ut"), as is a host that is still the suggested address.
    const auto set = [&r](const char* key, const QString& value) { r = SetRecordValue(QString::fromLatin1(key), value, r); };
    set("System", ui_.cbSystem->currentText());
    set("ButtonText", ui_.edButtonText->text());
    set("Host", ui_.edHost->text() == placeholderOf(kind) ? QString() : ui_.edHost->text().trimmed());
    // Fields belonging to another system are not written, so their stored values stay: changing
    // from Cisco to Aruba keeps the port, protocol and wlan for a later change back.
    if (kind == WifiCisco) {
        set("Port", ui_.edPort->text().trimmed());
        set("Protocol", ui_.cbProtocol->currentIndex() == 1 ? QStringLiteral("https") : QString());
        set("Wlan", QString::number(ui_.edWlan->value()));
    }
    if (kind == WifiNexus)
        set("AuthorizeMethod", ui_.edNexusAutMethod->text().trimmed());
    set("UserID", ui_.edUserID->text());
    set("Password", ui_.edPassword->text());
    // The field's visibility already combines system and protocol, so it is asked here instead of
    // repeating the condition. While the field is hidden the stored file name is kept.
    if (ui_.edCAFile->isVisibleTo(this))
        set("CAFile", ui_.edCAFile->text().trimmed());
    if (kind == WifiCisco || kind == WifiNomadix)
        set("Lifetime", ui_.cbLifetime->currentIndex() == 1 ? QStringLiteral("24h") : QString());
    set("AlertMethod", ui_.cbAlertMethod->currentIndex() == 1 ? QStringLiteral("SMS") : QString());
    // The alert method decides only what is used; both parts are stored, so the settings of the
    // method not chosen are kept.
    r = copyKeys(r, print_, printKeys());
    r = copyKeys(r, sms_, smsKeys());
    set("SSID", ui_.edSSID->text());
    set("SSIDPassword", ui_.edSSIDPassword->text());
    QString params = TabsToPipes(params_);
    // Trailing separators would add empty parameters: "A=1|B=2||" is stored as "A=1|B=2".
    while (params.endsWith(QLatin1Char('|')))
        params.chop(1);
    set("Params", params);
    return r;
}

// Runs the settings dialog on the shared settings and returns whether it was accepted. The new
// record is put in place here; saving it is left to the caller, as WifiSettingsCommand does.
bool EditWifiSettings(const QString& layoutFolder, const QString& numberFields, const QString& mergeFields, QWidget* parent)
{
    const QString opened = SetRecordValue(QStringLiteral("LayoutDir"), QString(), WifiSettings());
    // Done before the dialog opens, so LayoutDir is emptied in the shared settings even if the
    // user cancels.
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
    // Empty parts are skipped because a list may end with a tab, as the one from WifiMergeFields
    // does.
    for (const QString& entry : list.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        // Split at the first "=", so a caption may contain more of them: "WlanSSID=Wlan SSID"
        // gives the key WlanSSID and the caption "Wlan SSID".
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        out.append(eq < 0 ? std::pair { entry, entry } : std::pair { entry.left(eq), entry.mid(eq + 1) });
    }
    return out;
}

} // namespace

// Loads the SMS part of the settings into the fields. Subject and body are shown with captions in
// their placeholders and are turned back into keys by btOKClick, using the same merge field list.
TdlgWifiSmsSettings::TdlgWifiSmsSettings(const QString& sms, const QString& numberFields, const QString& mergeFields, QWidget* parent)
    : QDialog(parent)
    , sms_(sms)
    , mergeFields_(mergeFields)
{
    setObjectName(QStringLiteral("dlgWifiSmsSettings"));
    setWindowTitle(QStringLiteral("SMS-inställningar"));
    const auto v = [&](const char* key) { return GetRecordValue(QString::fromLatin1(key), sms_); };

    ui_.cbMethod = named(new QComboBox(this), "cbMethod");
    ui_.cbMethod->addItem(QStringLiteral("E-post till SMS"));

    auto* gbSmtp = named(new QGroupBox(QStringLiteral("SMTP-inställningar"), this), "gbSmtp");
    ui_.edSmtpServer = named(new QLineEdit(v("sms.smtp.server"), gbSmtp), "edSmtpServer");
    ui_.edSmtpPort = named(new QSpinBox(gbSmtp), "edSmtpPort");
    ui_.edSmtpPort->setRange(0, 65535); // any TCP port
    // Port 25 is the fallback when the record has no port.
    ui_.edSmtpPort->setValue(GetRecordInt(QStringLiteral("sms.smtp.port"), sms_, 25));
    ui_.edSmtpUserID = named(new QLineEdit(v("sms.smtp.userid"), gbSmtp), "edSmtpUserID");
    ui_.edSmtpPassword = named(new QLineEdit(v("sms.smtp.password"), gbSmtp), "edSmtpPassword");
    ui_.edSmtpPassword->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : { ui_.edSmtpServer, ui_.edSmtpUserID, ui_.edSmtpPassword })
        e->setMinimumWidth(200);
    auto* smtp = new QFormLayout(gbSmtp);
    smtp->addRow(QStringLiteral("Server för utgående e-post"), ui_.edSmtpServer);
    smtp->addRow(QStringLiteral("Port"), ui_.edSmtpPort);
    smtp->addRow(QStringLiteral("Användarnamn"), ui_.edSmtpUserID);
    smtp->addRow(QStringLiteral("Lösenord"), ui_.edSmtpPassword);

    auto* gbProvider = named(new QGroupBox(QStringLiteral("Leverantör"), this), "gbProvider");
    ui_.edSmtpProvider = named(new QLineEdit(v("sms.smtp.provider"), gbProvider), "edSmtpProvider");
    ui_.edSmtpSender = named(new QLineEdit(v("sms.smtp.sender"), gbProvider), "edSmtpSender");
    ui_.edSmtpProvider->setMinimumWidth(200);
    ui_.edSmtpSender->setMinimumWidth(200);
    auto* provider = new QFormLayout(gbProvider);
    provider->addRow(QStringLiteral("Domännamn"), ui_.edSmtpProvider);
    provider->addRow(QStringLiteral("Skicka med denna e-postadress"), ui_.edSmtpSender);

    auto* gbMessage = named(new QGroupBox(QStringLiteral("Meddelade"), this), "gbMessage");
    ui_.edSubject = named(new QTextEdit(gbMessage), "edSubject");
    ui_.edSubject->setAcceptRichText(false);
    // The subject is a text edit so that its placeholders can be highlighted; the fixed height,
    // the missing wrap and the hidden scroll bar make it look like a single line.
    ui_.edSubject->setFixedHeight(ui_.edSubject->fontMetrics().height() + 12);
    ui_.edSubject->setLineWrapMode(QTextEdit::NoWrap);
    ui_.edSubject->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui_.meBody = named(new QTextEdit(gbMessage), "meBody");
    ui_.meBody->setAcceptRichText(false);
    ui_.meBody->setMinimumSize(380, 120);
    ui_.btData = named(new QToolButton(gbMessage), "btData");
    ui_.btData->setText(QStringLiteral("Infoga datafält"));
    // The button must not take the focus: focusChanged would then forget which text the field is
    // to be inserted into.
    ui_.btData->setFocusPolicy(Qt::NoFocus);
    ui_.btData->setEnabled(false);
    auto* message = new QGridLayout(gbMessage);
    message->addWidget(new QLabel(QStringLiteral("Rubrik"), gbMessage), 0, 0);
    message->addWidget(ui_.edSubject, 0, 1);
    message->addWidget(new QLabel(QStringLiteral("Text"), gbMessage), 1, 0, Qt::AlignTop);
    message->addWidget(ui_.meBody, 1, 1);
    message->addWidget(ui_.btData, 2, 1, Qt::AlignLeft);

    auto* gbNumber = named(new QGroupBox(QStringLiteral("Mobilnummerfält"), this), "gbNumber");
    ui_.cbNumberFld = named(new QComboBox(gbNumber), "cbNumberFld");
    // Stays -1 when the stored field is not in the list, which leaves the box without a choice, so
    // btOKClick asks for one.
    int selected = -1;
    for (const auto& [key, caption] : fieldEntries(numberFields)) {
        if (TextEquals(key, v("sms.numberfield")))
            selected = ui_.cbNumberFld->count(); // the last that matches
        // Filled in step with the combo box, so an index in the box finds its key here.
        numberKeys_ << key;
        ui_.cbNumberFld->addItem(caption);
    }
    ui_.cbNumberFld->setCurrentIndex(selected);
    auto* number = new QHBoxLayout(gbNumber);
    number->addWidget(ui_.cbNumberFld, 1);

    ui_.edSubject->setPlainText(TranslatePlaceholders(v("sms.subject"), mergeFields_, true));
    // Line breaks in the body are stored as the character 0xFF and are restored here; btOKClick
    // does the reverse.
    ui_.meBody->setPlainText(TranslatePlaceholders(
        QString(v("sms.body")).replace(QChar(0xFF), QStringLiteral("\n")), mergeFields_, true));
    for (QTextEdit* edit : { ui_.edSubject, ui_.meBody }) {
        // The texts were set before the signal is connected, so the first highlighting has to be
        // done by hand.
        HighlightPlaceholders(edit);
        connect(edit, &QTextEdit::textChanged, this, [edit] { HighlightPlaceholders(edit); });
    }
    connect(ui_.btData, &QToolButton::clicked, this, &TdlgWifiSmsSettings::btDataClick);
    // The signal comes from the application and outlasts the dialog's own part, so the connection
    // is kept for the destructor to cut.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui_.cbMethod);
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

// Remembers which of the two texts had the focus last, as the target for btDataClick. Moving to
// another widget forgets it, but a null pointer, sent when no widget has the focus, as when the
// user switches to another application, leaves it in place.
void TdlgWifiSmsSettings::focusChanged(QWidget* now)
{
    if (now == ui_.edSubject || now == ui_.meBody)
        lastEdit_ = static_cast<QTextEdit*>(now);
    else if (now != nullptr)
        lastEdit_ = nullptr;
    ui_.btData->setEnabled(lastEdit_ != nullptr);
}

void TdlgWifiSmsSettings::btDataClick()
{
    // The slot can also be reached by a call without a target, and then there is nowhere to
    // insert.
    if (!lastEdit_)
        return;
    // The fields show their placeholders by caption, so the list offers captions.
    QStringList captions;
    for (const auto& entry : fieldEntries(mergeFields_))
        captions << entry.second;
    EditFieldAtCursor(captions.join(QLatin1Char('\t')), lastEdit_);
}

// Checks the required fields from top to bottom and stops with one message at the first that is
// missing. Only a complete form is written to sms_ and accepted, so after a message the record is
// still unchanged.
void TdlgWifiSmsSettings::btOKClick()
{
    const std::pair<QLineEdit*, const char*> required[] = {
        { ui_.edSmtpServer, "Du har inte angivit Server för utgående e-post." },
        { ui_.edSmtpProvider, "Du har inte angivit Leverantörens domännamn." },
        { ui_.edSmtpSender, "Du har inte angivit vilken e-postadress som meddelandet ska skickas med." }
    };
    // Blanks alone count as empty, in line with the trimming when these three are stored.
    for (const auto& [edit, message] : required) {
        if (edit->text().trimmed().isEmpty()) {
            InfoBox(QString::fromUtf8(message));
            return;
        }
    }
    // A missing choice has index -1, for which numberKeys_ would give an empty key.
    if (ui_.cbNumberFld->currentIndex() < 0) {
        InfoBox(QStringLiteral("Du har inte angivit vilket fält som mobilnumret står i."));
        return;
    }
    if (ui_.meBody->toPlainText().trimmed().isEmpty()) {
        InfoBox(QStringLiteral("Du har inte skrivit någon meddelandetext."));
        return;
    }
    // Starts from the record that was passed in, so other keys in it are kept. The user name and
    // password are stored as typed, without trimming.
    QString r = sms_;
    const auto set = [&r](const char* key, const QString& value) { r = SetRecordValue(QString::fromLatin1(key), value, r); };
    set("sms.smtp.server", ui_.edSmtpServer->text().trimmed());
    set("sms.smtp.port", QString::number(ui_.edSmtpPort->value()));
    set("sms.smtp.userid", ui_.edSmtpUserID->text());
    set("sms.smtp.password", ui_.edSmtpPassword->text());
    set("sms.smtp.provider", ui_.edSmtpProvider->text().trimmed());
    set("sms.smtp.sender", ui_.edSmtpSender->text().trimmed());
    set("sms.numberfield", numberKeys_.value(ui_.cbNumberFld->currentIndex()));
    // A TAB would end the value inside the record.
    set("sms.subject",
        TranslatePlaceholders(
            ui_.edSubject->toPlainText().replace(QLatin1Char('\t'), QLatin1Char(' ')), mergeFields_, false));
    // Tabs go first, then line breaks become 0xFF, so a body of two lines, "Hej" and "Kod", is
    // stored as one value with that character between them.
    QString body = ui_.meBody->toPlainText().replace(QLatin1Char('\t'), QLatin1Char(' '));
    set("sms.body", TranslatePlaceholders(body.replace(QLatin1Char('\n'), QChar(0xFF)), mergeFields_, false));
    sms_ = r;
    accept();
}

// The caller's record is overwritten only when the dialog is accepted; after a cancel it is
// untouched.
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
    // Each record becomes one row. The dialog knows nothing of the controller: deleting goes
    // through remove_, which returns true when the account is gone and otherwise fills in the
    // error text.
    setObjectName(QStringLiteral("dlgCiscoUsersISE"));
    setWindowTitle(QStringLiteral("Cisco - konton"));
    ui_.btDelete = named(new QToolButton(this), "btDelete");
    ui_.btDelete->setText(QStringLiteral(" Ta bort "));
    ui_.btDelete->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui_.btDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    ui_.ListView1 = named(new QTreeWidget(this), "ListView1");
    ui_.ListView1->setRootIsDecorated(false);
    ui_.ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui_.ListView1->setHeaderLabels({ QStringLiteral("AnvändarID"), QStringLiteral("Plats"),
        QStringLiteral("Typ"), QStringLiteral("Skapat"), QStringLiteral("Giltigt from"),
        QStringLiteral("Giltigt tom"), QStringLiteral("Beskrivning") });
    for (const QString& r : records) {
        const auto v = [&](const char* key) { return GetRecordValue(QString::fromLatin1(key), r); };
        // Column 0 holds the user name and is also what btDeleteClick passes to remove_, so it
        // must stay the plain name. The last column joins first and last name; trimming removes
        // the space left over when one of them is missing.
        auto* item = new QTreeWidgetItem(ui_.ListView1,
            { v("userName"), v("location"), v("guestType"), IseDateTimeText(v("creationTime")),
                IseDateTimeText(v("fromDate")), IseDateTimeText(v("toDate")),
                (v("firstName") + QLatin1Char(' ') + v("lastName")).trimmed() });
        item->setData(0, Qt::UserRole, v("validDays"));
    }
    // Done after the rows are added, since the widths are taken from the contents.
    for (int c = 0; c < ui_.ListView1->columnCount(); ++c)
        ui_.ListView1->resizeColumnToContents(c);
    ui_.ListView1->setMinimumSize(720, 260);

    auto* menu = new QMenu(ui_.ListView1);
    QAction* deleteItem = menu->addAction(QStringLiteral("Ta bort"));
    deleteItem->setShortcut(QKeySequence::Delete);
    // The Delete key works while the list or a widget inside it has the focus, not in the whole
    // dialog. For that the action must also be added to the list itself, as is done next.
    deleteItem->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ui_.ListView1->addAction(deleteItem);
    ui_.ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_.ListView1, &QTreeWidget::customContextMenuRequested, this,
        [this, menu, deleteItem](const QPoint& at) {
            deleteItem->setEnabled(!ui_.ListView1->selectedItems().isEmpty());
            // The position arrives in the coordinates of the list's viewport, while a popup menu
            // is placed in screen coordinates.
            menu->popup(ui_.ListView1->viewport()->mapToGlobal(at));
        });
    connect(deleteItem, &QAction::triggered, this, &TdlgCiscoUsersISE::btDeleteClick);
    connect(ui_.btDelete, &QToolButton::clicked, this, &TdlgCiscoUsersISE::btDeleteClick);
    connect(ui_.ListView1, &QTreeWidget::itemSelectionChanged, this, &TdlgCiscoUsersISE::updateEnabled);

    auto* close = named(new QPushButton(QStringLiteral("Stäng"), this), "btClose");
    // Closing accepts the dialog, but nothing depends on the result: the deletions have been
    // carried out by then.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui_.btDelete, 0, Qt::AlignLeft);
    outer->addWidget(ui_.ListView1, 1);
    outer->addWidget(close, 0, Qt::AlignRight);
    updateEnabled();
}

// The button follows the selection; the constructor calls this once for the start, when no row is
// selected.
void TdlgCiscoUsersISE::updateEnabled()
{
    ui_.btDelete->setEnabled(!ui_.ListView1->selectedItems().isEmpty());
}

// Tries each selected row by itself, so one failure does not stop the others. Deleted accounts
// leave the list, failed ones stay, and the errors are collected into a single message at the end.
// With nothing selected it does nothing.
void TdlgCiscoUsersISE::btDeleteClick()
{
    QStringList failures;
    // Goes from the bottom up because a deletion shifts the rows below it: after row 3 is removed,
    // rows 0 to 2 keep their numbers. Going upwards in number would skip the row after each
    // deleted one.
    for (int row = ui_.ListView1->topLevelItemCount() - 1; row >= 0; --row) {
        QTreeWidgetItem* item = ui_.ListView1->topLevelItem(row);
        if (!item->isSelected())
            continue;
        QString error;
        // Deleting the item also takes it out of the tree. This comes only after a successful
        // remove, so the list does not lose an account whose delete failed.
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

// Binds the dialog's delete to the controller described by the settings. The lambda holds its own
// copy of them, so all deletes in this dialog use the same connection data.
void ShowCiscoIseUsers(const QString& settings, const QStringList& records, QWidget* parent)
{
    TdlgCiscoUsersISE dialog(
        records,
        [settings](const QString& name, QString* error) { return CiscoDeleteUserISE(settings, name, QString(), error); },
        parent);
    dialog.exec();
}

// Registers the controllers and the voucher print hooks. The ISE controller gets its account
// window as a callback, which keeps that class free of user interface code.
void InstallWifiModules(const QString& layoutFolder)
{
    InstallWifiController(WifiCisco, std::make_shared<CiscoIseController>([](const QString& settings, const QStringList& records) {
        ShowCiscoIseUsers(settings, records);
    }));
    InstallWifiController(WifiNomadix, std::make_shared<NomadixController>());
    InstallWifiController(WifiNexus, std::make_shared<NexusController>());
    InstallWifiPrintHooks(WifiVoucherPrintHooks(layoutFolder));
}

// The list goes to the SMS dialog, which splits it at tabs and reads each entry as key=caption.
QString WifiNumberFields()
{
    return PersonFieldsInOrder(true);
}

// Adds the Wi-Fi values to the layout's merge fields, so an SMS text can use both.
QString WifiMergeFields(const QString& layoutDataFields)
{
    QString list = layoutDataFields;
    // A separator is added only where one is missing: "A=B" becomes "A=B", a tab and
    // "WlanSSID=...", while an empty list gets no leading tab.
    if (!list.isEmpty() && !list.endsWith(QLatin1Char('\t')))
        list += QLatin1Char('\t');
    return list
        + QStringLiteral("WlanSSID=Wlan SSID\tWlanSSIDPassword=Wlan SSID lösenord\tWlanUser=Wlan Användare\t"
                         "WlanPassword=Wlan Lösenord\tWlanValid=Wlan Giltighet\t");
}

// Runs the whole edit and save. False means that the network check failed at the start or the user
// cancelled. True means that the settings were accepted and are in use, not that they were saved;
// a failed save is shown to the user and its reason put in error, if given.
bool WifiSettingsCommand(const QString& layoutFolder, QString* error, QWidget* parent)
{
    if (!EnsureNetworkAlive())
        return false;
    if (!EditWifiSettings(layoutFolder, WifiNumberFields(), WifiMergeFields(LayoutDataFields()), parent))
        return false;
    QString why;
    // The network is checked again because the dialog may have been open for a long time; if the
    // check fails, no save is tried.
    if (EnsureNetworkAlive() && !SaveWifiSettings(&why)) {
        MsgBox(QStringLiteral("Wi-Fi-inställningarna kunde inte sparas: ") + why, MB_ICONERROR);
        if (error)
            *error = why;
    }
    return true;
}

/*
 * Builds and runs a modal about dialog with a picture, a version, two clickable links, an info
 * line and the size of the memory. ShowAbout creates the dialog, lets prepare fill in the caller's
 * texts and waits until it is closed. The default link texts and the URL opener are kept in one
 * AboutState shared by the whole program. The constructor reads the texts, so SetAboutDefaultLinks
 * must run before ShowAbout, while the opener is looked up at each click. The free functions at
 * the end supply the memory figure and the user and machine details.
 */
#include "aboutbox.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkInterface>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "foundation/datetimevalue.h"
#include "foundation/delphiformat.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/rounding.h"
#include "foundation/system.h"
#include "foundation/textformat.h"
#include "hoverwidgets.h"
#include "translateform.h"

namespace {

struct AboutState {
    // The maker's addresses are set by the program (SetAboutDefaultLinks).
    QString web;
    QString mail;
    std::function<bool(const QString&)> opener;
};

// The static is built on first use, so the setters also work during start-up, before main. Nothing
// here locks: keep the setters on the thread that runs the dialog.
AboutState& about()
{
    static AboutState s;
    return s;
}

// A set opener replaces the desktop service altogether; when it returns false there is no second
// try.
bool openUrl(const QString& url)
{
    if (about().opener)
        return about().opener(url);
    return QDesktopServices::openUrl(QUrl(url));
}

const QColor kLinkColor(Qt::darkBlue); // navy
const QColor kHoverColor(Qt::blue);

void setLinkColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

TdlgImAbout::TdlgImAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dlgImAbout"));
    setWindowTitle(QStringLiteral("Om"));

    ui_.Panel1 = new QFrame(this);
    ui_.Panel1->setObjectName(QStringLiteral("Panel1"));
    ui_.Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ui_.Panel1->setFixedHeight(130);
    ui_.Image2 = new QLabel(ui_.Panel1);
    ui_.Image2->setObjectName(QStringLiteral("Image2"));
    ui_.Image2->setScaledContents(true);
    auto* panel1Layout = new QVBoxLayout(ui_.Panel1);
    panel1Layout->setContentsMargins(2, 2, 2, 2);
    panel1Layout->addWidget(ui_.Image2);

    ui_.laVersion = new QLabel(QStringLiteral("Version: "), this);
    ui_.laVersion->setObjectName(QStringLiteral("laVersion"));
    ui_.laVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    QFont linkFont = font();
    linkFont.setBold(true);
    ui_.Label1 = new QLabel(QStringLiteral("Websida:"), this);
    ui_.Label1->setObjectName(QStringLiteral("Label1"));
    ui_.VryLabel1 = new VryLabel(this);
    ui_.VryLabel1->setObjectName(QStringLiteral("VryLabel1"));
    ui_.Label2 = new QLabel(QStringLiteral("E-post:"), this);
    ui_.Label2->setObjectName(QStringLiteral("Label2"));
    ui_.VryLabel2 = new VryLabel(this);
    ui_.VryLabel2->setObjectName(QStringLiteral("VryLabel2"));
    // Both links share the hover slots, which get the label as an argument and so need not know
    // which link it is.
    for (VryLabel* link : { ui_.VryLabel1, ui_.VryLabel2 }) {
        link->setAlignment(Qt::AlignCenter);
        link->setFont(linkFont);
        link->setCursor(Qt::PointingHandCursor);
        setLinkColor(link, kLinkColor);
        connect(link, &VryLabel::mouseEnter, this, &TdlgImAbout::LinkMouseEnter);
        connect(link, &VryLabel::mouseLeave, this, &TdlgImAbout::LinkMouseLeave);
    }
    ui_.VryLabel1->setText(about().web);
    ui_.VryLabel2->setText(about().mail);
    connect(ui_.VryLabel1, &VryLabel::clicked, this, &TdlgImAbout::VryLabel1Click);
    connect(ui_.VryLabel2, &VryLabel::clicked, this, &TdlgImAbout::VryLabel2Click);

    ui_.laInfo = new QLabel(this);
    ui_.laInfo->setObjectName(QStringLiteral("laInfo"));
    ui_.laInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    ui_.Image1 = new VryLabel(this);
    ui_.Image1->setObjectName(QStringLiteral("Image1"));
    // A transparent picture of fixed size makes a spot that cannot be seen but can be clicked;
    // Image1Click then shows the user and machine details.
    QPixmap clear(15, 9);
    clear.fill(Qt::transparent);
    ui_.Image1->setPixmap(clear);
    ui_.Image1->setFixedSize(15, 9);
    connect(ui_.Image1, &VryLabel::clicked, this, &TdlgImAbout::Image1Click);

    // links and infoRow start without a parent. addLayout hands them to body, and body to outer,
    // so they are freed with the dialog.
    auto* links = new QGridLayout();
    links->setHorizontalSpacing(8);
    links->addWidget(ui_.Label1, 0, 0);
    links->addWidget(ui_.VryLabel1, 0, 1);
    links->addWidget(ui_.Label2, 1, 0);
    links->addWidget(ui_.VryLabel2, 1, 1);
    links->setColumnStretch(1, 1);

    auto* infoRow = new QHBoxLayout();
    infoRow->addWidget(ui_.Image1, 0, Qt::AlignBottom);
    infoRow->addWidget(ui_.laInfo, 1);

    ui_.Panel2 = new QFrame(this);
    ui_.Panel2->setObjectName(QStringLiteral("Panel2"));
    ui_.Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ui_.Label3 = new QLabel(QStringLiteral("Fysiskt minne tillgängligt:"), ui_.Panel2);
    ui_.Label3->setObjectName(QStringLiteral("Label3"));
    ui_.laMem = new QLabel(ui_.Panel2);
    ui_.laMem->setObjectName(QStringLiteral("laMem"));
    ui_.laMem->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui_.laMem->setMinimumWidth(80);
    ui_.btOK = new QPushButton(QStringLiteral("OK"), ui_.Panel2);
    ui_.btOK->setObjectName(QStringLiteral("btOK"));
    ui_.btOK->setDefault(true);
    connect(ui_.btOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout(ui_.Panel2);
    bottom->setContentsMargins(8, 6, 8, 6);
    bottom->addWidget(ui_.Label3);
    bottom->addWidget(ui_.laMem);
    bottom->addStretch(1);
    bottom->addWidget(ui_.btOK);

    auto* body = new QVBoxLayout();
    body->setContentsMargins(10, 10, 10, 6);
    body->setSpacing(6);
    body->addWidget(ui_.Panel1);
    body->addWidget(ui_.laVersion);
    body->addLayout(links);
    body->addLayout(infoRow);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    outer->addLayout(body);
    outer->addWidget(ui_.Panel2);
    setFixedWidth(420);

    // Called when the widgets have their names and captions. laMem is still empty at this point
    // and gets its figure afterwards.
    TranslateForm(this, QStringLiteral("VryLabel1;VryLabel2"));
    ui_.laMem->setText(MemoryText(PhysicalMemoryBytes()));
}

// Call this once per dialog, before it is shown: the version is appended to the caption already in
// laVersion, so a second call would add a second version. An empty web or mail text keeps the
// default set by the constructor, and a null picture leaves Image2 as it is.
void TdlgImAbout::prepare(const QString& webText, const QString& mailText, const QString& version,
    const QString& infoText, bool showFileDate, const QPixmap& picture)
{
    if (!picture.isNull())
        ui_.Image2->setPixmap(picture);
    ui_.laVersion->setText(ui_.laVersion->text() + QLatin1Char(' ') + version);
    if (!webText.isEmpty())
        ui_.VryLabel1->setText(webText);
    if (!mailText.isEmpty())
        ui_.VryLabel2->setText(mailText);
    // A link with no address is no link: its caption goes with it.
    for (auto [caption, link] :
        { std::pair<QLabel*, VryLabel*> { ui_.Label1, ui_.VryLabel1 }, { ui_.Label2, ui_.VryLabel2 } }) {
        // This must come after both link texts are settled, since the text of the label decides
        // whether its row is shown.
        caption->setVisible(!link->text().isEmpty());
        link->setVisible(!link->text().isEmpty());
    }
    // A given infoText wins over the file date. When the program file is not found, the date line
    // holds its caption alone.
    if (!infoText.isEmpty()) {
        ui_.laInfo->setText(infoText);
    } else if (showFileDate) {
        const QFileInfo program(ModuleFileName());
        const QString stamp = program.exists()
            ? FormatDelphiDateTime(QStringLiteral("ddddd t"), ToDateTimeValue(program.lastModified()))
            : QString();
        ui_.laInfo->setText(QStringLiteral("Datum: ") + stamp);
    } else {
        ui_.laInfo->clear();
    }
    // The width is fixed, so this fits the height to the texts and hidden rows above and has to
    // come last.
    adjustSize();
}

void TdlgImAbout::VryLabel1Click()
{
    // The scheme is added here, so the label must hold the address without one.
    openUrl(QStringLiteral("http://") + ui_.VryLabel1->text());
}

void TdlgImAbout::VryLabel2Click()
{
    openUrl(QStringLiteral("mailto:") + ui_.VryLabel2->text());
}

void TdlgImAbout::Image1Click()
{
    InfoBox(WhoAmIText());
}

void TdlgImAbout::LinkMouseEnter(VryLabel* sender)
{
    setLinkColor(sender, kHoverColor);
}

void TdlgImAbout::LinkMouseLeave(VryLabel* sender)
{
    setLinkColor(sender, kLinkColor);
}

// Blocks until the dialog is closed and returns true however that happened, so the result does not
// tell OK from the close button.
bool ShowAbout(const QString& webText, const QString& mailText, const QString& version,
    const QString& infoText, bool showFileDate, const QPixmap& picture)
{
    TdlgImAbout dialog;
    dialog.prepare(webText, mailText, version, infoText, showFileDate, picture);
    dialog.exec();
    return true;
}

void SetAboutDefaultLinks(const QString& webText, const QString& mailText)
{
    about().web = webText;
    about().mail = mailText;
}

// An empty function brings back the desktop service. The change also reaches a dialog that is
// already open.
void SetAboutUrlOpener(std::function<bool(const QString& url)> opener)
{
    about().opener = std::move(opener);
}

// Returns the MemTotal figure in bytes, or 0 when the file cannot be opened, has no such line or
// holds no readable number there. A line with 16777216 kB gives 16777216 * 1024 = 17179869184.
qint64 PhysicalMemoryBytes()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // procfs files report no size, so atEnd() cannot be trusted: read it whole.
    const QList<QByteArray> lines = meminfo.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith("MemTotal:"))
            continue;
        // 9 is the length of "MemTotal:". simplified() folds the run of blanks, so part 0 is the
        // number and part 1 the unit. With no unit, value(1) is empty and the number is taken as
        // bytes.
        const QList<QByteArray> parts = line.mid(9).simplified().split(' ');
        bool ok = false;
        const qint64 value = parts.value(0).toLongLong(&ok);
        if (!ok || value < 0)
            return 0;
        const QByteArray unit = parts.value(1).toLower();
        if (unit == "kb")
            return value * 1024;
        if (unit == "mb")
            return value * 1024 * 1024;
        return value;
    }
    return 0;
}

QString MemoryText(qint64 bytes)
{
    // 17179869184 / 1048576 is 16384, which %.0n writes without decimals and groups as 16 384
    // where the thousand separator is a space.
    const qint64 megabytes = RoundHalfEven(double(bytes) / 1048576.0);
    return FormatTextOrAsIs(QStringLiteral("%.0n"), { double(megabytes) }) + QStringLiteral(" MB");
}

// Each match overwrites the one before, so with several network cards the last IPv4 address in the
// order of allInterfaces() is returned. The text is empty when no running interface outside
// loopback has one.
QString LocalIpAddress()
{
    QString last;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nic : interfaces) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                last = ip.toString();
        }
    }
    return last;
}

// The LocalIP line comes last and ends after its caption when LocalIpAddress finds nothing.
QString WhoAmIText()
{
    return QStringLiteral("Username: ") + WindowsUserName() + QStringLiteral("\r\n")
        + QStringLiteral("Domain: ") + UserDomain() + QStringLiteral("\r\n") + QStringLiteral("Machine: ")
        + ComputerName() + QStringLiteral("\r\n") + QStringLiteral("LocalIP: ") + LocalIpAddress();
}

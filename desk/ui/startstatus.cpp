#include "desk/ui/startstatus.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>

#include "foundation/prompt.h"

namespace {

struct StatusState {
    QPointer<TdlgImStatus> window;
    QString version;
    QColor versionColour;
    int alphaBlend = 0;
};

StatusState& state()
{
    static StatusState s;
    return s;
}

constexpr int kStatusHeight = 28;
constexpr int kInfoHeight = 22;
constexpr int kPlainWidth = 360;

} // namespace

TdlgImStatus::TdlgImStatus(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("dlgImStatus"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    paImage = new QFrame(this);
    paImage->setObjectName(QStringLiteral("paImage"));
    auto* imageLayout = new QVBoxLayout(paImage);
    imageLayout->setContentsMargins(4, 4, 4, 4);
    Image1 = new QLabel(paImage);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    imageLayout->addWidget(Image1);
    laVer = new QLabel(paImage);
    laVer->setObjectName(QStringLiteral("laVer"));
    laVer->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    imageLayout->addWidget(laVer);
    layout->addWidget(paImage, 1);

    paInfo = new QLabel(this);
    paInfo->setObjectName(QStringLiteral("paInfo"));
    paInfo->setAlignment(Qt::AlignCenter);
    paInfo->setWordWrap(true);
    layout->addWidget(paInfo);

    paStatus = new QLabel(this);
    paStatus->setObjectName(QStringLiteral("paStatus"));
    paStatus->setAlignment(Qt::AlignCenter);
    paStatus->setFrameShape(QFrame::StyledPanel);
    paStatus->setFixedHeight(kStatusHeight);
    layout->addWidget(paStatus);
    setAttribute(Qt::WA_DeleteOnClose);
}

void SetStartStatusVersion(const QString& text)
{
    state().version = text;
}
QString StartStatusVersion()
{
    return state().version;
}
void SetStartStatusVersionColour(const QColor& colour)
{
    state().versionColour = colour;
}
void SetStartStatusAlphaBlend(int value)
{
    state().alphaBlend = value;
}

TdlgImStatus* StartStatusWindow()
{
    return state().window;
}

void ShowStartStatus(
    const QString& title, const QString& message, const QString& info, const QPixmap& picture)
{
    StatusState& s = state();
    if (!s.window) {
        auto* window = new TdlgImStatus();
        s.window = window;
        window->setWindowTitle(title.isEmpty() ? Prompt::applicationTitle() : title);
        QPalette palette = window->laVer->palette();
        palette.setColor(QPalette::WindowText,
            s.versionColour.isValid()
                ? s.versionColour
                : QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
        window->laVer->setPalette(palette);
        window->laVer->setText(s.version);
        window->paInfo->setText(info);
        const int infoHeight = info.isEmpty() ? 0 : kInfoHeight;
        window->paInfo->setFixedHeight(infoHeight);
        window->paInfo->setVisible(!info.isEmpty());
        if (!picture.isNull()) {
            window->Image1->setPixmap(picture);
            window->setFixedSize(picture.width() + 8, picture.height() + kStatusHeight + infoHeight + 8);
        } else {
            window->paImage->hide();
            window->setFixedSize(kPlainWidth, kStatusHeight + infoHeight);
        }
        if (s.alphaBlend > 0)
            window->setWindowOpacity(s.alphaBlend / 255.0);
        window->show();
        window->repaint();
    }
    s.window->paStatus->setText(message);
    s.window->paStatus->repaint();
}

void ShowStartStatusMessage(const QString& message, const QPixmap& picture)
{
    ShowStartStatus(Prompt::applicationTitle(), message, QString(), picture);
}

void SetStartStatusText(const QString& message)
{
    if (TdlgImStatus* window = state().window) {
        window->paStatus->setText(message);
        window->paStatus->repaint();
        return;
    }
    ShowStartStatusMessage(message, QPixmap());
}

void CloseStartStatus()
{
    if (TdlgImStatus* window = state().window) {
        state().window = nullptr;
        window->close(); // deletes itself
    }
}

/*
 * Builds the start-up status window and drives it through free functions that share one
 * process-wide state. The version, colour and alpha setters only store their values;
 * ShowStartStatus reads them when it creates the window, so they must be set before that. Later
 * messages reach the open window through setStatus, until CloseStartStatus lets go of it.
 */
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
    // Becomes null by itself when the window is destroyed, so a later call creates a new one
    // instead of using a dead pointer.
    QPointer<TdlgImStatus> window;
    QString version;
    // Invalid until set, which makes ShowStartStatus fall back to the palette's disabled text
    // colour.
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

    ui_.paImage = new QFrame(this);
    ui_.paImage->setObjectName(QStringLiteral("paImage"));
    auto* imageLayout = new QVBoxLayout(ui_.paImage);
    // These 4 pixels on each side are the 8 added to the picture's width and height in
    // ShowStartStatus.
    imageLayout->setContentsMargins(4, 4, 4, 4);
    ui_.Image1 = new QLabel(ui_.paImage);
    ui_.Image1->setObjectName(QStringLiteral("Image1"));
    ui_.Image1->setAlignment(Qt::AlignCenter);
    imageLayout->addWidget(ui_.Image1);
    // The label sits inside the picture panel, so hiding the panel hides the version as well.
    ui_.laVer = new QLabel(ui_.paImage);
    ui_.laVer->setObjectName(QStringLiteral("laVer"));
    ui_.laVer->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    imageLayout->addWidget(ui_.laVer);
    layout->addWidget(ui_.paImage, 1);

    ui_.paInfo = new QLabel(this);
    ui_.paInfo->setObjectName(QStringLiteral("paInfo"));
    ui_.paInfo->setAlignment(Qt::AlignCenter);
    ui_.paInfo->setWordWrap(true);
    layout->addWidget(ui_.paInfo);

    ui_.paStatus = new QLabel(this);
    ui_.paStatus->setObjectName(QStringLiteral("paStatus"));
    ui_.paStatus->setAlignment(Qt::AlignCenter);
    ui_.paStatus->setFrameShape(QFrame::StyledPanel);
    ui_.paStatus->setFixedHeight(kStatusHeight);
    layout->addWidget(ui_.paStatus);
    // Closing frees the window, so it must be created with new.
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

void TdlgImStatus::setVersion(const QString& text, const QColor& colour)
{
    QPalette palette = ui_.laVer->palette();
    palette.setColor(QPalette::WindowText, colour);
    ui_.laVer->setPalette(palette);
    ui_.laVer->setText(text);
}

void TdlgImStatus::setInfo(const QString& info, int height)
{
    ui_.paInfo->setText(info);
    ui_.paInfo->setFixedHeight(height);
    ui_.paInfo->setVisible(!info.isEmpty());
}

void TdlgImStatus::setPicture(const QPixmap& picture)
{
    if (picture.isNull())
        ui_.paImage->hide();
    else
        ui_.Image1->setPixmap(picture);
}

void TdlgImStatus::setStatus(const QString& message)
{
    ui_.paStatus->setText(message);
    // Paints now instead of waiting for the event loop, which may not run while start-up work is
    // going on.
    ui_.paStatus->repaint();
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
        window->setVersion(s.version,
            s.versionColour.isValid()
                ? s.versionColour
                : QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
        const int infoHeight = info.isEmpty() ? 0 : kInfoHeight;
        window->setInfo(info, infoHeight);
        window->setPicture(picture);
        // A 300 x 200 picture with an information line gives 308 x 258 (200 + 28 + 22 + 8); with
        // neither, the window is 360 x 28.
        if (!picture.isNull())
            window->setFixedSize(picture.width() + 8, picture.height() + kStatusHeight + infoHeight + 8);
        else
            window->setFixedSize(kPlainWidth, kStatusHeight + infoHeight);
        // 128 gives an opacity of about 0.5; 0 skips the call, so the window stays opaque rather
        // than invisible.
        if (s.alphaBlend > 0)
            window->setWindowOpacity(s.alphaBlend / 255.0);
        window->show();
        window->repaint();
    }
    s.window->setStatus(message);
}

void ShowStartStatusMessage(const QString& message, const QPixmap& picture)
{
    ShowStartStatus(Prompt::applicationTitle(), message, QString(), picture);
}

void SetStartStatusText(const QString& message)
{
    if (TdlgImStatus* window = state().window) {
        window->setStatus(message);
        return;
    }
    // With no window open, the message opens a plain one without picture or information line.
    ShowStartStatusMessage(message, QPixmap());
}

void CloseStartStatus()
{
    if (TdlgImStatus* window = state().window) {
        // Cleared before closing because Qt defers the deletion; otherwise a call made in between
        // would still find the closing window.
        state().window = nullptr;
        window->close(); // deletes itself
    }
}

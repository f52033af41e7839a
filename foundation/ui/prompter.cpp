/*
 * Shows questions as Qt message boxes and returns the answer as an ID number. ask() builds the box
 * with createBox, runs it modally and hands it to answerOf. Dynamic properties link the two: each
 * button carries its answer, and the box carries the style for the last fallback.
 * InstallWidgetPrompter registers one shared instance with Prompt.
 */
#include "prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

constexpr const char* kAnswerProperty = "answerId";

struct ButtonSpec {
    int answer;
    const char* text;
    QMessageBox::ButtonRole role;
};

// The Swedish captions the workstations show on their message boxes.
ButtonSpec specOf(int answer)
{
    switch (answer) {
    case IDOK:
        return { IDOK, "OK", QMessageBox::AcceptRole };
    case IDCANCEL:
        return { IDCANCEL, "Avbryt", QMessageBox::RejectRole };
    case IDABORT:
        return { IDABORT, "Avbryt", QMessageBox::RejectRole };
    case IDRETRY:
        return { IDRETRY, "Försök igen", QMessageBox::AcceptRole };
    case IDIGNORE:
        return { IDIGNORE, "Ignorera", QMessageBox::AcceptRole };
    case IDYES:
        return { IDYES, "Ja", QMessageBox::YesRole };
    case IDNO:
        return { IDNO, "Nej", QMessageBox::NoRole };
    case IDTRYAGAIN:
        return { IDTRYAGAIN, "Försök igen", QMessageBox::AcceptRole };
    case IDCONTINUE:
        return { IDCONTINUE, "Fortsätt", QMessageBox::AcceptRole };
    // An unlisted answer keeps its own number behind an OK caption, so the caller still gets that
    // number back.
    default:
        return { answer, "OK", QMessageBox::AcceptRole };
    }
}

QMessageBox::Icon iconOf(int style)
{
    // The mask drops the other style flags, which would otherwise keep a case from matching.
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

QWidget* WidgetPrompter::ownerForBox()
{
    // An open modal dialog goes before the active window, so the box belongs to the dialog that is
    // taking input.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

std::unique_ptr<QMessageBox> WidgetPrompter::createBox(const PromptQuestion& question, QWidget* owner)
{
    const int style = question.style();
    auto box = std::make_unique<QMessageBox>(owner);
    box->setObjectName(QStringLiteral("MessageBox"));
    box->setWindowTitle(question.caption);
    // Callers write Windows line breaks; a lone CR would show in the label.
    QString text = question.text;
    // Pairs go first, so "a\r\nb" gets one line break. Replacing each CR first would make two and
    // show an empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box->setText(text);
    // Keeps Qt from guessing that a message with angle brackets is rich text.
    box->setTextFormat(Qt::PlainText);
    box->setIcon(iconOf(style));
    box->setWindowModality(Qt::ApplicationModal);

    const QList<int> answers = Prompt::answersOf(style);
    const int defaultId = Prompt::defaultAnswer(style);
    // Esc (and closing the box) gives what nobody-there would answer: Cancel,
    // No or Abort, or OK on a box with OK alone.
    const int escapeId = Prompt::unattendedAnswer(style);
    for (int answer : answers) {
        const ButtonSpec spec = specOf(answer);
        QPushButton* button = box->addButton(QString::fromUtf8(spec.text), spec.role);
        button->setProperty(kAnswerProperty, answer);
        if (answer == defaultId)
            box->setDefaultButton(button);
        if (answer == escapeId)
            box->setEscapeButton(button);
    }

    // With no owner window to stay in front of, the box is kept on top just as for the
    // system-modal and topmost styles.
    const bool systemModal
        = owner == nullptr || (style & MB_MODEMASK) == MB_SYSTEMMODAL || (style & MB_TOPMOST);
    if (systemModal)
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->setProperty("systemModal", systemModal);
    box->setProperty("style", style);
    return box;
}

int WidgetPrompter::answerOf(const QMessageBox& box)
{
    // The answer is read from the button's property because roles are shared: IDOK and IDRETRY
    // both use AcceptRole.
    if (const QAbstractButton* clicked = box.clickedButton()) {
        const QVariant id = clicked->property(kAnswerProperty);
        if (id.isValid())
            return id.toInt();
    }
    if (const QAbstractButton* escape = box.escapeButton()) {
        const QVariant id = escape->property(kAnswerProperty);
        if (id.isValid())
            return id.toInt();
    }
    return Prompt::unattendedAnswer(box.property("style").toInt());
}

int WidgetPrompter::ask(const PromptQuestion& question)
{
    // Without a widget application there is no one to show a box to.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        UnattendedPrompter unattended;
        return unattended.ask(question);
    }
    // Pending events run before the owner is looked up, so the choice reflects windows they open
    // or close.
    QCoreApplication::processEvents();
    std::unique_ptr<QMessageBox> box = createBox(question, ownerForBox());
    box->exec();
    return answerOf(*box);
}

void InstallWidgetPrompter()
{
    // Static because Prompt is handed a pointer, so the object has to outlive this call.
    static WidgetPrompter prompter;
    Prompt::install(&prompter);
}

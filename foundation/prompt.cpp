/*
 * Turns each message-box call into a PromptQuestion and returns the answer id of the Prompter that
 * takes it. The free functions at the end fill in captions, style bits or formatted text and end
 * in Prompt::ask, which picks between the installed prompter and a temporary UnattendedPrompter.
 * That choice, the log sink and the title live in one PromptState shared by the whole process, so
 * a setter or a Scope affects later questions from everywhere. UnattendedPrompter and an exhausted
 * ScriptedPrompter both take their answer from Prompt::unattendedAnswer.
 */
#include "prompt.h"

#include <QCoreApplication>

#include "logfile.h"
#include "textformat.h"

namespace {

struct PromptState {
    Prompter* current = nullptr;
    bool unattended = false;
    std::function<void(const QString&)> sink;
    QString title;
};

// The static is built on the first call, so code that runs during static initialisation can
// already use it.
PromptState& state()
{
    static PromptState s;
    return s;
}

QString answerName(int answer)
{
    switch (answer) {
    case IDOK:
        return QStringLiteral("OK");
    case IDCANCEL:
        return QStringLiteral("Cancel");
    case IDABORT:
        return QStringLiteral("Abort");
    case IDRETRY:
        return QStringLiteral("Retry");
    case IDIGNORE:
        return QStringLiteral("Ignore");
    case IDYES:
        return QStringLiteral("Yes");
    case IDNO:
        return QStringLiteral("No");
    case IDTRYAGAIN:
        return QStringLiteral("Try again");
    case IDCONTINUE:
        return QStringLiteral("Continue");
    default:
        return QString::number(answer);
    }
}

// A log line holds one line: the question's own line breaks become " | ".
QString oneLine(QString text)
{
    // The pair goes first: replaced one character at a time, a CR LF would leave two bars instead
    // of one.
    text.replace(QLatin1String("\r\n"), QLatin1String(" | "));
    text.replace(QLatin1Char('\n'), QLatin1String(" | "));
    text.replace(QLatin1Char('\r'), QLatin1String(" | "));
    return text;
}

} // namespace

int UnattendedPrompter::ask(const PromptQuestion& question)
{
    const int answer = Prompt::unattendedAnswer(question.style());
    // All three texts go in through a single arg call, so a "%2" inside a caption is not taken for
    // a placeholder.
    const QString line = QStringLiteral("Unattended question [%1] %2 -> %3")
                             .arg(oneLine(question.caption), oneLine(question.text), answerName(answer));
    if (state().sink)
        state().sink(line);
    else
        WriteLogLine(line);
    return answer;
}

void ScriptedPrompter::setNextAnswers(std::initializer_list<int> answers)
{
    for (int a : answers)
        answers_.append(a);
}

void ScriptedPrompter::clear()
{
    answers_.clear();
    asked_.clear();
}

int ScriptedPrompter::ask(const PromptQuestion& question)
{
    // Recorded before the queue is looked at, so asked() also holds the questions that got the
    // unattended answer.
    asked_.append(question);
    if (answers_.isEmpty())
        return Prompt::unattendedAnswer(question.style());
    return answers_.takeFirst();
}

namespace Prompt {

Prompter* current()
{
    return state().current;
}

// Only the pointer is kept: the prompter must stay alive while it is installed.
void install(Prompter* prompter)
{
    state().current = prompter;
}

bool unattended()
{
    return state().unattended;
}

void setUnattended(bool on)
{
    state().unattended = on;
}

void setLogSink(std::function<void(const QString& line)> sink)
{
    state().sink = std::move(sink);
}

QString applicationTitle()
{
    if (!state().title.isEmpty())
        return state().title;
    return QCoreApplication::applicationName();
}

void setApplicationTitle(const QString& title)
{
    state().title = title;
}

QList<int> answersOf(int style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return { IDOK, IDCANCEL };
    case MB_ABORTRETRYIGNORE:
        return { IDABORT, IDRETRY, IDIGNORE };
    case MB_YESNOCANCEL:
        return { IDYES, IDNO, IDCANCEL };
    case MB_YESNO:
        return { IDYES, IDNO };
    case MB_RETRYCANCEL:
        return { IDRETRY, IDCANCEL };
    case MB_CANCELTRYCONTINUE:
        return { IDCANCEL, IDTRYAGAIN, IDCONTINUE };
    default:
        return { IDOK }; // MB_OK and the undefined button values
    }
}

int defaultAnswer(int style)
{
    const QList<int> answers = answersOf(style);
    // The field counts from 0: MB_YESNO | MB_DEFBUTTON2 gives 0x100 >> 8 = 1, which is IDNO.
    // MB_DEFBUTTON3 on the same box gives 2, past its two buttons, so the first one, IDYES, is
    // returned.
    const int index = (style & MB_DEFMASK) >> 8;
    return index < answers.size() ? answers.at(index) : answers.first();
}

int unattendedAnswer(int style)
{
    const QList<int> answers = answersOf(style);
    // The order decides when a box has several of these: MB_YESNOCANCEL gives IDCANCEL, not IDNO.
    // The default button plays no part.
    for (int preferred : { IDCANCEL, IDNO, IDABORT })
        if (answers.contains(preferred))
            return preferred;
    return answers.first();
}

int ask(const QString& text, const QString& caption, int type, int extraType)
{
    PromptQuestion question;
    question.text = text;
    question.caption = caption.isEmpty() ? applicationTitle() : caption;
    question.type = type;
    question.extraType = extraType;
    // The flag is tested as well as the pointer, so an unattended run never reaches an installed
    // prompter.
    if (state().unattended || !state().current) {
        UnattendedPrompter unattendedPrompter;
        return unattendedPrompter.ask(question);
    }
    return state().current->ask(question);
}

// Scopes nest if they end in reverse order, since each puts back what it found. A Scope on nullptr
// makes questions unattended for its lifetime.
Scope::Scope(Prompter* prompter)
    : saved_(state().current)
{
    state().current = prompter;
}

Scope::~Scope()
{
    state().current = saved_;
}

} // namespace Prompt

int MsgBoxCaptionEx(const QString& text, const QString& caption, int type, int extraType)
{
    return Prompt::ask(text, caption, type, extraType);
}

int MsgBoxEx(const QString& text, int type, int extraType)
{
    return Prompt::ask(text, QString(), type, extraType);
}

int MsgBoxCaption(const QString& text, const QString& caption, int type)
{
    return Prompt::ask(text, caption, type, 0);
}

int MsgBox(const QString& text, int type)
{
    return Prompt::ask(text, QString(), type, 0);
}

int InfoBoxCaption(const QString& text, const QString& caption)
{
    return Prompt::ask(text, caption, MB_OK | MB_ICONINFORMATION, 0);
}

int InfoBox(const QString& text)
{
    return InfoBoxCaption(text, QString());
}

void InfoBoxes(const QStringList& texts)
{
    for (const QString& text : texts)
        InfoBox(text);
}

bool AskYesNo(const QString& text)
{
    // Every answer but IDYES counts as no, and so does an unattended run, which answers this box
    // with IDNO.
    return MsgBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int MsgBoxFmtEx(const QString& format, const QVariantList& arguments, int type, int extraType)
{
    return MsgBoxEx(FormatTextOrAsIs(format, arguments), type, extraType);
}

int MsgBoxFmt(const QString& format, const QVariantList& arguments, int type)
{
    return MsgBox(FormatTextOrAsIs(format, arguments), type);
}

int InfoBoxFmt(const QString& format, const QVariantList& arguments)
{
    return InfoBox(FormatTextOrAsIs(format, arguments));
}

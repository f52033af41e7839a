#pragma once
// Every question to the user goes through one seam, the process-wide Prompter.
// Callers keep the Windows message-box style bits and answer ids; the desk
// installs the Widgets prompter (foundation/ui/prompter.h), tests install a
// ScriptedPrompter, and with none installed or in an unattended run the
// question is logged and answered with No or Cancel, so nothing ever blocks.
// QtCore only: the data layer and the unattended modes ask through it too.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <initializer_list>

// Buttons (type & MB_TYPEMASK).
inline constexpr int MB_OK = 0x0;
inline constexpr int MB_OKCANCEL = 0x1;
inline constexpr int MB_ABORTRETRYIGNORE = 0x2;
inline constexpr int MB_YESNOCANCEL = 0x3;
inline constexpr int MB_YESNO = 0x4;
inline constexpr int MB_RETRYCANCEL = 0x5;
inline constexpr int MB_CANCELTRYCONTINUE = 0x6;
inline constexpr int MB_TYPEMASK = 0xF;
// Icons (type & MB_ICONMASK).
inline constexpr int MB_ICONHAND = 0x10;
inline constexpr int MB_ICONERROR = MB_ICONHAND;
inline constexpr int MB_ICONSTOP = MB_ICONHAND;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONEXCLAMATION = 0x30;
inline constexpr int MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr int MB_ICONASTERISK = 0x40;
inline constexpr int MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr int MB_ICONMASK = 0xF0;
// Default button (type & MB_DEFMASK): the first, second, third or fourth.
inline constexpr int MB_DEFBUTTON1 = 0x000;
inline constexpr int MB_DEFBUTTON2 = 0x100;
inline constexpr int MB_DEFBUTTON3 = 0x200;
inline constexpr int MB_DEFBUTTON4 = 0x300;
inline constexpr int MB_DEFMASK = 0xF00;
// Modality.
inline constexpr int MB_APPLMODAL = 0x0000;
inline constexpr int MB_SYSTEMMODAL = 0x1000;
inline constexpr int MB_TASKMODAL = 0x2000;
inline constexpr int MB_MODEMASK = 0x3000;
inline constexpr int MB_SETFOREGROUND = 0x10000;
inline constexpr int MB_TOPMOST = 0x40000;

// Answer ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

struct PromptQuestion {
    QString text;
    QString caption; // never empty: the application title when the caller gave none
    int type = MB_OK; // the caller's style bits
    int extraType = 0;

    int style() const { return type | extraType; }
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows or otherwise answers the question; returns an answer id.
    virtual int ask(const PromptQuestion& question) = 0;
};

// Logs the question and answers it without anyone there: No, Cancel or Abort
// where the box has such a button, else the only one (OK).
class UnattendedPrompter : public Prompter {
public:
    int ask(const PromptQuestion& question) override;
};

// For tests: answers from a queue of next answers and records every question.
// With the queue empty it answers as an unattended run would.
class ScriptedPrompter : public Prompter {
public:
    void setNextAnswer(int answer) { answers_.append(answer); }
    void setNextAnswers(std::initializer_list<int> answers);
    int pendingAnswers() const { return int(answers_.size()); }
    const QList<PromptQuestion>& asked() const { return asked_; }
    void clear();

    int ask(const PromptQuestion& question) override;

private:
    QList<int> answers_;
    QList<PromptQuestion> asked_;
};

namespace Prompt {

// The installed prompter (not owned); nullptr means the unattended answer.
Prompter* current();
void install(Prompter* prompter);

// An unattended run (a command-line mode) answers every question itself,
// whatever prompter is installed.
bool unattended();
void setUnattended(bool on);

// Where unattended questions are written; without a sink they go to the
// opt-in general log file.
void setLogSink(std::function<void(const QString& line)> sink);

// Captions boxes that have no caption of their own.
QString applicationTitle();
void setApplicationTitle(const QString& title);

// The answer ids of a style's buttons, in the order they are shown.
QList<int> answersOf(int style);
// The id of the default button (MB_DEFBUTTONn; the first when n is out of range).
int defaultAnswer(int style);
// What an unattended run answers.
int unattendedAnswer(int style);

// The one entry: resolves the caption and hands the question to the prompter.
int ask(const QString& text, const QString& caption, int type, int extraType);

// Installs a prompter for its lifetime and restores the previous one.
class Scope {
public:
    explicit Scope(Prompter* prompter);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Prompter* saved_;
};

} // namespace Prompt

// The message boxes every dialog uses; the result is the answer id.
// An empty caption means the application title.
int MsgBoxCaptionEx(const QString& text, const QString& caption, int type, int extraType);
int MsgBoxEx(const QString& text, int type, int extraType);
int MsgBoxCaption(const QString& text, const QString& caption, int type);
int MsgBox(const QString& text, int type);
int InfoBoxCaption(const QString& text, const QString& caption);
int InfoBox(const QString& text);
// Each text in its own information box, in order.
void InfoBoxes(const QStringList& texts);
// A Yes/No question box (question icon): true for Yes.
bool AskYesNo(const QString& text);
// The format is filled printf-style (FormatText); a format that does not fit
// its arguments is shown as it stands.
int MsgBoxFmtEx(const QString& format, const QVariantList& arguments, int type, int extraType);
int MsgBoxFmt(const QString& format, const QVariantList& arguments, int type);
int InfoBoxFmt(const QString& format, const QVariantList& arguments);

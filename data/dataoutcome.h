#pragma once
// How the data routines report to the user interface that called them: they
// never show anything themselves. A routine that has something to tell the
// user appends the text to the caller's message list, in the order it arose,
// and the caller shows it (through the prompter) or keeps it. A question only
// the user can answer (a missing database, tables to create, data to copy)
// is put through the caller's DataQuestion; none given answers No.
#include <QString>
#include <QStringList>

#include <functional>

using DataQuestion = std::function<bool(const QString& question)>;

inline bool AskDataQuestion(const DataQuestion& ask, const QString& question) { return ask && ask(question); }

inline void AddDataMessage(QStringList* messages, const QString& text)
{
    if (messages)
        messages->append(text);
}

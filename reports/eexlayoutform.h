#pragma once
// What the event-export layout editor shows of one ".eex" file, and the
// reading and writing between the two, apart from any widget.
//
// The editor shows field captions and stores database field names: formulas
// and picture templates are converted through the editor field list (field
// name = caption) in both directions, rules keep the field name. The settings
// record read from the file is kept, so keys the editor does not show survive
// a save of a file that has a Version key.
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

struct EexFieldRow {
    QString name;
    QString formula; // shown with captions
    QString comment;
};

struct EexRuleRow {
    QString field; // the field name as stored
    QString op;
    QString values;
};

struct EexLayoutForm {
    static constexpr int kEvents = 6; // NewP, NewC, Edit, DelC, DelP, Print

    QString settings; // as read; empty for a new layout
    int application = 0; // entry of the application selector
    QList<EexFieldRow> fields;
    QString fileDir; // as stored (program-relative or absolute)
    bool numbered = true; // "Skapa en fil per händelse"
    QString fileExt;
    QString filePrefix;
    QString fileSuffix;
    QString fileName;
    int fileNumLength = 8;
    QString separator = QStringLiteral("{Tab}");
    QString textSeparator = QStringLiteral("{ingen}");
    bool includeNames = false;
    QString photoField; // empty: "(Används ej)"
    QString signField;
    QString client;
    bool active = true;
    bool exportButton = false;
    QString formatPhoto; // shown with captions
    QString formatSign;
    QList<EexRuleRow> rules;
    QStringList replacements; // stored item texts field:from:to:options
    std::array<bool, kEvents> eventOn { true, true, true, true, true, true };
    std::array<QString, kEvents> eventValue;

    EexLayoutForm();
};

// The event keys and their default values, kinds 1 to 6.
QString EexEventKey(int index);
QString EexEventDefault(int index);
// "Ny person", "Nytt kort", "Ändring", "Ta bort kort", "Ta bort person", "Skriv ut".
QString EexEventCaption(int index);

// The separator and text-separator items the editor offers.
QStringList EexSeparatorItems();
QStringList EexTextSeparatorItems();
QStringList EexApplicationItems();
QString EexApplicationKey(int index);
int EexApplicationIndex(const QString& key);

// The caller's field list with Event, Time and User added; the editor's own
// list when the caller gives none.
QString EexEditorFieldList(const QString& callerFieldList, int application);
QString CaptionsToFieldNames(const QString& text, const QString& fieldList);
QString FieldNamesToCaptions(const QString& text, const QString& fieldList);
// The caption of a field name, the name itself when the list has none.
QString EexFieldCaption(const QString& name, const QString& fieldList);

EexLayoutForm ReadEexLayoutLines(const QStringList& lines, const QString& fieldList);
QStringList WriteEexLayoutLines(const EexLayoutForm& form, const QString& fieldList);
// The lines as the file holds them: Windows-1252, each ending CR LF.
QByteArray EexLayoutBytes(const EexLayoutForm& form, const QString& fieldList);
// The file in Windows-1252 with CR LF; false and *error when it cannot be
// read or written. Writing creates the file's folder.
bool ReadEexLayout(const QString& path, const QString& fieldList, EexLayoutForm* form, QString* error);
bool WriteEexLayout(const QString& path, const EexLayoutForm& form, const QString& fieldList, QString* error);

// The replacement item text and the list's shown "from" column.
QString EexReplacementItem(const QString& field, const QString& from, const QString& to, bool matchCase,
    bool wholeValue, bool partOfValue);
QString EexReplacementShownFrom(const QString& item);

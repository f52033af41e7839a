#pragma once
// The placeholder fields the message-template editors offer (the SMS
// template, the alert and mail texts), and the plan of the report buttons of
// the tool bar: which reports of the button list get a button, in which
// order and with which picture, and how a caption too wide for a button is
// shortened.
//
// Headless: the captions come from the data layer, the widths from the
// caller's font.
#include <QString>
#include <QStringList>

#include <functional>

// Sets name = caption (the name itself when the caption is empty) and, for
// each ";"-separated variant, "name variant" = "caption variant".
void AddTemplateField(const QString& name, const QString& caption, const QString& variants, QString& record);

// The template field record of the open database: visit fields, times with
// their date and time variants, the extra fields up to the highest one, the
// recipient's fields, the address fields when addresses are in use, group and
// date fields, and the area when areas are in use.
QString GetTemplateFields(bool areasInUse);

// Drops the last character until the text followed by "." is no wider than
// the limit (a beginning ending in a blank is passed over), then appends
// "."; empty when no beginning fits. A text that fits as it stands is the
// caller's to keep.
QString FitButtonCaption(const QString& text, int limit, const std::function<int(const QString&)>& widthOf);

struct ReportButtonEntry {
    QString name;    // the report, also the button's hint
    int position = 0; // its place in the button list (the button's Tag)
    int image = 11;  // 9 other output, 10 output to a file, 11 anything else
};

// The reports of the button list (TAB list) whose file "<name>.rep" exists
// in the folder, in list order. outputKind: the report module's output kind
// of a report (0 other output, 1 a file).
QList<ReportButtonEntry> PlanReportButtons(const QString& buttonList, const QString& reportFolder,
    const std::function<int(const QString& name)>& outputKind);

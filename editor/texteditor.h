#pragma once
// The text editor and the text-as-label dialog without their widgets: what
// the editor opens with for a text object, what its OK writes into the
// object's record (`wwp`, `val`, `afs`, `lsp` and the text), the line
// spacing the editor box shows, and the caption condition `dbl` of a text
// in the dialog's shown form and back.
#include <QString>
#include <QStringList>

#include "layout/compositetext.h"
#include "layout/layoutline.h"
#include "layout/layoutobjects.h"

struct TextEditorState {
    bool multiLine = false;
    TextLayout layout = TextLayout::Top;
    bool autoShrink = false;
    QString lineSpacing; // empty: 1,00
    QString text; // as the editor shows it, fields in braces
    bool operator==(const TextEditorState&) const = default;
};

// The line spacing menu's items; "1,00" clears the spacing.
QStringList LineSpacingItems();
// The menu item that is its default (bold) for a spacing text.
int DefaultLineSpacingItem(const QString& lineSpacing);
// The exact spacing of the editor box in twips for a font of that pixel
// height: (pixel height x 15 + 30) x factor, rounded; 0 when the factor is
// no number above 0 (a spacing of 0 counts as 1).
int LineSpacingTwips(int fontPixelHeight, const QString& lineSpacing);

TextEditorState TextEditorStateOf(const LayoutLine& record, const DataFieldList& fields);
// OK: the record takes the editor's mode, alignment, shrinking, spacing and text.
void ApplyTextEditor(LayoutLine* record, const TextEditorState& state, const DataFieldList& fields);
// The box's text without one final CR LF.
QString WithoutFinalLineBreak(const QString& text);

// --- text as label ------------------------------------------------------------

struct LabelCondition {
    bool notLabel = true; // item 0
    QString field; // as shown
    bool fixedValues = false;
    QString values; // "A,B"
    bool operator==(const LabelCondition&) const = default;
};
// The dialog's opening state from `dbl` in shown form.
LabelCondition LabelConditionOf(const QString& shownValue);
// The dialog's answer: empty for item 0, else the field and ":" values when
// fixed values were chosen and given.
QString LabelConditionText(const LabelCondition& condition);
// The command around the dialog: `dbl` in shown form for the dialog, and the
// answer ("-1" cancelled) written back in stored form.
QString ShownLabelCondition(const LayoutLine& record, const DataFieldList& fields);
void SetLabelCondition(LayoutLine* record, const QString& answer, const DataFieldList& fields);

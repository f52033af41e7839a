/*
 * Turns a text object's record into the state an editor works on and writes the edited state back,
 * and does the same for the label condition kept in `dbl`. Both follow one path: read the record,
 * translate field names to their shown form, let the caller edit, then translate back and store.
 * Nothing is kept between calls, so the caller holds the record and the state. Records that are
 * not texts open with the default state and are left unchanged on writing.
 */
#include "editor/texteditor.h"

#include "layout/objectediting.h"

#include "foundation/rounding.h"

namespace {

const QString kDbl = QStringLiteral("dbl");

// Returns a copy because the pointer comes from an object that ends with this function. The result
// is empty when the record is not a text.
std::optional<TextObject> textOf(const LayoutLine& record)
{
    const LayoutObject object = LayoutObject::read(record);
    if (const TextObject* text = object.as<TextObject>())
        return *text;
    return std::nullopt;
}

} // namespace

QStringList LineSpacingItems()
{
    return { QStringLiteral("0,50"), QStringLiteral("0,55"), QStringLiteral("0,60"), QStringLiteral("0,65"),
        QStringLiteral("0,70"), QStringLiteral("0,75"), QStringLiteral("0,80"), QStringLiteral("0,85"),
        QStringLiteral("0,90"), QStringLiteral("0,95"), QStringLiteral("1,00"), QStringLiteral("1,25"),
        QStringLiteral("1,50"), QStringLiteral("1,75"), QStringLiteral("2,00") };
}

int DefaultLineSpacingItem(const QString& lineSpacing)
{
    const QStringList items = LineSpacingItems();
    for (int i = 0; i < items.size(); ++i) {
        // The whole item text must match: 1,25 gives 11, while 1,2 or 1.25 falls through to the
        // item 1,00, index 10.
        if (items[i].compare(lineSpacing, Qt::CaseInsensitive) == 0)
            return i;
    }
    return int(items.indexOf(QStringLiteral("1,00")));
}

int LineSpacingTwips(int fontPixelHeight, const QString& lineSpacing)
{
    double factor = ParseDecimal(lineSpacing).value_or(1);
    // Zero has to be turned into 1 before the next test, which would otherwise return 0 for it.
    // After this only negative factors are caught there.
    if (factor == 0)
        factor = 1;
    if (factor <= 0)
        return 0;
    // A pixel height of 15 gives 255 twips at factor 1. At 1,50 the product is 382.5, a tie that
    // RoundHalfEven settles.
    return int(RoundHalfEven((fontPixelHeight * 15.0 + 30) * factor));
}

TextEditorState TextEditorStateOf(const LayoutLine& record, const DataFieldList& fields)
{
    TextEditorState state;
    const std::optional<TextObject> text = textOf(record);
    if (!text)
        return state;
    state.multiLine = text->wordWrap;
    // The alignment has meaning only for wrapped text, so a single line reports the top whatever
    // the record says.
    state.layout = text->wordWrap ? text->layout : TextLayout::Top;
    state.autoShrink = record.value(QStringLiteral("afs")) == QLatin1String("1");
    state.lineSpacing = record.value(QStringLiteral("lsp"));
    state.text = EditorTextOf(*text, fields);
    return state;
}

QString WithoutFinalLineBreak(const QString& text)
{
    // Takes off one CR LF at most: A followed by two of them keeps one, and a lone LF stays.
    return text.endsWith(QLatin1String("\r\n")) ? text.left(text.size() - 2) : text;
}

void ApplyTextEditor(LayoutLine* record, const TextEditorState& state, const DataFieldList& fields)
{
    LayoutObject object = LayoutObject::read(*record);
    const TextObject* current = object.as<TextObject>();
    if (!current)
        return;
    // Working on a copy of the current text carries over the properties the editor does not touch.
    TextObject text = *current;
    text.wordWrap = state.multiLine;
    text.layout = state.multiLine ? state.layout : TextLayout::Top;
    text.autoFit = state.autoShrink ? QStringLiteral("1") : QStringLiteral("0");
    text.lineSpacing = state.lineSpacing;
    // The final break goes before the breaks are flattened, or a single line would end in a stray
    // space.
    QString edited = WithoutFinalLineBreak(state.text);
    if (!state.multiLine) {
        // CR LF must be replaced as a pair first; otherwise each half would become a space of its
        // own.
        edited.replace(QLatin1String("\r\n"), QLatin1String(" "));
        edited.replace(QLatin1Char('\n'), QLatin1Char(' '));
        edited.replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    SetEditorText(&text, edited, fields);
    object.update(text);
    *record = object.line();
}

// --- text as label ------------------------------------------------------------

LabelCondition LabelConditionOf(const QString& shownValue)
{
    LabelCondition condition;
    if (shownValue.isEmpty())
        return condition;
    condition.notLabel = false;
    // Only the first colon separates, so further colons belong to the values: a:b:c gives field a
    // and values b:c.
    const qsizetype colon = shownValue.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        condition.field = shownValue.left(colon);
        condition.values = shownValue.mid(colon + 1);
        condition.fixedValues = true;
    } else {
        condition.field = shownValue;
    }
    return condition;
}

QString LabelConditionText(const LabelCondition& condition)
{
    if (condition.notLabel)
        return QString();
    // With no values the colon is left out too, so such a condition reads back as a plain field.
    if (condition.fixedValues && !condition.values.isEmpty())
        return condition.field + QLatin1Char(':') + condition.values;
    return condition.field;
}

QString ShownLabelCondition(const LayoutLine& record, const DataFieldList& fields)
{
    const QString dbl = record.value(kDbl);
    if (dbl.isEmpty())
        return QString();
    const qsizetype colon = dbl.indexOf(QLatin1Char(':'));
    const QString field = colon < 0 ? dbl : dbl.left(colon);
    // The rest keeps its colon and is not translated: foretag[DB]:A,B becomes Företag[DB] followed
    // by :A,B.
    const QString rest = colon < 0 ? QString() : dbl.mid(colon);
    return fields.toDisplay(field) + rest;
}

void SetLabelCondition(LayoutLine* record, const QString& answer, const DataFieldList& fields)
{
    if (answer == QLatin1String("-1"))
        return;
    if (answer.isEmpty()) {
        // The key is removed rather than set to an empty text, so the record no longer has `dbl`.
        record->remove(kDbl);
        return;
    }
    // The stored name keeps whatever follows the field's "[DB]" marker.
    const qsizetype colon = answer.indexOf(QLatin1Char(':'));
    const QString field = colon < 0 ? answer : answer.left(colon);
    const QString rest = colon < 0 ? QString() : answer.mid(colon);
    record->set(kDbl, fields.toStored(field) + rest);
}

/*
 * Builds one SQL condition from the filter boxes and works out the caption of a box's field. The
 * field text selects the route: a period prefix, matched in any case, leads to a period condition,
 * another name to a single-column condition, and an empty field to a search over all fields.
 * Captions use the same prefix test.
 */
#include "filterbar.h"

#include "sqlconditions.h"

#include "foundation/records.h"

namespace {

const QString kPeriodPrefix = QStringLiteral("Period:");

bool isPeriodField(const QString& field) { return field.startsWith(kPeriodPrefix, Qt::CaseInsensitive); }

} // namespace

SqlStatement FilterBoxesToSql(const QList<FilterBox>& boxes, int skipped, const QString& allFields,
                              const SqlScope& scope)
{
    SqlStatement out;
    for (int i = 0; i < boxes.size(); ++i) {
        const FilterBox& box = boxes[i];
        if (i == skipped || box.text.isEmpty())
            continue;
        SqlStatement condition;
        if (isPeriodField(box.field))
            condition = PeriodCondition(box.field, box.text, scope);
        else if (!box.field.isEmpty())
            condition = FieldCondition(box.field, box.text, true, scope);
        else
            condition = AllFieldsSearchCondition(box.text, allFields, true, scope);
        // A refusal replaces everything built so far, so the caller never gets a condition with
        // one box silently missing.
        if (condition.isRefused())
            return condition;
        if (condition.isEmpty()) // only blanks typed
            continue;
        // Tests the output, not the index, since earlier boxes may have been left out: with only
        // boxes 1 and 2 filled, box 1 gets no leading "and".
        if (!out.isEmpty())
            out += QStringLiteral(" and ");
        out += QStringLiteral("(") + condition + QStringLiteral(")");
    }
    return out;
}

QString FilterFieldCaption(const QString& field, const QString& captions, const QString& periodWord,
                           const QString& allWord)
{
    if (field.isEmpty())
        return allWord.isEmpty() ? QStringLiteral("Alla fält") : allWord;
    const bool period = isPeriodField(field);
    const QString name = period ? field.mid(kPeriodPrefix.size()) : field;
    const QString caption = RecordHasKey(name, captions) ? GetRecordValue(name, captions) : name;
    if (!period)
        return caption;
    return (periodWord.isEmpty() ? QStringLiteral("Period") : periodWord) + QStringLiteral(" - ") + caption;
}

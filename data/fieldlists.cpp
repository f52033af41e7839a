#include "fieldlists.h"

#include "data/datahooks.h"
#include "data/dataset.h"
#include "data/dbguards.h"
#include "data/dbmodule.h"
#include "data/dbschema.h"
#include "data/dialect.h"
#include "data/gridcolumns.h"
#include "data/notes.h"
#include "data/rowrecords.h"
#include "data/searchindexes.h"
#include "data/sqlconditions.h"
#include "data/sqltoolbox.h"
#include "data/visitlists.h"

#include "foundation/records.h"

#include <QHash>
#include <QSignalBlocker>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <optional>

QString ColumnCaptions;
QString HiddenColumns;
QString ColumnWidths;
QString GridColumnOrder;
QString UserRightsVariables;
QString VisitTextFieldCache;
bool ShowAllRecipients = true;
QString RecipientSortField = QStringLiteral("enamn");

namespace {

RecipientRegisterControls defaultRegister;
RecipientRegisterControls* installedRegister = nullptr;

const QString kMottag = QStringLiteral("Mottag");

QStringList tabItems(const QString& list) { return list.split(QLatin1Char('\t'), Qt::SkipEmptyParts); }

bool listHas(const QStringList& items, const QString& name)
{
    for (const QString& item : items) {
        if (item.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isTechnical(const QString& field)
{
    static const QStringList technical = tabItems(TechnicalVisitColumns());
    return listHas(technical, field);
}

// The user's invisible fields: "InvisibleFields" of the rights' variables,
// a ","-separated list.
QStringList userInvisibleFields()
{
    QString fields = GetRecordValue(QStringLiteral("InvisibleFields"), UserRightsVariables);
    fields.replace(QLatin1Char(','), QLatin1Char('\t'));
    return tabItems(fields);
}

// Places the fields named by GridColumnOrder that are Besokare columns, in that order.
// Changes made one after the other reach the grids as one: each alone
// rebuilds a grid's columns and fits their widths anew. The object's signals
// wait, and at the end one tells of them all.
class Together {
public:
    Together(QObject* object, std::function<void()> tell) : blocker_(object), tell_(std::move(tell)) { }
    ~Together()
    {
        blocker_.unblock();
        tell_();
    }
    Together(const Together&) = delete;
    Together& operator=(const Together&) = delete;

private:
    QSignalBlocker blocker_;
    std::function<void()> tell_;
};

// The field properties of a dataset (order, captions, visibility).
Together fieldChanges(Dataset& dataset)
{
    return Together(&dataset, [&dataset] { emit dataset.fieldsChanged(); });
}

void applyColumnOrder(Dataset& dataset)
{
    if (GridColumnOrder.trimmed().isEmpty())
        return;
    QString names = GridColumnOrder;
    KeepExistingVisitColumns(names);
    int position = 0;
    for (const QString& name : tabItems(names)) {
        const int at = dataset.fieldIndex(name.trimmed());
        if (at < 0)
            continue;
        if (at != position)
            dataset.moveField(at, position);
        ++position;
    }
}

// The built-in caption of a field, none when it has none; looked up once
// per name, as every list built asks it for each field.
std::optional<QString> builtInCaption(const QString& name)
{
    thread_local QHash<QString, std::optional<QString>> kept;
    if (const auto it = kept.constFind(name); it != kept.constEnd())
        return *it;
    const QString builtIn = BuiltInVisitCaptions();
    std::optional<QString> caption;
    if (RecordHasKey(name, builtIn))
        caption = GetRecordValue(name, builtIn);
    if (kept.size() > 1000)
        kept.clear();
    kept.insert(name, caption);
    return caption;
}

// Captions from the workstation's settings, else the built-in ones.
void applyCaptions(Dataset& dataset)
{
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        const QString name = dataset.field(i).name;
        if (RecordHasKey(name, ColumnCaptions))
            dataset.setDisplayLabel(i, GetRecordValue(name, ColumnCaptions));
        else if (const std::optional<QString> caption = builtInCaption(name))
            dataset.setDisplayLabel(i, *caption);
    }
}

// A "name=width" entry of the width settings; default when absent, false
// (with the default) when it is not a whole number.
bool widthOf(const QString& field, int defaultWidth, int* width)
{
    *width = defaultWidth;
    if (!RecordHasKey(field, ColumnWidths))
        return true;
    bool ok = false;
    const int w = GetRecordValue(field, ColumnWidths).trimmed().toInt(&ok);
    if (!ok)
        return false;
    *width = w;
    return true;
}

QStringList pickerColumns()
{
    return { QStringLiteral("id_mottag"), QStringLiteral("enamn"), QStringLiteral("fnamn"), QStringLiteral("comdep"),
             QStringLiteral("telefon"), QStringLiteral("Email"), QStringLiteral("WantsEmail"), QStringLiteral("extra"),
             QStringLiteral("extra2"), QStringLiteral("PassVer") };
}

// With the id hidden it comes after the four shown columns.
QStringList pickerColumnsIdLast()
{
    return { QStringLiteral("enamn"), QStringLiteral("fnamn"), QStringLiteral("comdep"), QStringLiteral("telefon"),
             QStringLiteral("id_mottag"), QStringLiteral("Email"), QStringLiteral("WantsEmail"), QStringLiteral("extra"),
             QStringLiteral("extra2"), QStringLiteral("PassVer") };
}

QString joinedTab(const QStringList& items)
{
    QString out;
    for (const QString& item : items)
        out += item + QLatin1Char('\t');
    return out;
}

} // namespace

namespace RecipientRegisterHooks {
RecipientRegisterControls& controls() { return installedRegister ? *installedRegister : defaultRegister; }
RecipientRegisterControls* installControls(RecipientRegisterControls* c)
{
    RecipientRegisterControls* previous = installedRegister;
    installedRegister = c;
    return previous;
}
} // namespace RecipientRegisterHooks

QString TechnicalVisitColumns() { return QStringLiteral("id_person\tpFilter\tid_group\tidx\tant\tAreaID"); }

QString AreaVisitColumns()
{
    return QStringLiteral("AreaID\tAreaName\tAreaApproveMotID\tAreaApproveDate\tAreaApproveUser");
}

QString BuiltInVisitCaptions()
{
    return QStringLiteral("Id=Id\tID_MOTTAG=MottagarID\tENAMN=Efternamn\tFNAMN=Förnamn\tPERSONNR=PersonID\t"
                          "FORETAG=Företag\tNR=Nr\tREGNR=RegNr\tEXTRA=Extra\tEXTRA2=Extra2\tARENDE=Ärende\t"
                          "MOTTAGARE=Mottagare\tANTAL=Antal\tCHECKIN=InCheckad\tCHECKUT=UtCheckad\tGILTFROM=Bokad\t"
                          "GILTTOM=Giltigt tom\tSTATUS=Status\tid_group=GruppID\tcreated=Skapad\t"
                          "createduser=Skapad av\tchanged=Ändrad\tchangeduser=Ändrad av\tareaname=Område\t"
                          "areaid=OmrådeID\tareaapprovemotid=Område ansvarig\tareaapprovedate=Område behandlat\t"
                          "areaapproveuser=Område ombud\t");
}

// --- the visit grid and field lists -------------------------------------------------------

namespace {

// What the settings make of the visit list's fields, by their names in
// order: the moves that put them in the settings' column order (as
// applyColumnOrder moves them), then each field's caption (none: it keeps
// its own), whether it is shown and its width in the grid (none when the
// width setting is not a whole number).
struct VisitFieldPlan {
    QVector<QPair<int, int>> moves;
    QVector<std::optional<QString>> captions;
    QVector<bool> visible;
    QVector<std::optional<int>> widths;
};

int nameIndex(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

VisitFieldPlan visitFieldPlan(QStringList names, bool areas)
{
    VisitFieldPlan plan;
    if (!GridColumnOrder.trimmed().isEmpty()) {
        QString order = GridColumnOrder;
        KeepExistingVisitColumns(order);
        int position = 0;
        for (const QString& name : tabItems(order)) {
            const int at = nameIndex(names, name.trimmed());
            if (at < 0)
                continue;
            if (at != position && position < names.size()) {
                names.move(at, position);
                plan.moves.append({ at, position });
            }
            ++position;
        }
    }
    const QStringList invisible = userInvisibleFields();
    const QStringList hidden = tabItems(HiddenColumns);
    const QStringList areaColumns = tabItems(AreaVisitColumns());
    for (const QString& name : std::as_const(names)) {
        if (RecordHasKey(name, ColumnCaptions))
            plan.captions.append(GetRecordValue(name, ColumnCaptions));
        else
            plan.captions.append(builtInCaption(name));
        plan.visible.append(!(isTechnical(name) || listHas(hidden, name) || listHas(invisible, name)
                              || (!areas && listHas(areaColumns, name))));
        int width = 50;
        plan.widths.append(widthOf(name, 50, &width) ? std::optional<int>(width) : std::nullopt);
    }
    return plan;
}

// The plan for the fields under the settings as they are now: worked out
// once for each, as every list opened asks it again.
VisitFieldPlan keptVisitFieldPlan(const QStringList& names, bool areas)
{
    // Until the visit table's columns are known, the order's names are
    // checked against the table anew (which reads them).
    if (!GridColumnOrder.trimmed().isEmpty() && VisitColumnCache.isEmpty())
        return visitFieldPlan(names, areas);
    const QChar end(0x1e);
    const QString key = names.join(QLatin1Char('\t')) + end + GridColumnOrder + end + VisitColumnCache + end + ColumnCaptions
        + end + HiddenColumns + end + UserRightsVariables + end + ColumnWidths + end + QChar(areas ? u'1' : u'0');
    thread_local QHash<QString, VisitFieldPlan> kept;
    if (const auto it = kept.constFind(key); it != kept.constEnd())
        return *it;
    VisitFieldPlan plan = visitFieldPlan(names, areas);
    if (kept.size() > 64)
        kept.clear();
    kept.insert(key, plan);
    return plan;
}

} // namespace

bool ApplyVisitGridSettings(DatasetModel* grid, Dataset* query, QString* error)
{
    TfrmDbLite* module = frmDbLite();
    if (!query)
        query = module ? &module->Table1 : nullptr;
    if (!query || !query->isActive())
        return true;

    const VisitFieldPlan plan = keptVisitFieldPlan(query->fieldNames(), DataHooks::accessControl().areasInUse());
    {
        const Together fields = fieldChanges(*query);
        for (const QPair<int, int>& move : plan.moves)
            query->moveField(move.first, move.second);
        for (int i = 0; i < query->fieldCount() && i < plan.visible.size(); ++i) {
            if (plan.captions[i])
                query->setDisplayLabel(i, *plan.captions[i]);
            query->setFieldVisible(i, plan.visible[i]);
        }
    }

    if (!grid)
        return true;
    if (grid->dataset() != query)
        grid->setDataset(query);
    // The titles are told when they changed (a grid held over the opening
    // compares them when its hold ends); the widths always.
    const Together widths(grid, [grid] {
        grid->tellTitlesIfChanged();
        emit grid->columnWidthsChanged();
    });
    grid->setDefaultWidth(50);
    bool allWhole = true;
    QString bad;
    // By field name: the grid may be holding its columns over the opening.
    QList<QPair<QString, int>> fieldWidths;
    for (int i = 0; i < query->fieldCount(); ++i) {
        const DatasetField& f = query->field(i);
        if (!f.visible)
            continue;
        int width = 50;
        if (i < plan.widths.size() && plan.widths[i]) {
            width = *plan.widths[i];
        } else if (!widthOf(f.name, 50, &width)) {
            allWhole = false;
            bad = f.name;
        }
        fieldWidths.append({ f.name, width });
    }
    grid->setFieldWidths(fieldWidths);
    if (!allWhole && error)
        *error = QStringLiteral("The width of the column \"%1\" is not a whole number").arg(bad);
    return allWhole;
}

void SetGridCaptions(Dataset& dataset)
{
    if (!dataset.isActive())
        return;
    const QStringList hidden = tabItems(HiddenColumns);
    const Together fields = fieldChanges(dataset);
    applyColumnOrder(dataset);
    applyCaptions(dataset);
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        const QString name = dataset.field(i).name;
        dataset.setFieldVisible(i, !(isTechnical(name) || listHas(hidden, name)));
    }
}

void CollectGridColumnOrder(const DatasetModel* grid)
{
    if (!grid || !grid->dataset())
        return;
    QStringList names;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const int field = grid->fieldOfColumn(c);
        if (field < 0)
            continue;
        const QString name = grid->dataset()->field(field).name;
        if (!isTechnical(name))
            names << name;
    }
    GridColumnOrder = joinedTab(names);
}

QString VisibleFieldList(const Dataset& dataset, bool withCaptions, const QString& table)
{
    QString out;
    for (const DatasetField& f : dataset.fields()) {
        if (!f.visible || isTechnical(f.name))
            continue;
        out += withCaptions ? f.name + QLatin1Char('=') + FieldCaption(f.name, table) : f.name;
        out += QLatin1Char('\t');
    }
    return out;
}

QString TableFieldList(bool withCaptions, const QString& table)
{
    if (!EnsureDbAlive())
        return QString();
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return QString();
    if (table.isEmpty())
        return VisibleFieldList(module->Table1, withCaptions, QString());
    if (!Dialect::isQuotableName(table))
        return QString();
    Dataset probe;
    if (!probe.open(module->ADOConnection1(),
                    AdaptSqlDialect(SqlStatement(QStringLiteral("select * from [%1] where 1=2").arg(table)))))
        return QString();
    return VisibleFieldList(probe, withCaptions, table);
}

QString VisitAndRecipientFieldList()
{
    QString out = TableFieldList(true);
    const QString recipients = RecipientFieldList(true);
    for (const QString& entry : tabItems(recipients)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString field = eq < 0 ? entry : entry.left(eq);
        const QString caption = eq < 0 ? entry : entry.mid(eq + 1);
        out += QStringLiteral("mottag.") + field + QStringLiteral("=Mottagare.") + caption + QLatin1Char('\t');
    }
    return out;
}

QString VisitTextFieldNames(const QString& table)
{
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return QString();
    if (!table.isEmpty())
        return TextFieldNamesOfTable(table, module->ADOConnection1());
    if (VisitTextFieldCache.isEmpty()) {
        VisitTextFieldCache = module->Table1.isActive()
            ? TextFieldNamesOfDataset(module->Table1)
            : TextFieldNamesOfTable(QStringLiteral("besokare"), module->ADOConnection1());
    }
    return VisitTextFieldCache;
}

// --- value lookups ---------------------------------------------------------------------------

QString SelectDistinctFieldValues(const QString& field, const SqlStatement& condition, const QString& table,
                                  bool sort)
{
    if (!EnsureDbAlive())
        return QString();
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return QString();
    const QSqlDatabase db = module->ADOConnection1();
    const QString quotedTable = Dialect::isQuotableName(table) ? QStringLiteral("[%1]").arg(table) : QString();
    if (quotedTable.isEmpty())
        return QString();
    const SqlStatement where = condition.isEmpty()
        ? SqlStatement()
        : QStringLiteral(" where (") + condition + QStringLiteral(")");

    SqlStatement statement;
    if (field.left(7).compare(QLatin1String("Mottag."), Qt::CaseInsensitive) == 0) {
        // The values of a recipient column among the recipients the table's rows refer to.
        const QString column = SqlScope(db, kMottag).column(field.mid(7), nullptr);
        if (column.isEmpty())
            return QString();
        statement = QStringLiteral("SELECT DISTINCT %1 FROM [mottag] where [id_mottag] in (").arg(column)
            + QStringLiteral("SELECT distinct [id_mottag] FROM %1").arg(quotedTable) + where + QStringLiteral(") ");
    } else {
        const QString column = SqlScope(db, table).column(field, nullptr);
        if (column.isEmpty())
            return QString();
        statement = QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(column, quotedTable) + where;
    }
    statement = AdaptSqlDialect(statement);
    LastSqlText = statement.displayText(Dialect::of(db));
    Dataset values;
    QString text;
    if (values.open(db, statement))
        text = TrimTextLines(RecordsetText(values), true, sort);
    return text;
}

QString DistinctFieldValues(const QString& field, const QString& table)
{
    return SelectDistinctFieldValues(field, SqlStatement(), table, false);
}

void AddUserDbRules(SqlStatement& condition)
{
    const SqlStatement rules = DataHooks::desk().userDbRules();
    if (rules.isEmpty())
        return;
    if (!condition.isEmpty())
        condition += QStringLiteral(" and ");
    condition += QStringLiteral("(") + rules + QStringLiteral(")");
}

QString RecordsetText(const Dataset& dataset)
{
    QString out;
    if (!dataset.isActive())
        return out;
    const int fields = dataset.fieldCount();
    for (int row = 0; row < dataset.rowCount(); ++row) {
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                out += QLatin1Char('\t');
            out += dataset.textAt(row, f);
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

QString TrimTextLines(const QString& text, bool dropEmpty, bool sort) { return CleanLines(text, dropEmpty, sort); }

// --- recipient lists ----------------------------------------------------------------------------

int OpenRecipientList(QString* error) { return BuildRecipientQuery(QString(), error); }

int BuildRecipientQuery(const QString& chosenRecipientId, QString* error)
{
    TfrmDbLite* module = frmDbLite();
    if (module && module->recipientListsHeld())
        return 0;
    if (!module) {
        if (error)
            *error = QStringLiteral("The database is not open");
        return 0;
    }
    RecipientRegisterControls& form = RecipientRegisterHooks::controls();
    form.setClearEnabled(false);
    const QSqlDatabase db = module->ADOConnection1();
    Dataset& list = module->TMottag;

    QStringList fields, values;
    for (int i = 0; i < 3; ++i) {
        fields << form.filterField(i);
        values << form.filterValue(i);
    }
    const QString searchFields = list.isActive() ? VisibleFieldList(list, false, kMottag) : QString();
    const QString textFields = list.isActive() ? TextFieldNamesOfDataset(list) : TextFieldNamesOfTable(kMottag, db);
    const SqlStatement filter = FilterCondition(fields, values, searchFields, textFields, SqlScope(db, kMottag), false);

    SqlStatement statement(QStringLiteral("Select * From [Mottag]"));
    SqlStatement where;
    if (!filter.isEmpty())
        where = QStringLiteral("(") + filter + QStringLiteral(")");
    else if (!ShowAllRecipients)
        where = chosenRecipientId.isEmpty()
            ? SqlStatement(QStringLiteral("1 = 2"))
            : QStringLiteral("[id_mottag] = ") + SqlStatement::value(chosenRecipientId);
    if (!where.isEmpty())
        statement = statement + QStringLiteral(" Where ") + where;
    statement = AdaptSqlDialect(statement);

    const QString sort = list.sort();
    list.close();
    LastSqlText = statement.isRefused() ? statement.error : statement.displayText(Dialect::of(db));
    if (statement.isRefused() || !list.open(db, statement, kMottag)) {
        if (error)
            *error = statement.isRefused() ? statement.error : list.lastError();
        return 0;
    }
    SetRecipientListCaptions(list);
    ProcessMessages();
    if (form.isVisible())
        form.restoreColumnWidths();
    if (!sort.isEmpty())
        list.setSort(sort);
    form.setStatusText(QString::number(list.rowCount()) + QLatin1Char('/') + QString::number(CountRows(kMottag)));
    if (!filter.isEmpty())
        form.setClearEnabled(true);
    return 1;
}

void SetRecipientListCaptions(Dataset& query)
{
    const Together fields = fieldChanges(query);
    const bool idHidden = listHas(tabItems(HiddenColumns), QStringLiteral("Id_Mottag"));
    for (int i = 0; i < query.fieldCount(); ++i) {
        const QString name = query.field(i).name;
        query.setDisplayLabel(i, FieldCaption(name, kMottag));
        if (listHas({ QStringLiteral("Ant"), QStringLiteral("PassVer"), QStringLiteral("WantsEmail") }, name)
            || (idHidden && name.compare(QLatin1String("Id_Mottag"), Qt::CaseInsensitive) == 0))
            query.setFieldVisible(i, false);
    }
}

namespace {

// MariaDB's words table keeps this many characters of a start: a longer
// word is looked up by its start and checked on the row.
QString mySqlWordStart(const QString& word, bool* longer)
{
    const QList<uint> points = word.toUcs4();
    *longer = points.size() > kMySqlWordLength;
    return *longer ? QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), kMySqlWordLength) : word;
}

// The word-start terms of the word over the searched fields: it begins a
// field's value or follows a blank in it.
SqlStatement likeWordStart(const Dialect& dialect, const QStringList& searched, const QString& word)
{
    SqlStatement terms;
    for (const QString& field : searched) {
        if (!terms.isEmpty())
            terms += QStringLiteral(" OR ");
        terms += dialect.likeCondition(field, QString(), word, QStringLiteral("%")) + QStringLiteral(" OR ")
            + dialect.likeCondition(field, QStringLiteral("% "), word, QStringLiteral("%"));
    }
    return terms;
}

// The column of the count of all matches on each row of the list (MariaDB, countOnRows).
const QString kMatchesColumn = QStringLiteral("zz_matches");

// MariaDB: some word of the row whose row key is key begins with the word,
// by the register's words, looked up by the row's key (over the few rows of
// a part of the register the engine takes each row's first match).
SqlStatement mySqlHasWord(const Dialect& dialect, const TableSearchIndexes& indexes, const QString& key, const QString& word)
{
    bool longer = false;
    const QString start = mySqlWordStart(word, &longer);
    const QString rowKey = dialect.quoteIdentifier(indexes.rowKey);
    return QStringLiteral("exists (select 1 from %1 zz_c force index (PRIMARY) where zz_c.%2 = %3 and ")
               .arg(dialect.quoteIdentifier(indexes.wordsTable), rowKey, key)
        + dialect.likeCondition(QStringLiteral("zz_c.") + dialect.quoteIdentifier(QStringLiteral("WORD")), QString(), start,
                                QStringLiteral("%"))
        + QStringLiteral(")");
}

// The list and count of the picker's rows on MariaDB, by the register's
// words: columns are the list's, order its "order by" and limit.
SqlStatement mySqlPickerStatement(const QStringList& wordList, const QStringList& quotedColumns, const QStringList& searched,
                                  const QString& sortField, const QString& order, const QString& limit, const Dialect& dialect,
                                  const TableSearchIndexes& indexes, const RecipientPickerPlan& plan, SqlStatement* countStatement)
{
    const QString rowKey = dialect.quoteIdentifier(indexes.rowKey);
    const QString columns = quotedColumns.join(QLatin1Char(','));
    // The rarest word first (one whose count is not known is a long one, or rare).
    struct Typed {
        qint64 rows;
        QString word;
        quint64 bit;
    };
    QList<Typed> ordered;
    for (qsizetype i = 0; i < wordList.size(); ++i)
        ordered.append({ qMax<qint64>(0, plan.wordRows.value(i, -1)), wordList[i], plan.wordBits.value(i, 0) });
    std::stable_sort(ordered.begin(), ordered.end(), [](const Typed& a, const Typed& b) { return a.rows < b.rows; });
    // The words longer than a start keeps are checked on the row's own fields.
    SqlStatement longWords;
    for (const Typed& t : ordered) {
        bool longer = false;
        mySqlWordStart(t.word, &longer);
        if (longer)
            longWords = (longWords.isEmpty() ? SqlStatement() : longWords + QStringLiteral(" AND ")) + QStringLiteral("(")
                + likeWordStart(dialect, searched, t.word) + QStringLiteral(")");
    }
    // The row keys of the matches: the rarest word's starts, each testing
    // the other words on the values of its recipient that it carries (in
    // the word index). A word that might run across two of the joined
    // values there is also looked up among its row's words (the engine
    // reads the few words of one row by its key, in that order), and so is
    // each word on a row whose values are not carried.
    const QString wordsTable = dialect.quoteIdentifier(indexes.wordsTable);
    const QString wordColumn = dialect.quoteIdentifier(QStringLiteral("WORD"));
    const QString values = QStringLiteral("zz_0.") + dialect.quoteIdentifier(QStringLiteral("VALS"));
    QString joins;
    bool longer = false;
    SqlStatement starts
        = dialect.likeCondition(QStringLiteral("zz_0.") + wordColumn, QString(), mySqlWordStart(ordered.first().word, &longer),
                                QStringLiteral("%"));
    // The first word's rows lacking the signature bit of another word's
    // first character are passed over before that word is tested.
    quint64 bits = 0;
    for (qsizetype i = 1; i < ordered.size() && bits != ~quint64(0); ++i)
        bits = ordered[i].bit ? bits | ordered[i].bit : ~quint64(0);
    if (bits && bits != ~quint64(0))
        starts += SqlStatement(QStringLiteral(" and (zz_0.SIG & CAST(? AS UNSIGNED)) = CAST(? AS UNSIGNED)"),
                               { QVariant::fromValue(bits), QVariant::fromValue(bits) });
    for (qsizetype i = 1; i < ordered.size(); ++i) {
        const QString& word = ordered[i].word;
        const SqlStatement carried = dialect.likeCondition(values, QStringLiteral("% "), word, QStringLiteral("%"));
        if (!MySqlLikeBlankIn(word)) {
            starts += QStringLiteral(" and (") + carried + QStringLiteral(" or %1 is null and ").arg(values)
                + mySqlHasWord(dialect, indexes, QStringLiteral("zz_0.") + rowKey, word) + QStringLiteral(")");
            continue;
        }
        const QString alias = QStringLiteral("zz_%1").arg(i);
        joins += QStringLiteral(" STRAIGHT_JOIN %1 %2 FORCE INDEX (PRIMARY) ON %2.%3 = zz_0.%3").arg(wordsTable, alias, rowKey);
        starts += QStringLiteral(" and (") + carried + QStringLiteral(" or %1 is null) and ").arg(values)
            + dialect.likeCondition(alias + u'.' + wordColumn, QString(), mySqlWordStart(word, &longer), QStringLiteral("%"));
    }
    const SqlStatement ids
        = QStringLiteral("select distinct zz_0.%1 from %2 zz_0%3 where ").arg(rowKey, wordsTable, joins) + starts;
    const QString joined = QStringLiteral(" STRAIGHT_JOIN [Mottag] ON [Mottag].%1 = zz_m.%1").arg(rowKey);
    if (countStatement) {
        *countStatement = QStringLiteral("select count(*) from (") + ids + QStringLiteral(") zz_m");
        if (!longWords.isEmpty())
            *countStatement = *countStatement + joined + QStringLiteral(" Where ") + longWords;
    }
    const QString index = dialect.quoteIdentifier(MySqlRecipientSortIndex(sortField));
    switch (plan.read) {
    case RecipientPickerPlan::BySortValue:
        return QStringLiteral("Select %1 From [Mottag] FORCE INDEX (%2) Where ").arg(columns, index)
            + dialect.likeCondition(QStringLiteral("[%1]").arg(sortField.toLower()), QString(), wordList.first(), QStringLiteral("%"))
            + order + limit;
    case RecipientPickerPlan::InSortOrder: {
        // The register's first rows in the index's order (or all of it),
        // each checked for every word, until the page is full.
        const QString from = plan.sortRowsRead > 0
            ? QStringLiteral("(Select %1,%2 From [Mottag] FORCE INDEX (%3)%4 LIMIT %5) zz_w")
                  .arg(columns, rowKey, index, order)
                  .arg(plan.sortRowsRead)
            : QStringLiteral("[Mottag] FORCE INDEX (%1)").arg(index);
        const QString key = (plan.sortRowsRead > 0 ? QStringLiteral("zz_w.") : QStringLiteral("[Mottag].")) + rowKey;
        SqlStatement where;
        for (const Typed& t : ordered)
            where = (where.isEmpty() ? SqlStatement() : where + QStringLiteral(" and ")) + mySqlHasWord(dialect, indexes, key, t.word);
        if (!longWords.isEmpty())
            where = where + QStringLiteral(" and ") + longWords;
        return QStringLiteral("Select %1 From %2 Where ").arg(columns, from) + where + order + limit;
    }
    case RecipientPickerPlan::ByMatches:
        break;
    }
    // Where the words carry the sort values (of the register's own type and
    // collation), the matches are sorted, and counted, in the word index:
    // only the page of them is read from the register.
    const auto carried = std::find_if(indexes.carriedColumns.cbegin(), indexes.carriedColumns.cend(),
                                      [&](const QString& c) { return c.compare(sortField, Qt::CaseInsensitive) == 0; });
    if (carried != indexes.carriedColumns.cend() && longWords.isEmpty()) {
        const SqlStatement sorted = QStringLiteral("select distinct zz_0.%1, zz_0.%2 zz_sort from %3 zz_0%4 where ")
                                        .arg(rowKey, dialect.quoteIdentifier(*carried), wordsTable, joins)
            + starts;
        const SqlStatement page
            = QStringLiteral("(select zz_d.%1%2 from (").arg(rowKey, plan.countOnRows ? QStringLiteral(", count(*) over () as %1").arg(kMatchesColumn) : QString())
            + sorted + QStringLiteral(") zz_d order by zz_d.zz_sort") + limit + QStringLiteral(") zz_m");
        return QStringLiteral("Select %1%2 From ").arg(columns, plan.countOnRows ? QStringLiteral(",zz_m.") + kMatchesColumn : QString())
            + page + joined + order;
    }
    // With the count of the matches on each row, where it is not known
    // before: the matches are all read for the sort anyway.
    SqlStatement list = QStringLiteral("Select %1%2 From (")
                            .arg(columns, plan.countOnRows ? QStringLiteral(",count(*) over () as %1").arg(kMatchesColumn) : QString())
        + ids + QStringLiteral(") zz_m") + joined;
    if (!longWords.isEmpty())
        list = list + QStringLiteral(" Where ") + longWords;
    return list + order + limit;
}

} // namespace

SqlStatement RecipientPickerStatement(const QString& words, int maximumRows, const Dialect& dialect,
                                      SqlStatement* countStatement, const TableSearchIndexes* indexes, bool manyMatches,
                                      const RecipientPickerPlan* plan)
{
    const QStringList wordList = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList searched;
    for (const QString& c : RecipientPickerColumns())
        searched << QStringLiteral("[%1]").arg(c);
    const bool everyField = indexes && !indexes->wordsTable.isEmpty()
        && std::all_of(RecipientPickerColumns().cbegin(), RecipientPickerColumns().cend(),
                       [&](const QString& c) { return indexes->hasWords(c); });
    const bool wordsIndexed = everyField && !indexes->wordStarts;
    const bool mySqlWords = everyField && indexes->wordStarts && !indexes->rowKey.isEmpty() && dialect.isMySql();
    const QString sortField = RecipientSortField.trimmed();

    const bool idHidden = listHas(tabItems(HiddenColumns), QStringLiteral("id_mottag"));
    const QStringList columns = idHidden ? pickerColumnsIdLast() : pickerColumns();
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QStringLiteral("[%1]").arg(c);
    // The sort field comes from the settings: it must be one of the listed columns.
    QString order;
    if (!sortField.isEmpty()) {
        if (!listHas(columns, sortField))
            return SqlStatement::refused(QStringLiteral("\"%1\" is not a column of the recipient list").arg(sortField));
        order = QStringLiteral(" order by [%1]").arg(sortField.toLower());
    }
    if (mySqlWords && !wordList.isEmpty()) {
        RecipientPickerPlan read = plan ? *plan : RecipientPickerPlan {};
        // The sort index's order needs the index.
        const bool sorted = !sortField.isEmpty() && indexes->sortedColumns.contains(sortField, Qt::CaseInsensitive);
        if (!plan && manyMatches)
            read.read = RecipientPickerPlan::InSortOrder;
        if (!sorted || (read.read == RecipientPickerPlan::BySortValue && wordList.size() != 1))
            read.read = RecipientPickerPlan::ByMatches;
        return mySqlPickerStatement(wordList, quoted, searched, sortField, order, dialect.limitClause(maximumRows), dialect,
                                    *indexes, read, countStatement);
    }

    SqlStatement condition;
    SqlStatement wordsCount; // the count of the words table's matches, which are the register's
    if (wordList.isEmpty()) {
        condition = SqlStatement(QStringLiteral("1 = 2"));
    } else if (wordsIndexed) {
        // The words table holds the searched fields' words, folded as the
        // collation compares: "some word of a field begins with the word"
        // is a prefix query there, every word one query of the AND.
        QStringList wordColumns, queries;
        for (const QString& c : RecipientPickerColumns())
            wordColumns << indexes->wordColumn(c);
        for (const QString& word : wordList)
            queries << u'(' + FtsWordStartQuery(wordColumns, word) + u')';
        const QString table = dialect.quoteIdentifier(indexes->wordsTable);
        // Read in the sort field's index order, the rows are checked against
        // the list of matches ("+rowid": no lookup by it) until the page is
        // full: many matches are not all read and sorted.
        const bool inSortOrder = manyMatches && !sortField.isEmpty() && indexes->sortedColumns.contains(sortField, Qt::CaseInsensitive);
        const QString match = queries.join(QStringLiteral(" AND "));
        if (plan && plan->read == RecipientPickerPlan::BySortValue && plan->sortValueRows > 0 && wordList.size() == 1
            && indexes->swedishSorted.contains(sortField, Qt::CaseInsensitive)) {
            // The matches are the rows from the word on in the sort order,
            // as many as begin with it: no words read.
            const qint64 rows = maximumRows > 0 ? qMin<qint64>(maximumRows, plan->sortValueRows) : plan->sortValueRows;
            const SqlStatement statement(QStringLiteral("Select %1 From [Mottag] Where [%2] >= ?%3 LIMIT %4")
                                             .arg(quoted.join(QLatin1Char(',')), sortField.toLower(), order)
                                             .arg(rows),
                                         { wordList.first() });
            if (countStatement)
                *countStatement = SqlStatement(QStringLiteral("select count(*) from %1 where %1 match ?").arg(table), { match });
            return statement;
        }
        if (plan && plan->everyRecipient)
            condition = SqlStatement(QStringLiteral("1 = 1"));
        else
            condition = SqlStatement(QStringLiteral("(%2rowid in (select rowid from %1 where %1 match ?))")
                                     .arg(table, inSortOrder ? QStringLiteral("+") : QString()),
                                 { match });
        wordsCount = SqlStatement(QStringLiteral("select count(*) from %1 where %1 match ?").arg(table), { match });
    } else {
        // Every word must begin the value, or a later word of the value, of
        // one of the searched fields. A typed "%" or "_" is a character, not a pattern.
        SqlStatement all;
        for (const QString& word : wordList) {
            if (!all.isEmpty())
                all += QStringLiteral(" AND ");
            all += QStringLiteral("(") + likeWordStart(dialect, searched, word) + QStringLiteral(")");
        }
        condition = QStringLiteral("(") + all + QStringLiteral(")");
    }

    SqlStatement statement = QStringLiteral("Select ") + dialect.topClause(maximumRows) + quoted.join(QLatin1Char(','))
        + QStringLiteral(" From [Mottag] Where ") + condition + order;
    statement += dialect.limitClause(maximumRows);
    if (countStatement)
        *countStatement = !wordsCount.isEmpty() ? wordsCount : QStringLiteral("select count(*) from [Mottag] Where ") + condition;
    return statement;
}

int FindRecipientRows(const QString& words, DatasetModel* grid, int maximumRows)
{
    if (!EnsureDbAlive())
        return -1;
    TfrmDbLite* module = frmDbLite();
    if (!module || module->recipientListsHeld())
        return -1;
    const QSqlDatabase db = module->ADOConnection1();
    const bool idHidden = listHas(tabItems(HiddenColumns), QStringLiteral("id_mottag"));
    // The count first: how many match tells how the list is best read.
    SqlStatement countStatement;
    const TableSearchIndexes indexes = SearchIndexesOf(db, kMottag);
    const Dialect& dialect = Dialect::of(db);
    const QStringList wordList = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // MariaDB: the counts of the register's word starts tell how many
    // recipients each short word finds, one such word's count at once.
    const bool mySqlWords = dialect.isMySql() && !indexes.rowKey.isEmpty();
    const QList<RecipientWordRows> known = mySqlWords ? RecipientWordRowsOf(db, indexes, wordList) : QList<RecipientWordRows>();
    RecipientPickerPlan plan;
    for (const RecipientWordRows& w : known) {
        plan.wordRows << w.rows;
        plan.wordBits << w.signatureBit;
    }
    RecipientPickerStatement(words, maximumRows, dialect, &countStatement, &indexes, false, &plan);
    countStatement = AdaptSqlDialect(countStatement);
    int result = -1;
    if (known.size() == 1 && known.first().rows >= 0) {
        result = int(known.first().rows);
    } else if (mySqlWords && !wordList.isEmpty()) {
        // Counted on the list's rows, as they are all read.
        plan.countOnRows = true;
    } else {
        QSqlQuery count;
        if (!countStatement.isRefused() && DbExec(countStatement, db, &count) && count.next())
            result = count.value(0).toInt();
    }
    // Many: a good part of the register, so that the sort index's order
    // soon meets a page of them (the largest row key tells the register's size).
    // (MariaDB: a row read in that order costs about as much as ten
    // matches read and sorted, so from a thousand matches that are a
    // fortieth of the register, or five thousand.)
    bool many = false;
    qint64 registerSize = 0;
    if (result >= (mySqlWords ? kManyRecipientMatches / 5 : kManyRecipientMatches) && !indexes.sortedColumns.isEmpty()
        && (!mySqlWords || maximumRows > 0)) {
        QSqlQuery size;
        const QString key = mySqlWords ? dialect.quoteIdentifier(indexes.rowKey) : QStringLiteral("rowid");
        if (DbExec(SqlStatement(QStringLiteral("select max(%1) from [Mottag]").arg(key)), db, &size) && size.next()) {
            registerSize = size.value(0).toLongLong();
            many = mySqlWords ? result >= kManyRecipientMatches || qint64(result) * 40 >= registerSize
                              : qint64(result) * 20 >= registerSize;
        }
    }
    if (many && !mySqlWords && !indexes.wordsTable.isEmpty() && registerSize > 0 && result >= registerSize / 2) {
        // A word every recipient has (a common start of the telephone
        // numbers): the words' list of all of them would be read for
        // nothing.
        QSqlQuery all;
        plan.everyRecipient = DbExec(SqlStatement(QStringLiteral("select count(*) from [Mottag]")), db, &all) && all.next()
            && all.value(0).toLongLong() == result;
    }
    const QString sortField = RecipientSortField.trimmed();
    if (many && !mySqlWords && !plan.everyRecipient && wordList.size() == 1 && !sortField.isEmpty()
        && indexes.swedishSorted.contains(sortField, Qt::CaseInsensitive) && indexes.hasKey(sortField)) {
        // SQLite: where every match begins the sort value (as many
        // recipients' sort values begin with the word as it finds), they
        // are the first rows from the word on in the sort order.
        const SqlStatement range = SqliteKeyPrefixRange(QStringLiteral("[%1]").arg(sortField.toLower()), wordList.first());
        QSqlQuery begins;
        if (!range.isEmpty() && DbExec(QStringLiteral("select count(*) from [Mottag] where ") + range, db, &begins) && begins.next()
            && begins.value(0).toLongLong() == result) {
            plan.read = RecipientPickerPlan::BySortValue;
            plan.sortValueRows = result;
        }
    }
    if (many && mySqlWords) {
        // Every match begins the sort value: the sort index's range of it
        // lists them in order. Otherwise the register is read in that
        // order as far as a page of matches spread evenly would take, four
        // times over, or a thousand rows (a page of matches may well come
        // in a few runs of neighbours in that order).
        if (known.size() == 1 && known.first().sortValueRows == result) {
            plan.read = RecipientPickerPlan::BySortValue;
        } else {
            plan.read = RecipientPickerPlan::InSortOrder;
            plan.sortRowsRead = qBound<qint64>(1000, 4 * qint64(maximumRows) * registerSize / qMax(1, result), registerSize);
        }
    }
    Dataset& list = module->TMotSelect;
    const QString sort = list.sort();
    list.close();
    const SqlStatement statement
        = AdaptSqlDialect(RecipientPickerStatement(words, maximumRows, dialect, nullptr, &indexes, many, &plan));
    if (statement.isRefused() || !list.open(db, statement, kMottag))
        return -1;
    if (plan.countOnRows) {
        const int matches = list.fieldIndex(kMatchesColumn);
        result = list.isEmpty() || matches < 0 ? 0 : list.valueAt(0, matches).toInt();
        if (matches >= 0)
            list.setFieldVisible(matches, false);
    }
    if (plan.read == RecipientPickerPlan::InSortOrder && list.rowCount() < qMin(maximumRows, result)) {
        // The matches lie further on in the sort order: all of them, sorted.
        plan.read = RecipientPickerPlan::ByMatches;
        list.close();
        if (!list.open(db, AdaptSqlDialect(RecipientPickerStatement(words, maximumRows, dialect, nullptr, &indexes, false, &plan)),
                       kMottag))
            return -1;
    }
    for (int i = 0; i < list.fieldCount(); ++i) {
        const QString name = list.field(i).name;
        list.setDisplayLabel(i, FieldCaption(name, kMottag));
        if (listHas({ QStringLiteral("extra"), QStringLiteral("extra2"), QStringLiteral("Email"),
                      QStringLiteral("WantsEmail"), QStringLiteral("PassVer") },
                    name))
            list.setFieldVisible(i, false);
    }
    if (idHidden) {
        const int id = list.fieldIndex(QStringLiteral("id_mottag"));
        if (id >= 0)
            list.setFieldVisible(id, false);
    }

    // Without a sort of its own the list takes the sort field as its client
    // sort too (the rows are in that order already), so that its title is marked.
    if (!sort.isEmpty())
        list.setSort(sort);
    else if (!RecipientSortField.trimmed().isEmpty())
        list.setSort(RecipientSortField.trimmed());
    if (grid) {
        if (grid->dataset() != &list)
            grid->setDataset(&list);
        const QList<int> widths = idHidden ? QList<int> { 100, 120, 120, 120 } : QList<int> { 60, 100, 100, 100, 100 };
        for (int c = 0; c < widths.size() && c < grid->columnCount(); ++c)
            grid->setColumnWidth(c, widths[c]);
    }
    return result;
}

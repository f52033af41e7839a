/*
 * Holds the rows of one SELECT, or rows built in memory, with a current row, and lets callers
 * move, search, sort and edit them. The reader fills data_ in chunks from a cursor, the editor
 * writes or deletes a single row in the update table, and Dataset keeps the position, the state
 * and the edit buffer between them. edit() or append() fills buffer_, setValue() changes it, and
 * post() writes it or cancel() drops it; the navigation calls first settle a pending edit through
 * checkBrowseMode(). While rows still wait in the cursor, sorting and exact searches try to let
 * the engine do the work. Signals tell the views what changed, with row numbers that index
 * data_.rows.
 */
#include "dataset.h"
#include "rowrecords.h"

#include "dbmodule.h"
#include "dialect.h"
#include "packedrows.h"
#include "sqltoolbox.h"
#include "swedishtext.h"

#include "foundation/datetext.h"
#include "foundation/delphiformat.h"
#include "foundation/localesettings.h"
#include "foundation/records.h"
#include "foundation/text.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace {

bool isTextType(FieldType type) { return IsTextFieldType(int(type)); }

bool isIntegerType(FieldType type)
{
    return type == FieldType::Smallint || type == FieldType::Integer || type == FieldType::Word
        || type == FieldType::AutoInc || type == FieldType::LargeInt;
}

bool isFloatType(FieldType type)
{
    return type == FieldType::Float || type == FieldType::Currency || type == FieldType::BCD;
}

// <0, 0, >0 for the client sort and locate: NULL first, numbers by value,
// texts under the Swedish collation.
int compareValues(const QVariant& a, const QVariant& b, FieldType type)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // Both sides must convert for a comparison by number; if one does not, the pair falls through
    // to the text comparison at the end.
    if (isIntegerType(type) || isFloatType(type) || type == FieldType::Boolean) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA);
        const double y = b.toDouble(&okB);
        if (okA && okB)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Two QDateTime values are compared by time. Values held as QDate or QTime do not come in here
    // and are compared by their texts.
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime() ? -1 : (a.toDateTime() > b.toDateTime() ? 1 : 0);
    return SwedishText::compare(a.toString(), b.toString());
}

// The field of one entry of a sort text ("NAMN", "[NAMN] DESC", "NAMN ASC").
QString sortFieldName(const QString& part, bool* descending)
{
    QString name = part.trimmed();
    *descending = false;
    if (name.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
        *descending = true;
        // The blank belongs to the suffix, so five characters go: "[NAMN] DESC" becomes "[NAMN]",
        // and the bracket step below makes it "NAMN".
        name.chop(5);
    } else if (name.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) {
        name.chop(4);
    }
    name = name.trimmed();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    return name;
}

QString numberText(double value)
{
    // Fifteen significant digits hide the rounding noise of a double: 0.1 + 0.2 gives 0.3. With a
    // decimal comma in the locale, 2.5 becomes "2,5".
    QString text = QString::number(value, 'g', 15);
    const QChar sep = LocaleSettings::current().decimalSeparator;
    if (sep != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), sep);
    return text;
}

// The text of a date and time (a date alone with dateOnly).
QString dateTimeText(TDateTime value, bool dateOnly)
{
    return dateOnly ? FormatDelphiDateTime(QStringLiteral("ddddd"), value) : FormatDelphiDateTime(QStringLiteral("c"), value);
}

} // namespace

Dataset::Dataset(QObject* parent) : QObject(parent), reader_(data_, this), editor_(data_) { }

Dataset::~Dataset() = default;

QSqlDatabase Dataset::database() const
{
    // The connection is looked up by name at each call, and false keeps Qt from opening a closed
    // one as a side effect. A dataset without a connection, such as one in memory, gets an invalid
    // QSqlDatabase.
    return connectionName_.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(connectionName_, false);
}

bool Dataset::fail(const QString& error)
{
    lastError_ = error;
    return false;
}

void Dataset::clearAll()
{
    // Emits nothing. The callers emit reset() and currentRowChanged() when the new content is in
    // place, so that views do not read a half-built state.
    connectionName_.clear();
    statement_ = SqlStatement();
    rowQuestion_ = SqlStatement();
    resultColumns_.clear();
    editor_.clear();
    reader_.finish();
    data_.clearRows();
    data_.fields.clear();
    data_.resultColumn.clear();
    buffer_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    inMemory_ = false;
    sort_.clear();
    lastError_.clear();
    state_ = State::Inactive;
}

// --- opening -------------------------------------------------------------

bool Dataset::open(const QSqlDatabase& db, const SqlStatement& select, const QString& updateTable)
{
    const bool keepReadOnly = readOnly_;
    clearAll();
    readOnly_ = keepReadOnly;
    // A statement that cannot be started leaves the dataset inactive and empty, with the reason in
    // lastError_; the views are still reset, since the old rows are gone.
    if (!reader_.start(db, select, true, &resultColumns_)) {
        lastError_ = LastSqlError();
        emit reset();
        emit currentRowChanged(current_);
        return false;
    }
    connectionName_ = db.connectionName();
    statement_ = select;
    // The update table of a statement read again on the same schema is what it was.
    const DatasetTableFound* found = reader_.keptTableFound();
    if (found && found->requested == updateTable && found->fields.size() == data_.fields.size())
        editor_.takeFound(*found);
    else
        reader_.keepTableFound(editor_.found(updateTable, editor_.findTable(db, statement_.text, updateTable, resultColumns_)));
    readRows(reader_.startChunk(db));
    // Set after the first chunk has been read: readRows() announces no rows while the state is
    // Inactive, so the views hear of them once, through reset().
    state_ = State::Browse;
    current_ = data_.rows.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = data_.rows.isEmpty();
    emit reset();
    emit currentRowChanged(current_);
    return true;
}

int Dataset::readRows(int count)
{
    // A negative count reads all that is left, as fetchAll() asks. The return value does not tell
    // a failure from the end of the rows; a failure shows in lastError_.
    const int first = int(data_.rows.size());
    const int read = reader_.read(count);
    if (!reader_.error().isEmpty())
        lastError_ = reader_.error();
    // Rows read while opening or sorting come with the reset that follows.
    if (read > 0 && announceRows_ && state_ != State::Inactive)
        emit rowsAppended(first, first + read - 1);
    return read;
}

void Dataset::releaseCursors(const QSqlDatabase& db) { DatasetReader::releaseCursors(db); }

bool Dataset::canFetchMore() const { return reader_.canFetchMore(); }

int Dataset::fetchMore(int rows)
{
    if (!canFetchMore() || state_ == State::Inactive)
        return 0;
    // Zero or less asks for the reader's own chunk size, and at least one row.
    return readRows(rows > 0 ? rows : qMax(1, reader_.fetchChunk()));
}

bool Dataset::fetchAll()
{
    if (!canFetchMore() || state_ == State::Inactive)
        return true;
    // An empty lastError_ is the sign of success below, so an error left from an earlier call must
    // go first or a complete read would count as failed.
    lastError_.clear();
    readRows(-1);
    return lastError_.isEmpty();
}

int Dataset::totalRowCount() const
{
    if (!canFetchMore())
        return int(data_.rows.size());
    // The engine counts, so the rows waiting in the cursor stay unread. The answer is -1 when the
    // question fails, which callers must tell apart from an empty result.
    QSqlQuery q;
    if (!OpenSql(rowCountStatement(), database(), q) || !q.next())
        return -1;
    return q.value(0).toInt();
}

SqlStatement Dataset::rowCountStatement() const
{
    // The derived table needs a name because MariaDB refuses one without an alias;
    // rowInStatement() uses the same name to qualify its columns.
    return QStringLiteral("SELECT COUNT(*) FROM (") + statement_ + QStringLiteral(") zz_rows");
}

// The statement can take an ORDER BY at its end: it has none, no LIMIT and no TOP.
SqlStatement Dataset::orderedStatement(const QString& orderBy) const
{
    // Lower case and single blanks let the tests find a clause however it was typed, also with a
    // line break between ORDER and BY. A refusal is no error to show: sortInEngine() returns false
    // and setSort() sorts the rows itself.
    const QString bare = SqlText::masked(statement_.text).toLower().simplified();
    if (orderBy.isEmpty() || bare.contains(QLatin1String(" order by ")) || bare.contains(QLatin1String(" limit "))
        || bare.contains(QLatin1String(" top ")))
        return SqlStatement::refused(QStringLiteral("The statement cannot be sorted by the engine"));
    return statement_ + QStringLiteral(" ORDER BY ") + orderBy;
}

// The ORDER BY list of a sort text (checked by setSort), the key fields last
// so that equal values keep one order; empty when a name cannot be quoted.
QString Dataset::engineOrderBy(const QString& sortText) const
{
    const Dialect& dialect = Dialect::of(database());
    QStringList parts;
    QStringList named;
    for (const QString& part : sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool descending = false;
        const QString name = sortFieldName(part, &descending);
        const QString quoted = dialect.quoteIdentifier(data_.fields.value(fieldIndex(name)).name);
        if (quoted.isEmpty())
            return QString();
        parts << quoted + (descending ? QStringLiteral(" DESC") : QString());
        // The names already used are kept in lower case so that no column is listed twice. Sorting
        // by "NAMN DESC" with the key ID orders by NAMN DESC, ID; sorting by "ID DESC" adds
        // nothing more.
        named << name.toLower();
    }
    for (const QString& key : editor_.keyFields()) {
        if (!named.contains(key.toLower()))
            parts << dialect.quoteIdentifier(key);
    }
    // Without a key (a list over two tables) every column breaks ties: the
    // engine orders equal values of a LIMITed page as it likes, and the
    // pages must follow one another without a row twice or none.
    if (editor_.keyFields().isEmpty()) {
        for (const DatasetField& field : data_.fields) {
            const QString quoted = dialect.quoteIdentifier(field.name);
            if (!quoted.isEmpty() && !named.contains(field.name.toLower()) && field.type != FieldType::Blob
                && field.type != FieldType::Graphic)
                parts << quoted;
        }
    }
    return parts.join(QStringLiteral(", "));
}

// Sorting rows that are not all read: the statement runs again with the
// sort as its ORDER BY (none for the read order) and its first chunk is read.
// False, the rows left as they were, when the statement cannot take it.
bool Dataset::sortInEngine(const QString& sortText)
{
    // With an empty sort text the statement runs as it was opened, which brings back its own
    // order.
    SqlStatement select = statement_;
    if (!sortText.trimmed().isEmpty()) {
        select = orderedStatement(engineOrderBy(sortText));
        if (select.isRefused())
            return false;
    }
    // Taken while the old rows are still held, because value() reads the current row and
    // clearRows() below removes it. They identify the same record in the new order.
    QVariantList keyValues;
    for (const QString& key : editor_.keyFields())
        keyValues << value(key);
    const int wasCurrent = current_;
    reader_.finish();
    data_.clearRows();
    current_ = -1;
    if (!reader_.start(database(), select, false)) {
        lastError_ = LastSqlError();
        bof_ = eof_ = true;
        emit reset();
        emit currentRowChanged(current_);
        return true; // sorted, and empty: the reason is in lastError()
    }
    // The state is Browse here, unlike in open(), so this flag is what keeps readRows() from
    // announcing rows that the reset() below already covers.
    announceRows_ = false;
    readRows(reader_.startChunk(database()));
    announceRows_ = true;
    sort_ = sortText.trimmed();
    // Emitted before the search for the old row: findRow() may read on and announce more rows, and
    // their numbers continue from the chunk reported here.
    emit reset();
    int found = -1;
    if (!editor_.keyFields().isEmpty() && wasCurrent >= 0) {
        QList<int> indexes;
        for (const QString& key : editor_.keyFields())
            indexes << fieldIndex(key);
        found = findRow(indexes, keyValues, {});
    }
    // The first row becomes current when there is no key, when no row was current, or when the
    // record is no longer found.
    current_ = found >= 0 ? found : (data_.rows.isEmpty() ? -1 : 0);
    bof_ = current_ <= 0;
    eof_ = data_.rows.isEmpty();
    emit currentRowChanged(current_);
    return true;
}

// Whether a row of the statement holds the values (exact, as locate compares
// without options): the engine tells, so no row is read to find none.
bool Dataset::rowInStatement(const QList<int>& indexes, const QVariantList& values) const
{
    const Dialect& dialect = Dialect::of(database());
    SqlStatement where;
    // Builds one condition per field. For ID 7 and a NULL NAMN it asks for ID equal to the bound 7
    // and NAMN IS NULL, since a comparison with = NULL is true for no row in SQL.
    for (int k = 0; k < indexes.size(); ++k) {
        const QString column = dialect.quoteIdentifier(data_.fields[indexes[k]].name);
        if (column.isEmpty())
            return true; // cannot ask: read on
        if (k > 0)
            where += QStringLiteral(" AND ");
        where += values[k].isNull() ? SqlStatement(QStringLiteral("zz_rows.") + column + QStringLiteral(" IS NULL"))
                                    : QStringLiteral("zz_rows.") + column + QStringLiteral(" = ") + SqlStatement::value(values[k]);
    }
    auto countIn = [&](const SqlStatement& select) {
        QSqlQuery q;
        const SqlStatement count
            = QStringLiteral("SELECT COUNT(*) FROM (") + select + QStringLiteral(") zz_rows WHERE ") + where;
        // A failed question gives -1, kept apart from 0 because only 0 proves that the row is
        // missing.
        return OpenSql(count, database(), q) && q.next() ? q.value(0).toInt() : -1;
    };
    // A union's selects are asked one by one: MariaDB does not bring a
    // condition with a bound value into the selects of a union, and would
    // build the whole union to find one row. A select that cannot be asked
    // alone (its columns named otherwise than the union's) leaves the
    // question to the whole statement.
    const SqlStatement& asked = rowQuestion_.text.isEmpty() ? statement_ : rowQuestion_;
    const QList<SqlStatement> selects = UnionSelects(asked);
    if (selects.size() > 1) {
        bool allAnswered = true;
        for (const SqlStatement& select : selects) {
            const int n = countIn(select);
            if (n > 0)
                return true;
            // One unanswered select spoils a "no" but not a "yes": counts of 0 and 0 end with
            // false, -1 and 2 with true, and 0 and -1 go on to ask the whole statement.
            allAnswered = allAnswered && n == 0;
        }
        if (allAnswered)
            return false;
    }
    const int n = countIn(asked);
    return n != 0; // a failed question reads on
}

void Dataset::openInMemory(const QList<DatasetField>& fields)
{
    clearAll();
    data_.fields = fields;
    // A field with an automatic value is closed to setValue(), as is one the caller marked
    // read-only.
    for (DatasetField& f : data_.fields)
        f.readOnly = f.readOnly || f.autoValue;
    editor_.openInMemory();
    // No cursor gives the columns another order, so field i starts out at column i; moveField()
    // keeps the list in step later.
    for (int i = 0; i < data_.fields.size(); ++i)
        data_.resultColumn << i;
    inMemory_ = true;
    state_ = State::Browse;
    emit reset();
    emit currentRowChanged(current_);
}

void Dataset::openInMemory(const QList<DatasetField>& fields, QList<QVector<QVariant>> rows)
{
    // Clears the dataset and sets up the fields, and emits a first reset() for the empty
    // recordset; a second one follows when the rows are in.
    openInMemory(fields);
    data_.rows.reserve(rows.size());
    for (QVector<QVariant>& values : rows) {
        DatasetRow row;
        // Short rows are filled up with invalid values and long ones cut, so that a valid field
        // number is valid in every row.
        values.resize(data_.fields.size());
        row.values = std::move(values);
        // Numbers the rows as they were given; setSort() with an empty text goes back to this
        // order.
        row.readOrder = data_.nextReadOrder++;
        data_.rows.append(std::move(row));
    }
    current_ = data_.rows.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = data_.rows.isEmpty();
    emit reset();
    emit currentRowChanged(current_);
}

bool Dataset::refresh()
{
    // A recordset in memory has no statement to run again, so it stays as it is and counts as
    // refreshed.
    if (!isActive() || inMemory_)
        return isActive();
    if (!checkBrowseMode())
        return false;
    QVariantList keyValues;
    for (const QString& key : editor_.keyFields())
        keyValues << value(key);
    const int position = current_;
    const QString keys = editor_.keyFields().join(QLatin1Char(';'));
    const QString sortText = sort_;
    const QString table = editor_.table();
    // These copies are needed because open() takes its arguments by reference and clears the
    // members first; passing statement_ itself would run an empty statement.
    const SqlStatement statement = statement_;
    const QList<DatasetField> shown = data_.fields;
    // A failed open() has already cleared the old statement, so the dataset stays closed and
    // another refresh() returns false at once. The owner has to open it again.
    if (!open(database(), statement, table))
        return false;
    // Keep what the views set on the fields.
    for (int i = 0; i < data_.fields.size() && i < shown.size(); ++i) {
        if (data_.fields[i].name == shown[i].name) {
            data_.fields[i].displayLabel = shown[i].displayLabel;
            data_.fields[i].visible = shown[i].visible;
            data_.fields[i].displayWidth = shown[i].displayWidth;
            data_.fields[i].alignment = shown[i].alignment;
        }
    }
    // The sort comes before the search for the record, so that the old row number used as a
    // fallback below refers to a list in the same order.
    if (!sortText.isEmpty())
        setSort(sortText);
    if (!keys.isEmpty() && locate(keys, keyValues))
        return true;
    // The record is gone or there is no key: the old row number is kept within the rows now held.
    // Number 9 among six rows becomes 5, and -1 becomes 0.
    if (!data_.rows.isEmpty())
        setCurrent(qBound(0, position, int(data_.rows.size()) - 1));
    return true;
}

void Dataset::close()
{
    const bool keepReadOnly = readOnly_;
    clearAll();
    readOnly_ = keepReadOnly;
    emit reset();
    emit currentRowChanged(current_);
}

// A statement for which no update table was found cannot be written back, whatever setReadOnly()
// said; a recordset in memory needs no table.
bool Dataset::isReadOnly() const { return readOnly_ || (!inMemory_ && editor_.table().isEmpty()); }

void Dataset::setReadOnly(bool readOnly) { readOnly_ = readOnly; }

// --- fields --------------------------------------------------------------

int Dataset::fieldIndex(const QString& name) const { return data_.fieldIndex(name); }

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const DatasetField& f : data_.fields)
        names << f.name;
    return names;
}

bool Dataset::isFieldReadOnly(int index) const
{
    return isReadOnly() || index < 0 || index >= data_.fields.size() || data_.fields[index].readOnly;
}

void Dataset::moveField(int from, int to)
{
    if (from < 0 || from >= data_.fields.size() || to < 0 || to >= data_.fields.size() || from == to)
        return;
    // Fields, the editor's columns, resultColumn, the unpacked rows and an open buffer share one
    // numbering and must move together. One left behind would put values under the wrong field.
    data_.fields.move(from, to);
    editor_.moveField(from, to);
    data_.resultColumn.move(from, to);
    for (DatasetRow& row : data_.rows) {
        if (!row.packed) // a packed row's cells stay in the cursor's order, found through resultColumn
            row.values.move(from, to);
    }
    if (!buffer_.isEmpty())
        buffer_.move(from, to);
    emit fieldsChanged();
}

void Dataset::setDisplayLabel(int index, const QString& label)
{
    if (index < 0 || index >= data_.fields.size())
        return;
    data_.fields[index].displayLabel = label;
    emit fieldsChanged();
}

void Dataset::setFieldVisible(int index, bool visible)
{
    if (index < 0 || index >= data_.fields.size())
        return;
    data_.fields[index].visible = visible;
    emit fieldsChanged();
}

void Dataset::setDisplayWidth(int index, int width)
{
    if (index < 0 || index >= data_.fields.size())
        return;
    data_.fields[index].displayWidth = width;
    emit fieldsChanged();
}

void Dataset::setAlignment(int index, Qt::Alignment alignment)
{
    if (index < 0 || index >= data_.fields.size())
        return;
    data_.fields[index].alignment = alignment;
    emit fieldsChanged();
}

// --- the current row -----------------------------------------------------

bool Dataset::setCurrent(int row)
{
    if (row < 0 || row >= data_.rows.size())
        return false;
    // Announces only a real change of number. Routines that put another record at the same number
    // therefore set current_ to -1 first. Pending edits are not settled here; callers do that
    // before.
    if (row != current_) {
        current_ = row;
        emit currentRowChanged(current_);
    }
    return true;
}

bool Dataset::checkBrowseMode()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return true;
    // A changed row is posted, and false means that the post failed and the caller must stay where
    // it is. An untouched edit is dropped; for an insert that removes the row, so the row count
    // and current_ may differ afterwards.
    if (modified_)
        return post();
    cancel();
    return true;
}

bool Dataset::first()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    bof_ = true;
    eof_ = data_.rows.isEmpty();
    return setCurrent(0);
}

bool Dataset::last()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    // The last row is known only when the cursor has been read out, so this can be costly on a
    // long list.
    fetchAll();
    eof_ = true;
    bof_ = data_.rows.isEmpty();
    return setCurrent(int(data_.rows.size()) - 1);
}

bool Dataset::next()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    // Another chunk is read only when the rows held run out. If none comes, eof_ is set and the
    // current row stays on the last one, so a loop must test the result or eof_, not the row
    // number.
    if (current_ + 1 >= data_.rows.size())
        fetchMore();
    if (current_ + 1 >= data_.rows.size()) {
        eof_ = true;
        return false;
    }
    bof_ = false;
    eof_ = false;
    return setCurrent(current_ + 1);
}

bool Dataset::prior()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    if (current_ <= 0) {
        bof_ = true;
        return false;
    }
    bof_ = false;
    eof_ = false;
    return setCurrent(current_ - 1);
}

bool Dataset::moveTo(int row)
{
    // Reads just the rows that are missing: with 100 rows held, moving to row 120 reads 120 + 1 -
    // 100 = 21.
    if (isActive() && row >= data_.rows.size() && canFetchMore())
        readRows(row + 1 - int(data_.rows.size()));
    // checkBrowseMode() runs last and may take away an untouched inserted row, which is why the
    // range is tested again in setCurrent().
    if (!isActive() || row < 0 || row >= data_.rows.size() || !checkBrowseMode())
        return false;
    bof_ = eof_ = false;
    return setCurrent(row);
}

bool Dataset::locate(const QString& fieldNames, const QVariantList& values, LocateOptions options)
{
    return locateRow(fieldNames, values, options, true);
}

bool Dataset::locateInRowsRead(const QString& fieldNames, const QVariantList& values, LocateOptions options)
{
    // Never reads from the cursor, so false can also mean that the row has not been read yet.
    return locateRow(fieldNames, values, options, false);
}

bool Dataset::locateRow(const QString& fieldNames, const QVariantList& values, LocateOptions options, bool readOn)
{
    QList<int> indexes;
    for (const QString& name : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int i = fieldIndex(name.trimmed());
        if (i < 0)
            return fail(QStringLiteral("Unknown field %1").arg(name.trimmed()));
        indexes << i;
    }
    if (indexes.isEmpty() || indexes.size() != values.size())
        return false;
    // The search comes before a pending edit is settled, so a miss leaves the edit open. It
    // compares the rows as stored, not the values in buffer_.
    const int r = findRow(indexes, values, options, readOn);
    if (r < 0)
        return false;
    if (!checkBrowseMode())
        return false;
    bof_ = eof_ = false;
    return setCurrent(r);
}

bool Dataset::rowMatches(int r, const QList<int>& indexes, const QVariantList& values, LocateOptions options) const
{
    for (int k = 0; k < indexes.size(); ++k) {
        const QVariant have = data_.valueOf(data_.rows[r], indexes[k]);
        const QVariant& want = values[k];
        const FieldType type = data_.fields[indexes[k]].type;
        bool match = false;
        if (have.isNull() || want.isNull()) {
            // NULL matches only NULL, also when an option is set.
            match = have.isNull() == want.isNull();
        } else if (isTextType(type) || options.toInt() != 0) {
            // With an option set, numbers and dates are compared by their shown texts as well.
            // PartialKey cuts the stored text to the length of the one sought, so "And" finds
            // "Andersson".
            QString a = valueText(have, type);
            const QString b = want.toString();
            if (options.testFlag(PartialKey))
                a = a.left(b.size());
            match = options.testFlag(CaseInsensitive) ? SwedishText::compare(a, b) == 0 : a == b;
        } else {
            match = compareValues(have, want, type) == 0;
        }
        if (!match)
            return false;
    }
    return true;
}

// The first row holding the values, reading on while rows wait in the cursor.
int Dataset::findRow(const QList<int>& indexes, const QVariantList& values, LocateOptions options, bool readOn)
{
    for (int r = 0; r < data_.rows.size(); ++r) {
        if (rowMatches(r, indexes, values, options))
            return r;
    }
    // Only an exact search is put to the engine first. With an option set the engine is not asked,
    // and a miss reads the cursor to its end.
    if (!readOn || !canFetchMore() || (options.toInt() == 0 && !rowInStatement(indexes, values)))
        return -1;
    while (canFetchMore()) {
        const int from = int(data_.rows.size());
        // Large steps keep the number of rounds down. Reading nothing ends the loop, also after an
        // error, and only the new rows are compared; they stay held whether or not one matches.
        if (readRows(qMax(1000, reader_.fetchChunk())) == 0)
            break;
        for (int r = from; r < data_.rows.size(); ++r) {
            if (rowMatches(r, indexes, values, options))
                return r;
        }
    }
    return -1;
}

// --- values --------------------------------------------------------------

QString Dataset::valueText(const QVariant& value, FieldType type)
{
    if (value.isNull())
        return QString();
    if (IsBinaryFieldType(type) || value.typeId() == QMetaType::QByteArray)
        return QString(); // bytes have no text; a record could not hold them
    if (type == FieldType::Boolean)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // A double takes the locale's decimal separator whatever the field type says. A value that
    // does not convert falls through to the choice by value type.
    if (isFloatType(type) || value.typeId() == QMetaType::Double) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            return numberText(d);
    }
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return dateTimeText(ToDateTimeValue(value.toDateTime()), false);
    case QMetaType::QDate:
        return dateTimeText(ToDateTimeValue(value.toDate().startOfDay()), true);
    case QMetaType::QTime:
        // 30 December 1899 is day zero of a Delphi date, so a time placed on that day becomes a
        // pure fraction: 12:00 is 0.5.
        return FormatDelphiDateTime(QStringLiteral("tt"), ToDateTimeValue(QDateTime(QDate(1899, 12, 30), value.toTime())));
    default:
        break;
    }
    return value.toString();
}

QVariant Dataset::value(int field) const
{
    if (field < 0 || field >= data_.fields.size() || current_ < 0)
        return QVariant();
    // During an edit the current row is read from buffer_, so callers see values set but not yet
    // posted.
    if (state_ == State::Edit || state_ == State::Insert)
        return buffer_.value(field);
    return data_.valueOf(data_.rows[current_], field);
}

// An unknown name gives index -1 and so an invalid value, which looks like NULL; lastError_ is not
// set.
QVariant Dataset::value(const QString& name) const { return value(fieldIndex(name)); }

QString Dataset::text(int field) const
{
    if (field < 0 || field >= data_.fields.size())
        return QString();
    return valueText(value(field), data_.fields[field].type);
}

QString Dataset::text(const QString& name) const { return text(fieldIndex(name)); }

bool Dataset::isNull(int field) const { return value(field).isNull(); }

QVariant Dataset::valueAt(int row, int field) const
{
    if (row < 0 || row >= data_.rows.size() || field < 0 || field >= data_.fields.size())
        return QVariant();
    if (row == current_ && (state_ == State::Edit || state_ == State::Insert))
        return buffer_.value(field);
    return data_.valueOf(data_.rows[row], field);
}

QString Dataset::textAt(int row, int field) const
{
    if (field < 0 || field >= data_.fields.size())
        return QString();
    const FieldType type = data_.fields[field].type;
    // A packed text in a field that neither reads it as a number, a truth
    // value or bytes is shown as it is: straight from the block, as the grid
    // asks for every cell it paints.
    const bool editing = row == current_ && (state_ == State::Edit || state_ == State::Insert);
    // The row being edited is left out because its values are in buffer_, not in the block.
    // Binary, truth and float fields need the conversion in valueText().
    if (row >= 0 && row < data_.rows.size() && data_.rows[row].packed && !editing && !IsBinaryFieldType(type)
        && type != FieldType::Boolean && !isFloatType(type)) {
        const DatasetRow& packed = data_.rows[row];
        // The row's first cell plus the field's column in the cursor: a row packed at 40 with the
        // field in column 3 reads cell 43.
        const int at = packed.packedAt + data_.resultColumn[field];
        // SQLite's texts and NULLs, as most cells are.
        const PackedRows::Cell& cell = packed.packed->cells[size_t(at)];
        if (cell.kind == PackedRows::Text)
            return packed.packed->shownText(at);
        if (cell.kind == PackedRows::Null)
            return QString();
        QString text;
        if (data_.packedText(packed, field, &text))
            return text;
        // MariaDB's integers and dates, as valueText makes them, without
        // their values: a date's local time is worked out once per day.
        if (packed.packed->plainIntegerText(at, &text))
            return text;
        QDate date;
        QTime time;
        bool dateOnly = false;
        // The day and time are local already. Building them as UTC keeps them unchanged, since UTC
        // has no daylight-saving gap to shift an hour.
        if (packed.packed->localDateTime(at, &date, &time, &dateOnly))
            return dateTimeText(ToDateTimeValue(QDateTime(date, time, Qt::UTC)), dateOnly);
    }
    return valueText(valueAt(row, field), type);
}

bool Dataset::setValue(int field, const QVariant& value)
{
    if (state_ != State::Edit && state_ != State::Insert)
        return fail(QStringLiteral("The dataset is not in edit or insert mode"));
    if (field < 0 || field >= data_.fields.size())
        return fail(QStringLiteral("No such field"));
    if (data_.fields[field].readOnly)
        return fail(QStringLiteral("The field %1 cannot be modified").arg(data_.fields[field].name));
    // The value is stored as given, without a check against the field type; setText() is the way
    // in that converts.
    buffer_[field] = value;
    // Set even when the new value equals the old one, so post() will then go to the editor.
    modified_ = true;
    emit rowChanged(current_);
    return true;
}

bool Dataset::setValue(const QString& name, const QVariant& value)
{
    const int i = fieldIndex(name);
    if (i < 0)
        return fail(QStringLiteral("Unknown field %1").arg(name));
    return setValue(i, value);
}

bool Dataset::setText(int field, const QString& text)
{
    if (field < 0 || field >= data_.fields.size())
        return fail(QStringLiteral("No such field"));
    const DatasetField& f = data_.fields[field];
    if (isTextType(f.type) || f.type == FieldType::Variant || f.type == FieldType::Unknown)
        return setValue(field, text.isNull() ? QString(QLatin1String("")) : text);
    // For the types below an empty text means NULL; the text types returned above and keep it as a
    // text.
    if (text.isEmpty())
        return setValue(field, QVariant());
    if (isIntegerType(f.type)) {
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("\"%1\" is not a valid integer for %2").arg(text, f.name));
        return setValue(field, n);
    }
    if (isFloatType(f.type)) {
        QString t = text.trimmed();
        // Comma and point both serve as decimal sign: "2,5" and "2.5" give 2.5. A thousands
        // separator is not accepted, as "1.234,5" becomes "1.234.5" and is refused.
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok)
            return fail(QStringLiteral("\"%1\" is not a valid number for %2").arg(text, f.name));
        return setValue(field, d);
    }
    if (f.type == FieldType::Boolean) {
        // -1 counts as true because Access stores a true value that way; "ja" and "nej" are the
        // Swedish words.
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("1") || t == QLatin1String("-1") || t == QLatin1String("true") || t == QLatin1String("ja"))
            return setValue(field, true);
        if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("nej"))
            return setValue(field, false);
        return fail(QStringLiteral("\"%1\" is not a valid truth value for %2").arg(text, f.name));
    }
    if (IsDateFieldType(f.type)) {
        TDateTime t = ParseIsoDateTime(text);
        // Zero is taken as "not in ISO form", and the text is then tried as a date in the other
        // reader before it is refused.
        if (t == 0 && !TryTextToDateTime(text, t, true))
            return fail(QStringLiteral("\"%1\" is not a valid date for %2").arg(text, f.name));
        const QDateTime dt = FromDateTimeValue(t);
        // The value gets the type of the field, so a date field drops the time and a time field
        // drops the day.
        if (f.type == FieldType::Date)
            return setValue(field, dt.date());
        if (f.type == FieldType::Time)
            return setValue(field, dt.time());
        return setValue(field, dt);
    }
    if (IsBinaryFieldType(f.type))
        return setValue(field, text.toUtf8());
    return setValue(field, text);
}

bool Dataset::setText(const QString& name, const QString& text)
{
    const int i = fieldIndex(name);
    if (i < 0)
        return fail(QStringLiteral("Unknown field %1").arg(name));
    return setText(i, text);
}

// --- editing -------------------------------------------------------------

bool Dataset::edit()
{
    // An open edit goes on with its buffer as it is; calling edit() again does not bring the
    // stored values back.
    if (state_ == State::Edit || state_ == State::Insert)
        return true;
    if (!isActive())
        return fail(QStringLiteral("The dataset is closed"));
    if (isReadOnly())
        return fail(QStringLiteral("The dataset cannot be modified"));
    if (current_ < 0)
        return fail(QStringLiteral("The dataset has no row to edit"));
    // Works on a copy. The stored row stays as it was, which lets cancel() simply drop the buffer
    // and gives post() the original values.
    buffer_ = data_.valuesOf(data_.rows[current_]);
    modified_ = false;
    state_ = State::Edit;
    emit stateChanged(state_);
    return true;
}

bool Dataset::append()
{
    if (!isActive())
        return fail(QStringLiteral("The dataset is closed"));
    if (isReadOnly())
        return fail(QStringLiteral("The dataset cannot be modified"));
    if (!checkBrowseMode())
        return false;
    DatasetRow row;
    row.values.resize(data_.fields.size());
    row.readOrder = data_.nextReadOrder++;
    // The empty row joins the list at once so that the views can show it; until post() it exists
    // only here, and cancel() takes it out again.
    data_.rows.append(row);
    buffer_ = row.values;
    modified_ = false;
    state_ = State::Insert;
    const int at = int(data_.rows.size()) - 1;
    emit rowInserted(at);
    current_ = -1;
    setCurrent(at);
    bof_ = eof_ = false;
    emit stateChanged(state_);
    return true;
}

void Dataset::cancel()
{
    if (state_ == State::Insert) {
        const int at = current_;
        // The state changes before the signals, so that a view reading values in answer to them
        // gets stored rows and not the cleared buffer.
        state_ = State::Browse;
        buffer_.clear();
        modified_ = false;
        data_.rows.removeAt(at);
        emit rowRemoved(at);
        // Makes setCurrent() announce the row in any case. With six rows and the insert at 5, five
        // remain and row 4 becomes current, whichever row was current before append().
        current_ = -1;
        if (!data_.rows.isEmpty())
            setCurrent(qMin(at, int(data_.rows.size()) - 1));
        else
            emit currentRowChanged(-1);
        eof_ = data_.rows.isEmpty();
        emit stateChanged(state_);
    } else if (state_ == State::Edit) {
        state_ = State::Browse;
        buffer_.clear();
        modified_ = false;
        emit rowChanged(current_);
        emit stateChanged(state_);
    }
}

bool Dataset::post()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return true;
    // Only an edit is dropped when untouched; an untouched insert posted directly is written with
    // its empty values.
    if (state_ == State::Edit && !modified_) {
        cancel();
        return true;
    }
    QVector<QVariant> written = buffer_;
    if (!inMemory_) {
        const QVector<QVariant> original = state_ == State::Edit ? data_.valuesOf(data_.rows[current_]) : QVector<QVariant>();
        // The original values mark an update, a null pointer an insert. On failure the state and
        // the buffer stay, so the user can correct the row and post again.
        if (!editor_.write(database(), state_ == State::Edit ? &original : nullptr, buffer_, &written))
            return fail(editor_.error());
    }
    data_.rows[current_].values = written; // an ordinary row of values from now on
    // Without this, textAt() would go on reading the old text from the packed block.
    data_.rows[current_].packed = nullptr;
    if (!inMemory_)
        reader_.rowWritten(current_, state_ == State::Edit, editor_.keyFields());
    buffer_.clear();
    modified_ = false;
    state_ = State::Browse;
    emit rowChanged(current_);
    emit stateChanged(state_);
    return true;
}

bool Dataset::deleteRow()
{
    // An inserted row has not reached the database, so deleting it is only a cancel.
    if (state_ == State::Insert) {
        cancel();
        return true;
    }
    if (state_ == State::Edit)
        cancel();
    if (!isActive() || current_ < 0)
        return fail(QStringLiteral("The dataset has no row to delete"));
    if (isReadOnly())
        return fail(QStringLiteral("The dataset cannot be modified"));
    // The database comes first: if the delete fails, the row stays in the list and the two still
    // agree.
    if (!inMemory_ && !editor_.remove(database(), data_.valuesOf(data_.rows[current_])))
        return fail(editor_.error());
    return dropCurrentRow();
}

bool Dataset::forgetCurrentRow()
{
    if (state_ == State::Insert)
        return fail(QStringLiteral("The dataset is inserting a row"));
    if (state_ == State::Edit)
        cancel();
    if (!isActive() || current_ < 0)
        return fail(QStringLiteral("The dataset has no row to drop"));
    // Nothing is written to the database, so this also works on a read-only dataset, for a record
    // that was removed by other means.
    return dropCurrentRow();
}

// The current row leaves the rows held; the next (else the one before) becomes current.
bool Dataset::dropCurrentRow()
{
    const int at = current_;
    // The reader is told while the number still points at the row that goes.
    reader_.rowLeaves(at);
    data_.rows.removeAt(at);
    emit rowRemoved(at);
    // The next row takes over the same number, which setCurrent() would not announce: dropping row
    // 2 of five leaves row 2 current with another record. Dropping row 4 makes row 3 current.
    current_ = -1;
    if (data_.rows.isEmpty()) {
        bof_ = eof_ = true;
        emit currentRowChanged(-1);
    } else {
        setCurrent(qMin(at, int(data_.rows.size()) - 1));
    }
    return true;
}

// --- client sort ---------------------------------------------------------

bool Dataset::setSort(const QString& sortText)
{
    struct Key {
        int field;
        bool descending;
    };
    // All names are resolved before anything is changed, so an unknown field leaves the rows, the
    // order and a pending edit alone.
    QList<Key> keys;
    for (const QString& part : sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool descending = false;
        const QString name = sortFieldName(part, &descending);
        const int field = fieldIndex(name);
        if (field < 0)
            return fail(QStringLiteral("Unknown sort field %1").arg(name));
        keys << Key { field, descending };
    }
    if (!checkBrowseMode())
        return false;
    // Rows still in the cursor: the engine sorts them all, none is read for it.
    // The read order of rows the engine sorted is the statement's again.
    const bool engineSorted = reader_.statement().text != statement_.text;
    // After a sort by the engine, readOrder numbers the sorted rows, so an empty sort text must
    // run the statement again. When the engine cannot take the sort, the remaining rows are read
    // and sorted below.
    if ((canFetchMore() || (engineSorted && keys.isEmpty())) && sortInEngine(sortText))
        return true;
    fetchAll();
    // Row numbers change in the sort, but readOrder stays with its row and finds the current one
    // again afterwards.
    const int currentOrder = current_ >= 0 ? data_.rows[current_].readOrder : -1;
    // The values sorted by, read out of each row once.
    const qsizetype keyCount = keys.size();
    // One flat array holds the values row by row: with two sort fields, the second value of row 3
    // is at 3 * 2 + 1 = 7.
    std::vector<QVariant> sortValues(size_t(data_.rows.size() * keyCount));
    for (qsizetype r = 0; r < data_.rows.size(); ++r) {
        for (qsizetype k = 0; k < keyCount; ++k)
            sortValues[size_t(r * keyCount + k)] = data_.valueOf(data_.rows[r], keys[k].field);
    }
    // Row numbers are sorted instead of rows, so the numbers used to look up sortValues stay valid
    // during the sort.
    std::vector<int> order(size_t(data_.rows.size()));
    for (int r = 0; r < int(order.size()); ++r)
        order[size_t(r)] = r;
    // Stable, so rows with equal values keep the order they had, and an earlier sort by another
    // field still shows among them.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (qsizetype k = 0; k < keyCount; ++k) {
            const Key& key = keys[k];
            const int c = compareValues(sortValues[size_t(a * keyCount + k)], sortValues[size_t(b * keyCount + k)],
                                        data_.fields[key.field].type);
            // Descending turns the comparison round and not the finished list, so ties keep their
            // order there too; NULLs then come last.
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        // Without sort fields the rows return to the order in which they were read.
        return keys.isEmpty() ? data_.rows[a].readOrder < data_.rows[b].readOrder : false;
    });
    QList<DatasetRow> sorted;
    sorted.reserve(data_.rows.size());
    for (int r : order)
        sorted.append(std::move(data_.rows[r]));
    data_.rows = std::move(sorted);
    sort_ = sortText.trimmed();
    emit reset();
    if (currentOrder >= 0) {
        for (int i = 0; i < data_.rows.size(); ++i) {
            if (data_.rows[i].readOrder == currentOrder) {
                current_ = i;
                break;
            }
        }
    }
    emit currentRowChanged(current_);
    return true;
}

// --- the in-memory recordset ---------------------------------------------

namespace {


DatasetField fieldOfKind(const QString& name, const QString& kind, int size)
{
    DatasetField f;
    f.name = name;
    // AutoInc becomes a plain integer, because no engine numbers the rows of a recordset in
    // memory.
    if (kind.compare(QLatin1String("Integer"), Qt::CaseInsensitive) == 0
        || kind.compare(QLatin1String("AutoInc"), Qt::CaseInsensitive) == 0) {
        f.type = FieldType::Integer;
    } else if (kind.compare(QLatin1String("Float"), Qt::CaseInsensitive) == 0) {
        f.type = FieldType::Float;
    } else if (kind.compare(QLatin1String("DateTime"), Qt::CaseInsensitive) == 0) {
        f.type = FieldType::DateTime;
    } else if (kind.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) {
        f.type = FieldType::Memo;
        f.displayWidth = 15;
    } else if (kind.compare(QLatin1String("Variant"), Qt::CaseInsensitive) == 0) {
        f.type = FieldType::Variant;
        f.size = size;
        f.displayWidth = 15;
    } else {
        // Any other kind, including an empty one, becomes a text field of the given size.
        f.type = FieldType::WideString;
        f.size = size;
        f.displayWidth = 15;
    }
    return f;
}

} // namespace

bool CreateMemoryRecordset(const Dataset* source, Dataset& query, const QString& options)
{
    // The options are a record with up to three lists: Fields limits what is taken from the
    // source, NotFields leaves fields out and wins over Fields, and FixedFields adds new ones.
    // Only definitions are copied, no rows.
    const QStringList only = FieldNameListItems(GetRecordValue(QStringLiteral("Fields"), options));
    const QStringList except = FieldNameListItems(GetRecordValue(QStringLiteral("NotFields"), options));
    QList<DatasetField> fields;
    if (source) {
        for (const DatasetField& s : source->fields()) {
            if ((!only.isEmpty() && !FieldNameListHas(only, s.name)) || FieldNameListHas(except, s.name))
                continue;
            DatasetField f = fieldOfKind(s.name, SimpleFieldTypeNameEng(int(s.type)), s.size);
            f.displayLabel = s.displayLabel;
            fields << f;
        }
    }
    for (const QString& entry : FieldNameListItems(GetRecordValue(QStringLiteral("FixedFields"), options))) {
        // Only the first "=" separates name and definition, so the definition may hold more of
        // them. An entry without one is a name alone.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? entry : entry.left(eq)).trimmed();
        const QString definition = eq < 0 ? QString() : entry.mid(eq + 1);
        if (name.isEmpty())
            continue;
        QString type = GetPipeValue(QStringLiteral("Type"), definition);
        const QString sizeText = GetPipeValue(QStringLiteral("Size"), definition);
        // A missing or unreadable size gives 100.
        const int size = IsIntegerText(sizeText) ? sizeText.toInt() : 100;
        static const QStringList kKinds = { QStringLiteral("Integer"), QStringLiteral("Float"), QStringLiteral("DateTime"),
                                            QStringLiteral("Text") };
        // An unknown type is cleared, which makes fieldOfKind() choose a text field.
        if (!FieldNameListHas(kKinds, type))
            type.clear();
        fields << fieldOfKind(name, type, size);
    }
    // With no field left, query keeps its former content and the caller gets false.
    if (fields.isEmpty())
        return false;
    // Clears whatever query held. The field list is a copy by now, so source may be the same
    // dataset.
    query.openInMemory(fields);
    return true;
}

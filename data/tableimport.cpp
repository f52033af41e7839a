#include "tableimport.h"

#include "datahooks.h"
#include "dataset.h"
#include "datasettemplates.h"
#include "dbguards.h"
#include "dbmodule.h"
#include "fieldtype.h"
#include "listcounts.h"
#include "dialect.h"
#include "notes.h"
#include "rowrecords.h"
#include "searchindexes.h"
#include "sqltoolbox.h"
#include "sqlconditions.h"
#include "sqltoolbox.h"
#include "upkeep.h"
#include "visitrows.h"
#include "visitstatus.h"

#include "foundation/datetext.h"
#include "foundation/filelists.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/text.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlQuery>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

QMutex matchFieldsMutex;
QString matchFields;
ImportReport lastReport;

QSqlDatabase mainDb()
{
    TfrmDbLite* module = frmDbLite();
    return module ? module->ADOConnection1() : QSqlDatabase();
}

bool is(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

bool isPseudoField(const QString& key)
{
    return is(key, "Photo") || is(key, "Signature") || is(key, "NotesPerson") || is(key, "NotesCard");
}

enum class KeyKind;

struct Template {
    QString key;
    QString text;
    DatasetTemplate compiled; // over the source's fields
    KeyKind kind{};           // found at the first write
    int destination = -1;     // the field of the destination row
};

QList<Template> templatesOf(const QString& record, const Dataset& source)
{
    QList<Template> out;
    for (const QString& entry : record.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString text = entry.mid(eq + 1);
        out.append({ entry.left(eq).trimmed(), text, DatasetTemplate(text, source), {}, -1 });
    }
    return out;
}

QString templateOf(const QList<Template>& templates, const char* key)
{
    for (const Template& t : templates) {
        if (is(t.key, key))
            return t.text;
    }
    return QString();
}

// The source fields the templates name.
QList<int> templateSourceFields(const QList<Template>& templates, const Dataset& source)
{
    QList<int> fields;
    for (const Template& t : templates) {
        for (const QString& name : TemplateFieldNames(t.text).split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
            const int f = source.fieldIndex(name);
            if (f >= 0 && !fields.contains(f))
                fields << f;
        }
    }
    return fields;
}

// At least one field that a template names exists in the source and has a
// value in this row.
bool rowHasData(const QList<int>& namedFields, const Dataset& source)
{
    for (const int f : namedFields) {
        if (!source.text(f).isEmpty())
            return true;
    }
    return false;
}

// The rows of an import are written in transactions of at most this many
// rows or this long: one per row would wait for the disk at every row, one
// for the whole import would hold other workstations' writes (and the visit
// number counter) for all of its length.
constexpr int kRowsPerTransaction = 10000;

constexpr int kMsPerTransaction = 1000;

// Rows are counted as written once their transaction is committed; the rows
// of a transaction that cannot be committed count as failed.
class BatchedTransaction {
public:
    BatchedTransaction(const QSqlDatabase& db, ImportCounts& counts) : db_(db), counts_(counts) { }
    ~BatchedTransaction() { finish(); }
    void rowWritten(bool inserted)
    {
        ++(inserted ? pendingInserted_ : pendingUpdated_);
        if (!transaction_) {
            settle(true, QString());
            return;
        }
        if (++rows_ >= kRowsPerTransaction || timer_.hasExpired(kMsPerTransaction))
            finish();
    }
    void beforeRow()
    {
        if (!transaction_) {
            transaction_ = std::make_unique<SqlTransaction>(db_);
            rows_ = 0;
            timer_.start();
            if (!transaction_->isActive())
                transaction_.reset(); // rows go on one by one
        }
    }
    void finish()
    {
        if (transaction_) {
            const bool committed = transaction_->commit();
            const QString why = transaction_->error().text();
            if (!committed)
                transaction_->rollback();
            transaction_.reset();
            settle(committed, why);
        }
    }

private:
    void settle(bool committed, const QString& why)
    {
        if (committed) {
            counts_.inserted += pendingInserted_;
            counts_.updated += pendingUpdated_;
        } else {
            counts_.failed += pendingInserted_ + pendingUpdated_;
            if (counts_.firstFailure.isEmpty())
                counts_.firstFailure = QStringLiteral("rad %1: transaktionen kunde inte sparas: %2").arg(counts_.read).arg(why);
        }
        pendingInserted_ = pendingUpdated_ = 0;
    }

    QSqlDatabase db_;
    ImportCounts& counts_;
    std::unique_ptr<SqlTransaction> transaction_;
    QElapsedTimer timer_;
    int rows_ = 0;
    int pendingInserted_ = 0;
    int pendingUpdated_ = 0;
};

// The picture a "Photo" template gives for the current source row.
struct Picture {
    QString blobField; // a source field that holds the picture itself
    QString file;      // or a picture file
    bool any() const { return !blobField.isEmpty() || !file.isEmpty(); }
};

// The name of a template that is one placeholder, "{name}" or "{name[DB]}".
QString singlePlaceholder(const QString& templateText)
{
    QString t = templateText.trimmed();
    t.remove(QStringLiteral("[DB]"), Qt::CaseInsensitive);
    if (t.size() < 3 || !t.startsWith(QLatin1Char('{')) || !t.endsWith(QLatin1Char('}')))
        return QString();
    const QString name = t.mid(1, t.size() - 2);
    return name.contains(QLatin1Char('{')) || name.contains(QLatin1Char('}')) ? QString() : name;
}

// A picture file by its path, or in the numbered sub-folders pictures are
// spread over: "...\7" is also looked for as "...\7\0\07.jpg".
QString findPictureFile(const QString& path, bool signature)
{
    if (path.trimmed().isEmpty())
        return QString();
    auto exists = [](const QString& p) { return QFileInfo(ResolvePath(p)).isFile(); };
    QString file = path;
    if (exists(file))
        return ResolvePath(file);
    if (FileExtNoDot(file).isEmpty())
        file += QStringLiteral(".jpg");
    if (exists(file))
        return ResolvePath(file);
    const QString folder = FolderOf(file, true);
    const QString extension = QLatin1Char('.') + FileExtNoDot(file);
    QString name = FileNameOnly(file, false);
    QString prefix;
    if (signature && name.startsWith(QLatin1Char('s'), Qt::CaseInsensitive) && IsIntegerText(name.mid(1))) {
        prefix = name.left(1);
        name = name.mid(1);
    }
    if (!IsDigits(name) || name.isEmpty())
        return QString();
    name = PadLeft(2, name, false, QLatin1Char('0'));
    const QString spread = folder + name.right(1) + QLatin1Char('\\') + name.mid(name.size() - 2, 1) + QLatin1Char('\\')
        + prefix + name + extension;
    return exists(spread) ? ResolvePath(spread) : QString();
}

Picture pictureOf(const QString& templateText, const Dataset& source)
{
    Picture p;
    const QString name = singlePlaceholder(templateText);
    if (!name.isEmpty()) {
        const int f = source.fieldIndex(name);
        if (f >= 0 && IsBinaryFieldType(source.field(f).type)) {
            if (!source.isNull(f))
                p.blobField = source.field(f).name;
            return p;
        }
    }
    p.file = findPictureFile(ExpandDatasetTemplate(templateText, &source), false);
    return p;
}

bool isDateColumn(const QString& key)
{
    return is(key, "CHECKIN") || is(key, "CHECKUT") || is(key, "GILTFROM") || is(key, "GILTTOM");
}

// What a template's key is in the destination, found once per import.
enum class KeyKind { Unknown, Photo, Skipped, Id, Date, Stamp, Plain };

KeyKind keyKindOf(const QString& key)
{
    if (is(key, "Photo"))
        return KeyKind::Photo;
    if (isPseudoField(key) || is(key, "id_visit"))
        return KeyKind::Skipped; // signatures and notes are not imported
    if (is(key, "ID") || is(key, "ID_MOTTAG"))
        return KeyKind::Id;
    if (isDateColumn(key))
        return KeyKind::Date;
    if (is(key, "Created") || is(key, "Changed"))
        return KeyKind::Stamp;
    return KeyKind::Plain;
}

// Writes one templated field into the destination row; false when the
// field cannot be set (the caller skips it).
bool writeField(Dataset& row, Template& t, const Dataset& source, Picture* picture)
{
    if (t.kind == KeyKind::Unknown) {
        t.kind = keyKindOf(t.key);
        t.destination = row.fieldIndex(t.key);
    }
    if (t.kind == KeyKind::Photo) {
        *picture = pictureOf(t.text, source);
        return true;
    }
    if (t.kind == KeyKind::Skipped)
        return true;
    const int f = t.destination;
    if (f < 0 || row.isFieldReadOnly(f))
        return false;
    const QString text = t.compiled.expand(source);
    switch (t.kind) {
    case KeyKind::Id:
        if (text.isEmpty())
            return true; // the id handed out stays
        break;
    case KeyKind::Date: {
        if (text.isEmpty())
            return true;
        TDateTime value = 0;
        return row.setText(f, TryTextToDateTime(text, value, false) ? IsoDateTimeCompact(value) : text);
    }
    case KeyKind::Stamp: {
        TDateTime value = 0;
        if (!TryTextToDateTime(text, value, false))
            value = ParseDateText(text, QString());
        if (value <= 0)
            return true;
        return row.setValue(f, FromDateTimeValue(value));
    }
    default:
        break;
    }
    return row.setText(f, text);
}

// Why a templated text cannot be stored as it stands: half of a surrogate
// pair (SQLite would take the next character for its other half, MariaDB
// would write "?"), U+FFFE or U+FFFF (SQLite gives them back as U+FFFD), a
// byte-order mark at its start (each engine drops it), or more characters
// than the column holds (one engine would cut it, another refuse it). Empty
// when every value can be stored.
// The values are the row's own, or the given ones (of the row's fields).
QString unstorableValue(const Dataset& row, const QList<Template>& templates, const QVector<QVariant>* values = nullptr)
{
    for (const Template& t : templates) {
        if (t.destination < 0 || t.kind == KeyKind::Photo || t.kind == KeyKind::Skipped)
            continue;
        const QVariant value = values ? values->value(t.destination) : row.value(t.destination);
        if (value.typeId() != QMetaType::QString)
            continue;
        const QString text = value.toString();
        const DatasetField& field = row.field(t.destination);
        qsizetype characters = 0;
        for (qsizetype i = 0; i < text.size(); ++i, ++characters) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            if (c.isSurrogate() || c.unicode() >= 0xFFFE || (i == 0 && c.unicode() == 0xFEFF)) {
                return QStringLiteral("%1 har ett tecken som inte kan sparas (U+%2)")
                    .arg(field.name, QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
            }
        }
        if (field.size > 0 && characters > field.size)
            return QStringLiteral("%1 har %2 tecken, fler än kolumnens %3").arg(field.name).arg(characters).arg(field.size);
    }
    return QString();
}

// The rows an import appends to the register, written by statements each
// of a chunk of rows of one set of columns with values: a dataset row
// appended, posted and forgotten per source row costs several times the
// engine's insert (and on SQLite every statement makes the register's words
// table write what it holds). Text values only; the columns without a value
// are left out, as a posted row leaves them out (their defaults apply). A
// statement the engine refuses writes none of its rows.
class RowInserter {
public:
    virtual ~RowInserter() = default;
    virtual bool usable() const = 0;
    virtual int rowsPerStatement() const = 0;
    // Writes the rows (of the same columns, at most rowsPerStatement) in one
    // statement; false when none was written (the engine refused one).
    virtual bool insert(const std::vector<const QVector<QVariant>*>& rows) = 0;

    // The columns of the values written (those with a value); empty when a
    // value is not a text.
    static QVector<int> columnsOf(const QVector<QVariant>& values)
    {
        QVector<int> included;
        for (int i = 0; i < values.size(); ++i) {
            if (values[i].isNull())
                continue;
            if (values[i].typeId() != QMetaType::QString)
                return {};
            included << i;
        }
        return included;
    }

protected:
    // "INSERT INTO table (columns) VALUES (?, ..), .." of rows rows.
    static QString insertText(const QString& table, const QStringList& names, const QVector<int>& included, int rows)
    {
        QStringList columns, marks;
        for (const int i : included) {
            columns << names.value(i);
            marks << QStringLiteral("?");
        }
        const QString one = u'(' + marks.join(QStringLiteral(", ")) + u')';
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(table, columns.join(QStringLiteral(", ")), QStringList(rows, one).join(QStringLiteral(", ")));
    }
};

// On SQLite: by statements of the engine's own, bound as the driver binds
// texts.
class SqliteRowInserter final : public RowInserter {
public:
    SqliteRowInserter(const QSqlDatabase& db, const QString& table, const Dataset& row)
        : handle_(static_cast<sqlite3*>(SharedSqliteHandle(db)))
        , connectionName_(db.connectionName())
        , table_(Dialect::sqlite().quoteIdentifier(table))
    {
        for (int i = 0; i < row.fieldCount(); ++i)
            names_ << Dialect::sqlite().quoteIdentifier(row.field(i).name);
        if (table_.isEmpty() || names_.contains(QString()) || !DatabaseDamage(db).isEmpty())
            handle_ = nullptr; // the dataset's way refuses, with the reason
        if (handle_) {
            const int marks = sqlite3_limit(handle_, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
            rowsPerStatement_ = qBound(1, marks / qMax(1, int(names_.size())), kMostRows);
        }
    }
    ~SqliteRowInserter() { sqlite3_finalize(statement_); }
    SqliteRowInserter(const SqliteRowInserter&) = delete;
    SqliteRowInserter& operator=(const SqliteRowInserter&) = delete;

    bool usable() const override { return handle_ != nullptr; }
    int rowsPerStatement() const override { return rowsPerStatement_; }

    bool insert(const std::vector<const QVector<QVariant>*>& rows) override
    {
        if (!handle_ || rows.empty() || int(rows.size()) > rowsPerStatement_)
            return false;
        const QVector<int> included = columnsOf(*rows.front());
        if (included.isEmpty())
            return false;
        if (!statement_ || included != columns_ || int(rows.size()) != rows_) {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
            text_ = insertText(table_, names_, included, int(rows.size()));
            const QByteArray sql = text_.toUtf8();
            if (sqlite3_prepare_v3(handle_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement_,
                                   nullptr)
                != SQLITE_OK) {
                sqlite3_finalize(statement_);
                statement_ = nullptr;
                return false;
            }
            columns_ = included;
            rows_ = int(rows.size());
        }
        NotifyDbStatementObserver(connectionName_, text_);
        if (ListCounts::readingSqlite())
            ListCounts::yieldToWriter(QSqlDatabase::database(connectionName_, false));
        int at = 1;
        for (const QVector<QVariant>* values : rows) {
            if (columnsOf(*values) != included) {
                sqlite3_clear_bindings(statement_);
                return false;
            }
            for (const int i : included) {
                const QString& text = *static_cast<const QString*>((*values)[i].constData());
                const void* data = text.isNull() ? static_cast<const void*>(u"") : static_cast<const void*>(text.utf16());
                sqlite3_bind_text16(statement_, at++, data, int(text.size() * sizeof(QChar)), SQLITE_STATIC);
            }
        }
        const bool written = sqlite3_step(statement_) == SQLITE_DONE;
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        return written;
    }

private:
    static constexpr int kMostRows = 500;
    sqlite3* handle_;
    QString connectionName_;
    QString table_;
    QStringList names_;
    int rowsPerStatement_ = 1;
    sqlite3_stmt* statement_ = nullptr;
    QVector<int> columns_;
    int rows_ = 0;
    QString text_;
};

// On MariaDB: by statements of the driver's, prepared once per chunk size
// and set of columns (the register's words are then left to the import's
// session, RecipientWriteKeepingWords).
class MySqlRowInserter final : public RowInserter {
public:
    MySqlRowInserter(const QSqlDatabase& db, const QString& table, const Dataset& row)
        : db_(db), query_(db), table_(Dialect::mysql().quoteIdentifier(table))
    {
        for (int i = 0; i < row.fieldCount(); ++i)
            names_ << Dialect::mysql().quoteIdentifier(row.field(i).name);
        usable_ = db.isOpen() && !table_.isEmpty() && !names_.contains(QString());
        // The server takes at most 65,535 values a statement.
        rowsPerStatement_ = qBound(1, 65535 / qMax(1, int(names_.size())), kMostRows);
    }

    bool usable() const override { return usable_; }
    int rowsPerStatement() const override { return rowsPerStatement_; }

    bool insert(const std::vector<const QVector<QVariant>*>& rows) override
    {
        if (!usable_ || rows.empty() || int(rows.size()) > rowsPerStatement_)
            return false;
        const QVector<int> included = columnsOf(*rows.front());
        if (included.isEmpty())
            return false;
        if (!prepared_ || included != columns_ || int(rows.size()) != rows_) {
            text_ = insertText(table_, names_, included, int(rows.size()));
            prepared_ = query_.prepare(text_);
            if (!prepared_)
                return false;
            columns_ = included;
            rows_ = int(rows.size());
        }
        NotifyDbStatementObserver(db_.connectionName(), text_);
        int at = 0;
        for (const QVector<QVariant>* values : rows) {
            if (columnsOf(*values) != included)
                return false;
            for (const int i : included) {
                const QString& text = *static_cast<const QString*>((*values)[i].constData());
                query_.bindValue(at++, text.isNull() ? QString(QLatin1String("")) : text);
            }
        }
        return query_.exec();
    }

private:
    static constexpr int kMostRows = 500;
    QSqlDatabase db_;
    QSqlQuery query_;
    QString table_;
    QStringList names_;
    bool usable_ = false;
    int rowsPerStatement_ = 1;
    bool prepared_ = false;
    QVector<int> columns_;
    int rows_ = 0;
    QString text_;
};

// The value a template gives its destination column of a row of text
// columns (the inserter's rows): true with the value (null: the column keeps
// what it has) when it is a text the dataset's row would take as it stands.
bool textValueOf(Template& t, const Dataset& row, const Dataset& source, QVariant* value)
{
    if (t.kind == KeyKind::Unknown) {
        t.kind = keyKindOf(t.key);
        t.destination = row.fieldIndex(t.key);
    }
    *value = QVariant();
    if (t.kind == KeyKind::Photo || t.kind == KeyKind::Skipped)
        return true;
    if (t.destination < 0 || row.isFieldReadOnly(t.destination))
        return true; // not written, as writeField skips it
    if (t.kind != KeyKind::Plain && t.kind != KeyKind::Id)
        return false;
    const DatasetField& f = row.field(t.destination);
    if (!IsTextFieldType(int(f.type)) && f.type != FieldType::Variant && f.type != FieldType::Unknown)
        return false;
    const QString text = t.compiled.expand(source);
    if (t.kind == KeyKind::Id && text.isEmpty())
        return true; // the id handed out stays
    *value = text.isNull() ? QString(QLatin1String("")) : text;
    return true;
}

bool inList(const QString& key, const QString& tabList)
{
    for (const QString& item : tabList.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        if (item.trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Stores the row's picture in the image folder under its id.
void storePicture(const Picture& picture, const Dataset& source, const QString& id)
{
    if (!picture.any() || !IsSafeFileId(id))
        return;
    const QString folder = VisitImageFolder();
    if (!ForceFolder(folder))
        return;
    const QString target = ResolvePath(folder + id + QStringLiteral(".jpg"));
    if (!picture.blobField.isEmpty()) {
        SaveBlobToFile(source, picture.blobField, target);
        return;
    }
    if (QFileInfo(picture.file).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return;
    QFile::remove(target);
    QFile::copy(picture.file, target);
}

// The values of the templated columns of both rows agree: the new row adds nothing.
bool sameTemplatedValues(const QList<Template>& templates, const Dataset& newRow, const Dataset& existing)
{
    for (const Template& t : templates) {
        const int a = newRow.fieldIndex(t.key);
        const int b = existing.fieldIndex(t.key);
        if (a < 0 || b < 0)
            continue;
        if (newRow.text(a) != existing.text(b))
            return false;
    }
    return true;
}

// Person matching for a new visit row: its person id, the retiring of the
// person's current visit, or the verdict that the row is a duplicate.
enum class Match { NewPerson, SamePerson, Duplicate };

Match matchPerson(Dataset& row, const QList<Template>& templates)
{
    const SqlStatement condition = BuildPersonMatchCondition(ImportPersonMatchFields(), row);
    if (condition.isEmpty() || condition.isRefused())
        return Match::NewPerson;
    Dataset found;
    if (!found.open(mainDb(), SqlStatement(QStringLiteral("select * from [Besokare] where ")) + condition)
        || found.isEmpty())
        return Match::NewPerson;
    found.first();
    if (sameTemplatedValues(templates, row, found))
        return Match::Duplicate;
    row.setText(QStringLiteral("ID_PERSON"), found.text(QStringLiteral("ID_PERSON")));
    RetireActiveVisit(found);
    return Match::SamePerson;
}

// Counts a row that could not be written, keeping the first reason.
void rowFailed(ImportCounts& counts, const QString& why)
{
    ++counts.failed;
    if (counts.firstFailure.isEmpty())
        counts.firstFailure = QStringLiteral("rad %1: %2").arg(counts.read).arg(why);
    lastReport.failures
        << QStringLiteral("Rad %1: %2").arg(counts.read).arg(why.isEmpty() ? QStringLiteral("okänt fel") : why);
}

ImportCounts importRows(const QString& table, const QString& fieldTemplates, Dataset& source, const QString& keyField,
                        const QString& updateFields)
{
    ImportCounts counts;
    if (!EnsureDbAlive()) {
        counts.error = QStringLiteral("Databasen kan inte nås");
        return counts;
    }
    const bool visits = is(table, "Besokare");
    if (!visits && !is(table, "Mottag")) {
        counts.error = QStringLiteral("Tabellen %1 kan inte importeras").arg(table);
        return counts;
    }
    const QString tableName = visits ? QStringLiteral("Besokare") : QStringLiteral("Mottag");
    const QString idColumn = visits ? QStringLiteral("ID") : QStringLiteral("ID_MOTTAG");
    const char* idKey = visits ? "id" : "id_mottag";
    QList<Template> templates = templatesOf(fieldTemplates, source);
    const QList<int> namedFields = templateSourceFields(templates, source);
    const QSqlDatabase db = mainDb();
    BatchedTransaction batch(db, counts);
    auto nextId = [&](QString& id) { return visits ? NextVisitNumber(id) : NextRecipientId(id); };

    ProgressHooks& progress = DataHooks::progress();
    int& read = counts.read;
    if (!keyField.trimmed().isEmpty()) {
        // Update mode: the key must be a column of the destination.
        QString why;
        const QString keyColumn = SqlScope(db, tableName).column(keyField, &why);
        if (keyColumn.isEmpty()) {
            counts.error = why;
            return counts;
        }
        const QString keyTemplate = GetRecordValue(keyField.trimmed(), fieldTemplates);
        progress.progressStart(QStringLiteral("Uppdatera data"), source.rowCount());
        for (bool more = source.first(); more && !source.isEmpty(); more = source.next()) {
            ++read;
            progress.progressStep();
            batch.beforeRow();
            const QString key = ExpandDatasetTemplate(keyTemplate, &source);
            Dataset row;
            if (!row.open(db,
                          SqlStatement(QStringLiteral("select * from [%1] where %2 = ?").arg(tableName, keyColumn), { key }),
                          tableName)) {
                rowFailed(counts, row.lastError());
                continue;
            }
            Picture picture;
            bool ok = true;
            const bool adding = row.isEmpty();
            if (adding) {
                QString id;
                if (is(keyField.trimmed(), idKey) && !key.isEmpty())
                    id = key;
                else if (const QString t = ExpandDatasetTemplate(templateOf(templates, idKey), &source); !t.isEmpty())
                    id = t;
                else if (!nextId(id)) {
                    rowFailed(counts, QStringLiteral("inget nytt id"));
                    continue;
                }
                ok = row.append() && row.setText(idColumn, id);
                for (Template& t : templates) {
                    if (ok && !is(t.key, idKey))
                        writeField(row, t, source, &picture);
                }
            } else {
                ok = row.edit();
                for (Template& t : templates) {
                    if (ok && inList(t.key, updateFields))
                        writeField(row, t, source, &picture);
                }
            }
            if (const QString why = ok ? unstorableValue(row, templates) : QString(); !why.isEmpty()) {
                rowFailed(counts, why);
                row.cancel();
                continue;
            }
            const QString id = row.text(idColumn);
            if (!ok || !IsSafeFileId(id) || !row.post()) {
                rowFailed(counts, !IsSafeFileId(id) ? QStringLiteral("ogiltigt id \"%1\"").arg(id) : row.lastError());
                row.cancel();
                continue;
            }
            batch.rowWritten(adding);
            storePicture(picture, source, id);
        }
        batch.finish();
        progress.progressClose();
        return counts;
    }

    // Insert mode. Visits are written in one transaction: the person
    // matching retires earlier visits as it goes, and an import that cannot
    // be committed leaves the table as it was.
    std::optional<SqlTransaction> transaction;
    if (visits) {
        transaction.emplace(db);
        if (!transaction->isActive()) {
            counts.error = transaction->error().text();
            return counts;
        }
    }
    progress.progressStart(QStringLiteral("Importera data"), source.rowCount());
    source.first();
    QString currentId = ExpandDatasetTemplate(templateOf(templates, idKey), &source);
    if (currentId.isEmpty() && !nextId(currentId))
        currentId.clear();
    Dataset row;
    if (!row.open(db, SqlStatement(QStringLiteral("select * from [%1] where 1 = 2").arg(tableName)), tableName)) {
        progress.progressClose();
        counts.error = row.lastError();
        return counts;
    }
    // The recipients go to the engine straight where it is SQLite: rows of
    // texts wait in a chunk written by one statement (each statement makes
    // the words table write what it holds, so a statement per row costs
    // several times the inserts). A chunk the engine refuses is undone whole
    // and its rows imported again one by one the dataset's way, which writes
    // the good ones and tells why for the others, as without the chunk.
    std::unique_ptr<RowInserter> inserter;
    const int idField = row.fieldIndex(idColumn);
    if (!visits && idField >= 0 && !row.isFieldReadOnly(idField)) {
        if (Dialect::of(db).engine() == SqlEngine::Sqlite)
            inserter = std::make_unique<SqliteRowInserter>(db, tableName, row);
        else if (Dialect::of(db).isMySql())
            inserter = std::make_unique<MySqlRowInserter>(db, tableName, row);
        if (inserter && !inserter->usable())
            inserter.reset();
    }
    struct Waiting {
        QVector<QVariant> values;
        QString id;
        int sourceRow = -1;
    };
    std::vector<Waiting> pending;
    QVector<int> chunkColumns;
    struct ChunkStart {
        int sourceRow = -1;
        QString currentId;
        ImportCounts counts;
        qsizetype failures = 0;
    } chunk;
    std::function<void(bool)> importRow;
    // Writes the rows waiting; false when they were refused and imported
    // again one by one.
    std::function<bool()> flushPending = [&]() {
        if (pending.empty())
            return true;
        std::vector<const QVector<QVariant>*> rows;
        for (const Waiting& w : pending)
            rows.push_back(&w.values);
        if (inserter->insert(rows)) {
            for (size_t i = 0; i < pending.size(); ++i)
                batch.rowWritten(true);
            pending.clear();
            return true;
        }
        const int backTo = source.currentRow();
        const int last = pending.back().sourceRow;
        const int readNow = read;
        pending.clear();
        counts.read = chunk.counts.read - 1; // read again, from the chunk's first row
        counts.skipped = chunk.counts.skipped;
        counts.failed = chunk.counts.failed;
        counts.firstFailure = chunk.counts.firstFailure;
        lastReport.failures.resize(chunk.failures);
        currentId = chunk.currentId;
        for (bool more = source.moveTo(chunk.sourceRow); more && source.currentRow() <= last; more = source.next()) {
            ++read;
            importRow(false);
        }
        read = readNow;
        source.moveTo(backTo);
        return false;
    };
    importRow = [&](bool fast) {
        if (!rowHasData(namedFields, source)) {
            ++counts.skipped;
            return;
        }
        if (!transaction) // visits are one transaction of their own
            batch.beforeRow();
        if (inserter && fast) {
            // The row's values as the dataset's row would hold them.
            QVector<QVariant> values(row.fieldCount());
            values[idField] = currentId.isNull() ? QString(QLatin1String("")) : currentId;
            Picture picture;
            bool texts = true;
            for (Template& t : templates) {
                QVariant value;
                if (!textValueOf(t, row, source, &value)) {
                    texts = false;
                    break;
                }
                if (t.kind == KeyKind::Photo)
                    picture = pictureOf(t.text, source);
                else if (!value.isNull())
                    values[t.destination] = value;
            }
            if (!texts) {
                // A template of another kind: every row goes the dataset's way.
                flushPending();
                inserter.reset();
            } else {
                if (const QString why = unstorableValue(row, templates, &values); !why.isEmpty()) {
                    rowFailed(counts, why);
                    return;
                }
                const QString id = values[idField].toString();
                if (!IsSafeFileId(id)) {
                    rowFailed(counts, QStringLiteral("ogiltigt id \"%1\"").arg(id));
                    return;
                }
                const QVector<int> columns = RowInserter::columnsOf(values);
                if (!pending.empty() && columns != chunkColumns)
                    flushPending(); // the rows waiting are written by another statement
                chunkColumns = columns;
                if (pending.empty())
                    chunk = { source.currentRow(), currentId, counts, lastReport.failures.size() };
                pending.push_back({ values, id, source.currentRow() });
                if (id == currentId && IsIntegerText(id))
                    currentId = ZeroPad(6, id.toInt() + 1, false);
                // A picture is stored from the source's row as the row is written.
                if (picture.any() || int(pending.size()) >= inserter->rowsPerStatement()) {
                    const bool written = flushPending();
                    if (written)
                        storePicture(picture, source, id);
                }
                return;
            }
        }
        // Visits take their numbers from the id counter, so that a number a
        // workstation registers meanwhile is never handed out twice.
        if (visits && currentId.isEmpty() && !nextId(currentId)) {
            rowFailed(counts, QStringLiteral("inget besöksnummer kunde tas"));
            return;
        }
        Picture picture;
        if (!row.append() || !row.setText(idColumn, currentId)) {
            rowFailed(counts, currentId.isEmpty() ? QStringLiteral("inget nytt id") : row.lastError());
            row.cancel();
            return;
        }
        for (Template& t : templates)
            writeField(row, t, source, &picture);
        if (const QString why = unstorableValue(row, templates); !why.isEmpty()) {
            rowFailed(counts, why);
            row.cancel();
            return;
        }
        const QString id = row.text(idColumn);
        const bool idFromTemplate = id != currentId;
        if (!IsSafeFileId(id)) {
            rowFailed(counts, QStringLiteral("ogiltigt id \"%1\"").arg(id));
            row.cancel();
            return;
        }
        if (visits) {
            const Match match = matchPerson(row, templates);
            if (match == Match::Duplicate) {
                ++counts.skipped;
                ++lastReport.duplicates;
                row.cancel();
                return;
            }
            if (match == Match::NewPerson) {
                QString personId;
                if (!NextPersonId(personId)) {
                    rowFailed(counts, QStringLiteral("inget person-id kunde tas"));
                    row.cancel();
                    return;
                }
                row.setText(QStringLiteral("ID_PERSON"), personId);
            }
            row.setText(QStringLiteral("STATUS"), VisitStatusOfRow(row));
            const QString recipientId = row.text(QStringLiteral("ID_MOTTAG"));
            if (!recipientId.isEmpty() && row.text(QStringLiteral("MOTTAGARE")).isEmpty())
                row.setText(QStringLiteral("MOTTAGARE"), RecipientDisplayName(recipientId));
            StampCreatedChanged(row);
        }
        if (!row.post()) {
            rowFailed(counts, row.lastError());
            row.cancel();
            return;
        }
        // Written: the row need not stay in memory as well.
        row.forgetCurrentRow();
        batch.rowWritten(true);
        storePicture(picture, source, id);
        if (!idFromTemplate) {
            if (visits)
                currentId.clear();
            else if (IsIntegerText(id))
                currentId = ZeroPad(6, id.toInt() + 1, false);
        }
    };
    for (bool more = source.first(); more && !source.isEmpty(); more = source.next()) {
        ++read;
        progress.progressStep();
        importRow(true);
    }
    if (inserter)
        flushPending();
    batch.finish();
    progress.progressClose();
    if (transaction && !transaction->commit()) {
        counts.error = transaction->error().text();
        counts.failed += counts.inserted;
        counts.inserted = 0;
    }
    return counts;
}

} // namespace

QString ImportCounts::summary() const
{
    QString text = QStringLiteral("%1 nya, %2 uppdaterade, %3 misslyckade").arg(inserted).arg(updated).arg(failed);
    if (!firstFailure.isEmpty())
        text += QStringLiteral(" (första fel: %1)").arg(firstFailure);
    return text;
}

int ImportTableData(const QString& table, const QString& fieldTemplates, Dataset& source, const QString& keyField,
                    const QString& updateFields)
{
    lastReport = ImportReport();
    const ImportCounts counts = importRows(table, fieldTemplates, source, keyField, updateFields);
    lastReport.read = counts.read;
    lastReport.added = counts.inserted;
    lastReport.failed = counts.failed;
    lastReport.error = counts.error;
    return counts.read;
}

ImportCounts ImportRecipientRows(const QString& fieldTemplates, Dataset& source, const QString& keyField,
                                 const QString& updateFields, bool emptyFirst)
{
    lastReport = ImportReport();
    if (!EnsureDbAlive()) {
        ImportCounts counts;
        counts.error = QStringLiteral("Databasen kan inte nås");
        return counts;
    }
    // New rows leave the register's words to the import, which writes them
    // for all of its rows at its end (MariaDB); an import that updates rows
    // keeps the triggers' upkeep per row.
    const bool adding = keyField.trimmed().isEmpty();
    const auto importKeepingWords = [&](const std::function<bool(ImportCounts&)>& import, bool deletesRows) {
        ImportCounts counts;
        QString why;
        const bool ok = RecipientWriteKeepingWords(
            mainDb(), [&](QString* error) { return import(counts) && (*error = counts.error).isEmpty(); }, &why, deletesRows);
        if (!ok && counts.error.isEmpty())
            counts.error = why;
        return counts;
    };
    const auto importAll = [&](ImportCounts& counts) {
        counts = importRows(QStringLiteral("Mottag"), fieldTemplates, source, keyField, updateFields);
        return true;
    };
    if (!emptyFirst) {
        if (!adding)
            return importRows(QStringLiteral("Mottag"), fieldTemplates, source, keyField, updateFields);
        return importKeepingWords(importAll, false);
    }
    // Emptied and refilled in one transaction (the batches within it are
    // savepoints): the table is never left empty by an import that fails.
    SqlTransaction transaction(mainDb());
    const auto failed = [&transaction](ImportCounts counts, const QString& why) {
        transaction.rollback();
        counts.error = why;
        counts.inserted = counts.updated = 0;
        return counts;
    };
    if (!transaction.isActive())
        return failed(ImportCounts(), transaction.error().text());
    const auto emptyAndImport = [&](ImportCounts& counts) {
        if (ExecSql(SqlStatement(QStringLiteral("delete from [Mottag]")), mainDb()) < 0) {
            counts.error = LastSqlError();
            return false;
        }
        return importAll(counts);
    };
    ImportCounts counts;
    if (adding)
        counts = importKeepingWords(emptyAndImport, true);
    else
        emptyAndImport(counts);
    if (!counts.error.isEmpty())
        return failed(counts, counts.error);
    if (counts.inserted == 0)
        return failed(counts, QStringLiteral("Inga mottagare kunde importeras"));
    if (!transaction.commit())
        return failed(counts, transaction.error().text());
    return counts;
}

const ImportReport& LastImportReport()
{
    return lastReport;
}

QString ImportPersonMatchFields()
{
    QMutexLocker lock(&matchFieldsMutex);
    return matchFields.trimmed().isEmpty() ? QStringLiteral("Enamn\tFnamn") : matchFields;
}

void SetImportPersonMatchFields(const QString& fields)
{
    QMutexLocker lock(&matchFieldsMutex);
    matchFields = fields;
}

bool IsSafeFileId(const QString& id)
{
    if (id.trimmed().isEmpty() || id.contains(QLatin1String("..")) || id.contains(QLatin1Char('/'))
        || id.contains(QLatin1Char('\\')) || id.contains(QLatin1Char(':')))
        return false;
    for (const QChar c : id) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

SqlStatement BuildPersonMatchCondition(const QString& identityFields, const Dataset& row)
{
    const SqlScope scope(mainDb(), QStringLiteral("Besokare"));
    SqlStatement out;
    for (const QString& raw : identityFields.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const QString field = raw.trimmed();
        const int f = row.fieldIndex(field);
        const QString value = f >= 0 ? row.text(f) : QString();
        if (value.isEmpty())
            continue;
        QString why;
        const QString column = scope.column(field, &why);
        if (column.isEmpty())
            return SqlStatement::refused(why);
        if (!out.isEmpty())
            out += QStringLiteral(" and ");
        // Equality, bound: the columns' collation ignores case on every
        // engine, and a "%" or "_" in a name stands for itself.
        out += SqlStatement(column + QStringLiteral(" = ?"), { value });
    }
    return out;
}

int RetireActiveVisit(Dataset& row)
{
    if (!row.isActive() || row.isEmpty())
        return 0;
    const QString status = VisitStatusOfRow(row);
    const QString giltFrom = row.text(QStringLiteral("GILTFROM"));
    const QString giltTom = row.text(QStringLiteral("GILTTOM"));
    // A booking still to come is the person's next visit, not a stale one.
    if (status == QLatin1String("1") && giltFrom > NowText().left(giltFrom.size()))
        return 0;
    const QString now = NowText().left(giltTom.size());
    if (status.isEmpty() || status == QLatin1String("0") || (status == QLatin1String("1") && giltFrom < now)) {
        row.deleteRow();
        return 2;
    }
    if (giltTom.isEmpty() || giltTom < now)
        return MoveRowToOld(row) ? 1 : 0;
    return 0;
}

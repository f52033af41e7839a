/*
 * Gives a row's values in whichever of two forms it is held: cells of a packed block, found
 * through resultColumn, or the row's own list of values. Rows only point into the blocks that
 * DatasetRows owns, so clearRows drops both together and keeps a block's memory and the last row
 * size for the next reading.
 */
#include "datasetrows.h"
#include "packedrows.h"

namespace {

constexpr size_t kLargestSpareBytes = 2 * 1024 * 1024;

} // namespace

DatasetRows::DatasetRows() = default;
DatasetRows::~DatasetRows() = default;

// A text size of 10 gives 11 bytes for String and 22 for WideString; a type not listed gives 0.
int DatasetField::dataSize() const
{
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
        return size + 1;
    case FieldType::WideString:
        return (size + 1) * 2;
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::Boolean:
        return 2;
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Date:
    case FieldType::Time:
        return 4;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::DateTime:
    case FieldType::LargeInt:
        return 8;
    case FieldType::BCD:
        return 34;
    case FieldType::Variant:
        return 16;
    default:
        break;
    }
    return 0;
}

int DatasetRows::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant DatasetRows::valueOf(const DatasetRow& row, int field) const
{
    // With packedAt 12 and resultColumn 3 the value is cell 15 of the block.
    if (row.packed)
        return row.packed->value(row.packedAt + resultColumn[field]);
    return row.values.value(field);
}

QVector<QVariant> DatasetRows::valuesOf(const DatasetRow& row) const
{
    if (!row.packed)
        return row.values;
    QVector<QVariant> values(fields.size());
    for (int field = 0; field < values.size(); ++field)
        values[field] = valueOf(row, field);
    return values;
}

bool DatasetRows::packedText(const DatasetRow& row, int field, QString* text) const
{
    return row.packed && row.packed->plainText(row.packedAt + resultColumn[field], text);
}

void DatasetRows::clearRows()
{
    rows.clear();
    if (!blocks.empty()) {
        // Must come before blocks.clear(), which frees the blocks. When the first block is too
        // large, a spare kept earlier stays.
        lastBytesPerRow = blocks.back()->bytesPerRow();
        // Not one of large values (pictures), which would stay held.
        if (blocks.front()->bytes.capacity() <= kLargestSpareBytes)
            spareBlock = std::move(blocks.front());
    }
    blocks.clear();
    nextReadOrder = 0;
}

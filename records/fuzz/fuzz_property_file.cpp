// The field property file reader on untrusted bytes: a form that shows every
// field of the file and changes nothing composes the lines as they were
// read (the desk then leaves the file alone), and the lines written read
// back to the same bytes.
#include "foundation/records.h"
#include "records/propertyfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// One field per line the file's lookup finds by that line's own key.
QList<FormFieldLine> fieldsOf(const PropertyFile& file)
{
    QList<FormFieldLine> fields;
    for (int i = 0; i < file.lines().size(); ++i) {
        const QString key = TabField(0, file.lines().at(i));
        if (file.findLine(key, -1) != i)
            continue;
        FormFieldLine field;
        field.name = key;
        field.typed = true;
        field.text = file.propertyText(key, -1);
        fields << field;
    }
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PropertyFile file;
    file.readBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QStringList lines = file.compose(file.header(), fieldsOf(file));
    if (file.differs(lines))
        std::abort();
    const QByteArray once = PropertyFile::encode(lines);
    PropertyFile again;
    again.readBytes(once);
    if (PropertyFile::encode(again.compose(again.header(), fieldsOf(again))) != once)
        std::abort();
    return 0;
}

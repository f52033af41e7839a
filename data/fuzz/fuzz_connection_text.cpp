// The data-source text of the settings file ([Databas] Namn) on untrusted
// bytes: read as stored, it never fails; stored, every password in it is
// encrypted (or nothing is stored) and the text reads back exactly as it
// was given.
#include "data/connections.h"

#include "foundation/inifile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool keyed = [] {
        SetSettingsKeys(QStringLiteral("FuzzNyckel123456"), QStringLiteral("FuzzIvText654321"));
        return true;
    }();
    (void)keyed;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    ConnectionTextFromSettings(text);
    // A password that itself begins with the encrypted form cannot be told from one.
    if (text.contains(QLatin1String("encrypted.hex:"), Qt::CaseInsensitive))
        return 0;
    QString stored;
    if (!ConnectionTextForSettings(text, &stored))
        return 0; // a password the cipher text cannot carry (outside Windows-1252): not stored at all
    if (ConnectionTextFromSettings(stored) != text)
        std::abort();
    return 0;
}

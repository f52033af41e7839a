/*
 * Reads the designer's grid and drag settings over built-in defaults, so a missing file or key
 * leaves the default standing.
 */
#include "editor/designersettings.h"

#include "foundation/inifile.h"
#include "foundation/text.h"

DesignerSettings ReadDesignerSettings(const QString& settingsFile)
{
    DesignerSettings settings;
    IniDocument ini;
    if (!ini.load(settingsFile))
        return settings;
    const QString section = QStringLiteral("Layout Editor");
    QString value;
    if (ini.value(section, QStringLiteral("GridX"), &value))
        settings.gridX = ToFloat(value);
    if (ini.value(section, QStringLiteral("GridY"), &value))
        settings.gridY = ToFloat(value);
    // Any other text, once the key is present, means false.
    if (ini.value(section, QStringLiteral("MoveDirect"), &value))
        settings.moveDirect = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1")
            || value == QLatin1String("-1");
    // Catches a stored zero only; a missing key has already kept 1.
    if (settings.gridX == 0)
        settings.gridX = 1.875;
    if (settings.gridY == 0)
        settings.gridY = 1.875;
    return settings;
}

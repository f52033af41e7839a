/*
 * Runs the designer as a modal dialog on one layout and saves the result. The two shorter calls
 * fill in an empty table name and null sample pictures and end in EditLayoutEx, which does the
 * work. It turns down a second designer, gives the window its sample pictures and data fields, and
 * only then opens the file or starts a new layout. True is returned only when the dialog was
 * accepted and the save succeeded.
 */
#include "editor/ui/designerentry.h"

#include "editor/designkinds.h"
#include "editor/ui/designerwindow.h"
#include "foundation/inifile.h"
#include "foundation/language.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"

#include <QFileInfo>
#include <QImage>

bool EditLayout(const QString& openFile, const QString& targetFile, const QString& extraFieldNames,
    const QString& dataFieldList)
{
    return EditLayoutNoPictures(openFile, targetFile, extraFieldNames, dataFieldList, QString());
}

bool EditLayoutNoPictures(const QString& openFile, const QString& targetFile, const QString& extraFieldNames,
    const QString& dataFieldList, const QString& tableName)
{
    return EditLayoutEx(openFile, targetFile, extraFieldNames, dataFieldList, tableName, nullptr, nullptr);
}

bool EditLayoutEx(const QString& openFile, const QString& targetFile, const QString& extraFieldNames,
    const QString& dataFieldList, const QString& tableName, const QImage* samplePhoto, const QImage* sampleSignature)
{
    if (DesignerWindow::current()) {
        // One designer at a time.
        return false;
    }
    if (!openFile.isEmpty() && !QFileInfo(openFile).isFile()) {
        // Showing an empty window here would let OK overwrite the target
        // with an empty layout.
        MsgBox(TranslateFmt(QStringLiteral("The file %s does not exists."), QStringLiteral("Filen %s finns inte."), { openFile }),
            MB_OK | MB_ICONERROR);
        return false;
    }
    DesignerWindow window(AppFolder(), ReadDesignerSettings(SettingsFileName()));
    // A null pointer becomes a null QImage, so callers without samples need no pictures of their
    // own.
    window.setSamplePictures(samplePhoto ? *samplePhoto : QImage(), sampleSignature ? *sampleSignature : QImage());
    window.setHosted(true);
    window.setDataFields(dataFieldList, extraFieldNames, openFile);
    bool started = false;
    if (!openFile.isEmpty()) {
        if (!window.openLayout(openFile))
            return false;
        started = true;
    } else {
        window.setDataTable(QStringLiteral("VilmaroN"));
        if (!tableName.isEmpty())
            window.setTableHint(tableName);
        started = window.newLayout(DesignKindOfFile(targetFile));
        // The table is set again after newLayout, so that the caller's table, or VilmaroN without
        // one, holds whatever was set while the layout was being started.
        window.setDataTable(tableName.isEmpty() ? QStringLiteral("VilmaroN") : tableName);
    }
    window.setWindowTitle(DesignerCaption(openFile, targetFile));
    if (!started)
        return false;
    const bool accepted = window.exec() == QDialog::Accepted;
    // The selection is emptied on OK and Cancel alike, and before the layout is saved.
    ClearSelection(window.controller().selection());
    if (!accepted)
        return false;
    QString error;
    if (!window.saveLayout(targetFile, &error)) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

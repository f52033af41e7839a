#pragma once
// The badge print the desk asks for at check-in and on demand: one call with
// the layout, the visit's values and the target, one result with the reason
// when nothing (or not everything) came out. It runs the card job quietly:
// problems come back in the result instead of message boxes. It writes no
// visit row and no log; status and stamps belong to the command that asked.
#include "engine.h"

#include <QString>
#include <QStringList>

struct BadgePrintRequest {
    // The card layout: a path, or a name below the program folder ("\Layout\Besök"
    // or "Layout/Besök"); ".vmb" is implied when the name has no extension.
    QString layout;
    // The visit as a TAB key=value record; each entry becomes a print value.
    QString visitRecord;
    // Further name TAB value lines, after the record's (they win on a clash).
    QStringList values;
    // The printer (a printer button's printer); empty means the system default.
    QString printerName;
    // When set, the badge goes to this PDF file instead of a printer.
    QString pdfFile;
    // When set, the badge is shown in the preview window instead (one card).
    bool preview = false;
    // Copies carry their number 1..copies as "Grupp Nummer": one job per copy
    // on a printer, one page per copy in a PDF.
    int copies = 1;
    // A printer button's position correction (mm) and orientation (0 the
    // printer's own, 1 portrait, 2 landscape).
    double offsetLeft = 0;
    double offsetTop = 0;
    int orientation = 0;
    // The person's photo and signature files; empty or missing means none.
    QString photoFile;
    QString signatureFile;
    // A card printer's magnetic-stripe encoder (a printer button's settings).
    MagEncoderInputs magEncoder;
};

struct BadgePrintResult {
    bool ok = false;
    // Why the badge was not printed; empty when ok.
    QString error;
    // Objects that could not be drawn (a missing logo); the badge printed without them.
    QStringList problems;
};

BadgePrintResult PrintBadge(const BadgePrintRequest& request);

// The record's entries as print value lines (name TAB value).
QStringList PrintValuesFromRecord(const QString& record);

// The file of a card layout named as in a request: a path, or a name below
// the program folder with ".vmb" implied.
QString BadgeLayoutFile(const QString& layout);

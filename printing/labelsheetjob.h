#pragma once
// The label-sheet job: a sheet of equal labels filled record by record, row
// by row, with the sheet's own objects once per sheet and new sheets as
// needed. The records come one at a time from the caller's callback, which
// puts each into the job's record (the values, and the photo and signature
// when the label shows them); the record is the same from label to label, so
// a value stays until the callback changes it. The preview shows one sheet.
#include <QString>
#include <QStringList>

#include <functional>

#include "engine.h"

#include "layout/layout.h"

// Returns false when no record is left. skipPhotos: the label shows no photo.
using NextLabelRecord = std::function<bool(bool skipPhotos, PrintRecord& record)>;

struct LabelSheetCells {
    int across = 0;
    int down = 0;
    double leftMm = 0;
    double topMm = 0;
    double cellWidthMm = 0;
    double cellHeightMm = 0;
};
// The cells of a label-sheet header; false when labels across or down are not
// whole numbers above 0.
bool LabelSheetCellsOf(const LayoutLine& header, LabelSheetCells* cells);
// Splits a label layout into the sheet's lines and the first label's lines
// (header first). An object belongs to the label when its corner lies inside
// the first cell, its left and top edges included.
void SplitLabelSheet(const Layout& layout, const LabelSheetCells& cells, Layout* sheet, Layout* label);
bool LayoutHasPhoto(const Layout& layout);

// What a label-sheet job gives back besides its result.
struct LabelSheetOutcome {
    QStringList problems;
    // The user chose print in the preview (and previewMayPrint allowed it).
    bool previewPrintChosen = false;
};

// output 1 preview, 2 the current printer, 6 PDF (PdfSettings). False with
// the reason when nothing could be printed.
bool PrintLabelSheet(const QString& fileName, int output, int orientation, const NextLabelRecord& nextRecord, int recordCount,
    int firstLabelNumber, QString* error = nullptr, LabelSheetOutcome* outcome = nullptr, bool previewMayPrint = false);

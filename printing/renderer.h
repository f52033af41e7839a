#pragma once
// The one renderer: draw(painter, layout, values) puts a layout filled with
// one record's values on any painter (preview bitmap, printer, PDF page,
// thumbnail). The record is an argument, never state of the layout, so one
// layout serves any number of records. Underneath, PrintOut draws every line
// of a layout through RenderLayoutObject, which works out the object's
// rectangle on the device and draws what its kind asks for.
//
// Problems with single objects (a picture that cannot be read) are reported
// and the next object is drawn; a faulty layout (a number key that is no
// number) throws LayoutError to the job, which ends cleanly.
#include "engine.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class Layout;
class LayoutLine;
class QPainter;

// One object being drawn for a job.
struct ObjectContext {
    int index = 0;
    const Layout& layout;
    const LayoutLine& line;
    PrintJob& job;
    int output = 0;
    QPainter& canvas;
    int rotation = 0;
    double offsetLeftMm = 0;
    double offsetTopMm = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct DrawOptions {
    int output = OutputPreview;
    int rotation = 0;
    double offsetLeftMm = 0;
    double offsetTopMm = 0;
    // 0 takes the painter's device resolution.
    int dpi = 0;
    // Percent.
    double zoom = 100;
    // Where the problems of the drawing go (a picture that cannot be read);
    // unless quiet, each is also shown through the prompter.
    QStringList* problems = nullptr;
    bool quietProblems = false;
};

// Draws the layout, with the pictures it carries, filled with the values
// (name TAB value lines) on the painter.
void draw(QPainter& painter, const Layout& layout, const QStringList& values, const DrawOptions& options = {});
// The same with a whole record: values, fixed texts, photo and signature.
void draw(QPainter& painter, const Layout& layout, const PrintRecord& record, const DrawOptions& options = {});

// The pixel size of the shadow page of a layout drawn at the offsets.
QSize ShadowPageSize(double widthMm, double heightMm, double offsetLeftMm, double offsetTopMm, const PrintJob& job);
// Draws every line of the layout on the job's canvas.
void PrintOut(const Layout& layout, PrintJob& job, int rotation, double offsetLeftMm, double offsetTopMm);

void RenderLayoutObject(int index, const Layout& layout, PrintJob& job, QPainter& canvas, int rotation,
    double layoutWidthMm, double layoutHeightMm, double offsetLeftMm, double offsetTopMm);

bool ObjectVisibleByData(const LayoutLine& line, const QStringList& values);
// The text a barcode object encodes for the values, check characters and
// padding included.
QString BarcodeText(const LayoutLine& line, int output, const QStringList& values);
// Barcode type numbers by btp: 0 Code 39, 1 Interleaved 2 of 5, 2 EAN-128,
// 3 Code 128, 4 MSI Plessey, 5 DataMatrix, 21 QR Code, 22 EAN-13.
int BarcodeTypeOf(const QString& btp);

#pragma once
// A workstation's printer buttons: named print targets (the printer a badge
// goes to, the layout printed when the caller names none, a position
// correction, orientation, a copy printer, a multi-card template, chip and
// magnetic encoding, whether printing changes the visit's status). The table
// is a set of parallel TAB lists, entry N of each belonging to button N, as
// the workstation's settings store it; the desk fills it at start and stores
// it again. Records kept inside one entry write their TABs as byte FF.
#include <QString>
#include <QStringList>

struct PrinterButtonSettings {
    QString Name;
    QString Printer;
    QString FixedLayout;
    QString OffsetLeft;
    QString OffsetTop;
    QString Orientation;
    QString Status;
    QString MultiPage;
    QString CopyPrinter;
    QString Mifare;
    QString MagEncode;
    QString PrePrintImages;

    int count() const;
    bool operator==(const PrinterButtonSettings&) const = default;
};

// The workstation's table, shared by the main window and the dialogs.
PrinterButtonSettings& PrinterButtons();

// The twelve keys of a single-button record, in the order it is written.
const QStringList& PrinterButtonKeys();
// Button index as a TAB key=value record: the twelve keys in order, empty
// values left out.
QString PrinterButtonRecord(const PrinterButtonSettings& table, int index);
// Writes the record's twelve values into entry index (other keys are dropped).
void SetPrinterButtonRecord(PrinterButtonSettings& table, int index, const QString& record);
// Removes entry index from every list.
void DeletePrinterButton(PrinterButtonSettings& table, int index);

// "&&" becomes "&", a single "&" disappears.
QString StripAccelerators(const QString& caption);
// "Skrivare", "Stående" or "Liggande" (through the language file).
QString OrientationCaption(const QString& value);
// A sub-record kept in one entry: byte FF (one level deeper FE) back to TAB.
QString UnpackSubRecord(const QString& entry, QChar marker = QChar(0xFF));
QString PackSubRecord(const QString& record, QChar marker = QChar(0xFF));

struct PrinterButtonParts {
    bool client = false;
    bool status = false;
    bool multi = false;
    bool copy = false;
    bool http = false;
    bool name = true;
    bool mifare = false;
    bool magEncode = false;
};

// The list's columns and their default widths (0: hidden for these parts).
QStringList PrinterButtonColumns();
QList<int> PrinterButtonColumnWidths(const PrinterButtonParts& parts);
// The cells of button index's row.
QStringList PrinterButtonRow(const PrinterButtonSettings& table, int index);
// 1 multi-card (when that column shows), 4 card order over HTTP, 3 network
// printer, 0 local printer; 5 a printer that is not installed.
int PrinterButtonIcon(const PrinterButtonSettings& table, int index, const PrinterButtonParts& parts);
// True when the button names a printer that is not installed here.
bool PrinterButtonPrinterMissing(const PrinterButtonSettings& table, int index);

// The badge print of a button: its printer, its fixed layout when the
// caller names none, its corrections and orientation; the copy printer
// prints a second badge. Nothing is written to the visit.
struct ButtonPrintResult {
    bool ok = false;
    QString error;
    QStringList problems;
};
ButtonPrintResult PrintWithPrinterButton(const PrinterButtonSettings& table, int index, const QString& layout,
    const QString& visitRecord, const QString& layoutFolder, const QString& photoFile = QString(),
    const QString& signatureFile = QString());

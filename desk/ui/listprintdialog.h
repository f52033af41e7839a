#pragma once
// "Skriv ut lista": the visits of the main list printed through a list
// layout (".vml") of the layout folder, on a printer, in the preview or into
// a PDF file. The dialog only asks; the list job prints the rows.
#include <QDialog>
#include <QList>
#include <QString>

#include "notify/listprint.h"

class Dataset;
class QComboBox;
class QLineEdit;
class QPushButton;

struct ListPrintChoice {
    QString layoutFile; // full path
    QString printer;    // empty for the preview and for a PDF file
    QString pdfFile;    // set for a PDF file
    int output = 2;     // 1 preview, 2 printer, 6 PDF file
};

class TdlgPrintList : public QDialog {
    Q_OBJECT

public:
    // layouts: the list layouts' file names; remembered: the layout and the
    // printer chosen last (empty printer: the current one).
    TdlgPrintList(const QString& layoutFolder, const QString& rememberedLayout, const QString& rememberedPrinter,
        QWidget* parent = nullptr);

    ListPrintChoice choice() const;
    // The layout's name as chosen, remembered for the next list.
    QString chosenLayoutName() const;
    // "Skriv ut" (output 2, or 6 for the PDF entry) and "Granska" (1): the
    // choice is taken unless the PDF entry has no file name.
    void take(bool preview);

    // The entry of the printer list that writes a PDF file.
    static QString pdfEntry();

private:
    void showPdfFile();
    QString folder_;
    bool preview_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QComboBox* cbLayout = nullptr;
        QComboBox* cbPrinter = nullptr;
        QLineEdit* edPdfFile = nullptr;
        QPushButton* btPdfFile = nullptr;
        QPushButton* btPrint = nullptr;
        QPushButton* btPreview = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// Asks with the dialog and prints the rows (each row the current one in
// turn, the current row kept) with the chosen layout; the columns are the
// list's on screen, for a layout that names none of its own. The choice is
// remembered in the desk's settings. False when cancelled (error empty),
// when there is no list layout or when the print failed (error set).
bool PrintListWithDialog(Dataset& rows, const QList<ListGridColumn>& columns, QString* error);

/*
 * Gathers the visit dialog's controls as plain pointers in one struct, which the dialog holds
 * through a unique_ptr so that its own header can do with a forward declaration. The pointers
 * start null and are usable only once the widgets have been made. The struct has no destructor of
 * its own, so destroying it deletes no widget.
 */
#pragma once
// The visit dialog's widgets. Only the dialog and its test accessor include
// this: callers go through the dialog's own functions.
#include "records/ui/visitdialog.h"

// Names are enough for pointers; a source file that calls into one of these widgets must include
// its Qt header itself.
class QCheckBox;
class QComboBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;

// The dialog's unique_ptr needs this full definition to delete it, so the dialog's destructor has
// to be defined where this header is included.
struct TdlgEditNew::Ui {
    // The left side: errand, person fields, dates, recipient, group, area,
    // access card, check boxes and the row's numbers.
    QLabel* laAr = nullptr;
    QComboBox* cbAr = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* fieldArea = nullptr;
    QLineEdit* edGiltFr = nullptr;
    QLineEdit* edGiltTill = nullptr;
    QLineEdit* edCheckIn = nullptr;
    QLineEdit* edCheckUt = nullptr;
    QToolButton* Panel1 = nullptr;
    QToolButton* Panel2 = nullptr;
    QToolButton* Panel9 = nullptr;
    QToolButton* Panel11 = nullptr;
    QWidget* paLedsagare = nullptr;
    QCheckBox* ckGrupp = nullptr;
    QLabel* laGrupp = nullptr;
    QLineEdit* edGrupp = nullptr;
    QLabel* laMotNamnSel = nullptr;
    QLineEdit* edMotNamnSel = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QWidget* paArea = nullptr;
    QComboBox* cbArea = nullptr;
    QWidget* paRcoM5 = nullptr;
    // Card number and PIN are text here and in PendingVisitWrites, so leading zeros survive:
    // "0042" does not become 42.
    QLineEdit* edCardNo = nullptr;
    QLineEdit* edCardPin = nullptr;
    QWidget* paCheckIn = nullptr;
    QCheckBox* ckInNew = nullptr;
    QWidget* paAlert = nullptr;
    QCheckBox* ckAlert = nullptr;
    QWidget* paAlertVisitor = nullptr;
    QCheckBox* ckAlertVisitor = nullptr;
    QLabel* laCreated = nullptr;
    QLabel* laChanged = nullptr;
    QLabel* laID = nullptr;
    QLabel* laIdVisit = nullptr;
    QLabel* laIdPerson = nullptr;
    QLabel* laIdGroup = nullptr;
    // The right side's pages: card preview, notes, photo, address, attachments.
    QTabWidget* pcRight = nullptr;
    QWidget* tsLayout = nullptr;
    QToolButton* btFram = nullptr;
    QToolButton* btBak = nullptr;
    QComboBox* cbVisaPerc = nullptr;
    QToolButton* btLaySize = nullptr;
    QMenu* pmLaySize = nullptr;
    QStackedWidget* nbPreview = nullptr;
    QScrollArea* sbFram = nullptr;
    QScrollArea* sbBak = nullptr;
    QWidget* pFram = nullptr;
    QWidget* pBak = nullptr;
    QWidget* tsNotes = nullptr;
    QPlainTextEdit* meBesAnt = nullptr;
    QPlainTextEdit* meMotAnt = nullptr;
    QPlainTextEdit* meVisitAnt = nullptr;
    QWidget* tsFoto = nullptr;
    QWidget* paImport = nullptr;
    QLabel* ImFoto = nullptr;
    QLabel* ImSign = nullptr;
    QPushButton* btImport = nullptr;
    QPushButton* btExport = nullptr;
    QWidget* tsAddress = nullptr;
    QWidget* paAddress = nullptr;
    // These eight edits stand in the order of PendingVisitWrites::addressFields, from c/o to
    // e-mail. CommitVisitWrites reads that list by position, so a list gathered from them must
    // keep this order.
    QLineEdit* edCo = nullptr;
    QLineEdit* edUtadr = nullptr;
    QLineEdit* edPostnrort = nullptr;
    QLineEdit* edLand = nullptr;
    QLineEdit* edTelefon = nullptr;
    QLineEdit* edFax = nullptr;
    QLineEdit* edMobil = nullptr;
    QLineEdit* edEpost = nullptr;
    QWidget* tsAttachments = nullptr;
    QTreeWidget* lvAttachment = nullptr;
    QPushButton* btAttachAdd = nullptr;
    QPushButton* btAttachDelete = nullptr;
    QPushButton* btAttachOpen = nullptr;
    // The buttons and the entry edits' menu.
    QWidget* paAddMore = nullptr;
    QPushButton* btAddMore = nullptr;
    QPushButton* btKlar = nullptr;
    QWidget* paOK = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* btCancel = nullptr;
    QMenu* pmEdits = nullptr;
};

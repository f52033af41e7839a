#pragma once
// The visit dialog "TdlgEditNew": registers a new visitor (also each member
// of a group registered one after the other), changes a visit, or registers
// a return visit from an earlier one. It returns the visit as a key=value
// record of the visit table's columns (empty when cancelled); what it decided
// beside the record is in LastVisitDialogOutcome().
//
// The caller writes the row. Person-linked data the dialog collected (notes,
// address, photo and signature, attachments, the access-control card,
// counters) waits until then: after the row is written, the caller calls
// CommitVisitDialogWrites with the row as saved, so everything lands under
// the person id and visit id the database gave it. A caller that does not
// save calls DiscardVisitDialogWrites (the next dialog discards them too).
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

#include "records/visitentry.h"

class CardPreview;
class FieldPropertyContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;

// --- the entry routines the desk calls ------------------------------------------

// mode: VisitMode (1 new visitor, 2 change, 3 return visit). prefill: a
// numbered-field record (mode 1 only).
QString EditVisit(int mode, const QString& record, const QString& prefill = QString());
QString EditVisitRecord(int mode, const QString& record);
const VisitDialogOutcome& LastVisitDialogOutcome();
// savedRow: the row after the save (Id_Person and ID_Visit as written).
bool CommitVisitDialogWrites(const QString& savedRow, QString* error = nullptr);
void DiscardVisitDialogWrites();
const PendingVisitWrites& PendingVisitDialogWrites();

class TdlgEditNew : public QDialog {
    Q_OBJECT
public:
    explicit TdlgEditNew(QWidget* parent = nullptr);
    ~TdlgEditNew() override;

    // --- left side ---
    QLabel* laAr;
    QComboBox* cbAr;
    QScrollArea* ScrollBox1;
    QWidget* fieldArea;
    QLineEdit* edGiltFr;
    QLineEdit* edGiltTill;
    QLineEdit* edCheckIn;
    QLineEdit* edCheckUt;
    QToolButton* Panel1;
    QToolButton* Panel2;
    QToolButton* Panel9;
    QToolButton* Panel11;
    QWidget* paLedsagare;
    QCheckBox* ckGrupp;
    QLabel* laGrupp;
    QLineEdit* edGrupp;
    QLabel* laMotNamnSel;
    QLineEdit* edMotNamnSel;
    QToolButton* SpeedButton6;
    QWidget* paArea;
    QComboBox* cbArea;
    QWidget* paRcoM5;
    QLineEdit* edCardNo;
    QLineEdit* edCardPin;
    QWidget* paCheckIn;
    QCheckBox* ckInNew;
    QWidget* paAlert;
    QCheckBox* ckAlert;
    QWidget* paAlertVisitor;
    QCheckBox* ckAlertVisitor;
    QLabel* laCreated;
    QLabel* laChanged;
    QLabel* laID;
    QLabel* laIdVisit;
    QLabel* laIdPerson;
    QLabel* laIdGroup;
    // --- right side ---
    QTabWidget* pcRight;
    QWidget* tsLayout;
    QToolButton* btFram;
    QToolButton* btBak;
    QComboBox* cbVisaPerc;
    QToolButton* btLaySize;
    QMenu* pmLaySize;
    QStackedWidget* nbPreview;
    QScrollArea* sbFram;
    QScrollArea* sbBak;
    QWidget* pFram;
    QWidget* pBak;
    QLabel* laPreview;
    QWidget* tsNotes;
    QPlainTextEdit* meBesAnt;
    QPlainTextEdit* meMotAnt;
    QPlainTextEdit* meVisitAnt;
    QWidget* tsFoto;
    QWidget* paImport;
    QLabel* ImFoto;
    QLabel* ImSign;
    QPushButton* btImport;
    QPushButton* btExport;
    QWidget* tsAddress;
    QWidget* paAddress;
    QLineEdit* edCo;
    QLineEdit* edUtadr;
    QLineEdit* edPostnrort;
    QLineEdit* edLand;
    QLineEdit* edTelefon;
    QLineEdit* edFax;
    QLineEdit* edMobil;
    QLineEdit* edEpost;
    QWidget* tsAttachments;
    QTreeWidget* lvAttachment;
    QPushButton* btAttachAdd;
    QPushButton* btAttachDelete;
    QPushButton* btAttachOpen;
    // --- buttons ---
    QWidget* paAddMore;
    QPushButton* btAddMore;
    QPushButton* btKlar;
    QWidget* paOK;
    QPushButton* BitBtn1;
    QPushButton* btCancel;
    QMenu* pmEdits;
    QTimer tiWaitFilter;

    // Sets the dialog up for the mode (the routine EditVisit runs before showing it).
    void setUp(int mode, const QString& record, const QString& prefill);
    int mode() const { return mode_; }
    bool groupDone() const { return done_; }
    FieldPropertyContext* properties() const { return properties_; }
    bool usesInterfaceLayout() const { return interfaceLayout_; }

    // The person fields' entry controls (QLineEdit, or QPlainTextEdit for a
    // multi-line box of an interface layout).
    QWidget* FindFieldEditByName(const QString& field) const;
    QLabel* FindFieldLabelByName(const QString& field) const;
    QString fieldText(const QString& field) const;
    void setFieldText(const QString& field, const QString& text);

    void ClearVisitForm();
    void FillVisitForm(const QString& record);
    void FillVisitFormFromNumbered(const QString& prefill);
    QString ReadVisitForm(const QString& base);
    QString PersonMatchRecord() const;

    // The confirm handlers: "OK"/"Klar" and "En till".
    void BitBtn1Click();
    void btAddMoreClick();
    void ArrangeStandardFieldGrid();

    // Recipient.
    QString recipientId() const { return recipientId_; }
    void ShowRecipientChoice();
    void RecipientPicked(const QString& id);
    void laMotNamnSelDblClick();

    // Attachments.
    void addAttachment(const QString& path);
    void deleteSelectedAttachment();
    QStringList attachmentPaths() const;

    // The record and the writes the dialog ends with (after a confirmed close).
    QString resultRecord() const { return result_; }
    const PendingVisitWrites& pendingWrites() const { return pending_; }
    const VisitDialogOutcome& outcome() const { return outcome_; }
    void finishConfirmed(int modalResult);

    // The card preview's zoom in percent, 0 fitting the card into its box.
    int previewZoom() const { return zoom_; }
    // Sets the zoom, the size button's caption and the zoom box's text,
    // then rescales the card.
    void setPreviewZoom(int percent);
    void ZoomPreview();
    // Escape while the recipient picker is in use closes the picker, not the dialog.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void attachEditMenu(QWidget* edit);
    void buildStandardFieldGrid();
    void buildFields();
    void entryChanged(QWidget* edit);
    void autoComplete(QLineEdit* edit);
    void entryExit(QLineEdit* edit);
    void dateExit(QLineEdit* edit);
    // Every date edit holds a date the check accepts, or nothing; else the
    // first that does not is named and focused.
    bool datesAccepted();
    void pickDate(QLineEdit* edit);
    void setPreviewField(const QString& name, const QString& value);
    void refreshPreview();
    void loadCardPreview();
    // The dialog's own card preview, made when first asked for.
    CardPreview* cardPreview();
    void showPreviewSide();
    void updateVisitorAlertBox();
    void updateNotesIcon();
    void updateAddressIcon();
    void ckGruppClick();
    void fillAreas(const QString& record);
    void loadImages();
    void loadAttachments();
    bool areaRulesAllowClose();
    void edMotNamnSelChange();
    void recipientSearch();
    void exportPhoto();
    void importImages();
    void fieldLayoutMenu();
    QStringList addressList() const;
    QList<QLineEdit*> addressEdits() const;
    QString errandLayoutFile(const QString& errand) const;

    int mode_ = NewVisitor;
    QString visitId_, personId_, opening_;
    QString recipientId_;
    QString suggestion_;
    bool group_ = false, newGroup_ = false, done_ = true;
    bool interfaceLayout_ = false;
    bool lastKeyErases_ = false;
    bool programmatic_ = false;
    int zoom_ = 100;
    std::unique_ptr<CardPreview> preview_;
    bool previewMade_ = false;
    QStringList addressAtOpen_;
    QString errands_;
    QStringList personFields_;
    FieldPropertyContext* properties_ = nullptr;
    QImage photo_, signature_;
    bool photoChanged_ = false, signatureChanged_ = false;
    QStringList attachmentsAdded_, attachmentsDeleted_;
    bool memoChanged_[3] = { false, false, false };
    QString result_;
    PendingVisitWrites pending_;
    VisitDialogOutcome outcome_;
};

// Reported once per run: a bad interface layout falls back to the standard grid.
void ResetInterfaceLayoutReport();

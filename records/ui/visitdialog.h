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
class QLabel;
class QLayout;
class QLineEdit;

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

    // Sets the dialog up for the mode (the routine EditVisit runs before showing it).
    void setUp(int mode, const QString& record, const QString& prefill);

    // What a confirmed close leaves: the record, the writes that wait for the
    // saved row, and the choices beside the record.
    QString resultRecord() const { return result_; }
    const PendingVisitWrites& pendingWrites() const { return pending_; }
    const VisitDialogOutcome& outcome() const { return outcome_; }
    FieldPropertyContext* properties() const { return properties_; }

    // The person fields' entry controls (QLineEdit, or QPlainTextEdit for a
    // multi-line box of an interface layout).
    bool usesInterfaceLayout() const { return interfaceLayout_; }
    QWidget* FindFieldEditByName(const QString& field) const;
    QLabel* FindFieldLabelByName(const QString& field) const;
    QString fieldText(const QString& field) const;
    void setFieldText(const QString& field, const QString& text);

    // The recipient: the one chosen, a pick from the picker ("-1" for none),
    // and the register opened as a double click on the label does.
    QString recipientId() const { return recipientId_; }
    void RecipientPicked(const QString& id);
    void laMotNamnSelDblClick();

    // Escape while the recipient picker is in use closes the picker, not the dialog.
    void reject() override;

    // The widgets are the dialog's own; tests reach them through this accessor
    // (records/ui/tests/visitdialogtesting.h) and nothing else does.
    struct Testing;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Ui;

    // The form, one builder per box, each wiring its own widgets.
    QLayout* buildErrandRow();
    QWidget* buildFieldBox();
    QLayout* buildDates();
    QLayout* buildRecipientRow();
    QWidget* buildEscorts();
    QWidget* buildAreaChoice();
    QWidget* buildCardNumber();
    QLayout* buildChecks();
    QLayout* buildIdLabels();
    QWidget* buildLayoutPage();
    QWidget* buildNotesPage();
    QWidget* buildPhotoPage();
    QWidget* buildAddressPage();
    QWidget* buildAttachmentPage();
    QLayout* buildButtons();
    void buildEditMenu();

    void attachEditMenu(QWidget* edit);
    void buildStandardFieldGrid();
    void ArrangeStandardFieldGrid();
    void buildFields();

    void ClearVisitForm();
    void FillVisitForm(const QString& record);
    void FillVisitFormFromNumbered(const QString& prefill);
    QString ReadVisitForm(const QString& base);
    QString PersonMatchRecord() const;

    // The confirm handlers: "OK"/"Klar" and "En till".
    void BitBtn1Click();
    void btAddMoreClick();
    void finishConfirmed(int modalResult);

    void entryChanged(QWidget* edit);
    void autoComplete(QLineEdit* edit);
    void entryExit(QLineEdit* edit);
    void dateExit(QLineEdit* edit);
    // Every date edit holds a date the check accepts, or nothing; else the
    // first that does not is named and focused.
    bool datesAccepted();
    void pickDate(QLineEdit* edit);
    // The card preview's zoom in percent, 0 fitting the card into its box:
    // sets the zoom, the size button's caption and the zoom box's text,
    // then rescales the card.
    void setPreviewZoom(int percent);
    void ZoomPreview();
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
    void addAttachment(const QString& path);
    void deleteSelectedAttachment();
    bool areaRulesAllowClose();
    void ShowRecipientChoice();
    void edMotNamnSelChange();
    void recipientSearch();
    void exportPhoto();
    void importImages();
    void fieldLayoutMenu();
    QStringList addressList() const;
    QList<QLineEdit*> addressEdits() const;
    QString errandLayoutFile(const QString& errand) const;

    std::unique_ptr<Ui> ui_;
    QTimer tiWaitFilter;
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

#pragma once
// The info panel of the main window: the visit under the cursor of the visit
// list in the pages "Info" (visitor, recipient, status and area sections),
// "Anteckningar" (the notes of the visit, the person and the recipient, each
// with its editor), "Foto", "Bilagor" and "Adress". It follows every change
// of row; the note editors store what they change at once.
//
// Photos, signatures and attachments are files named by the person id: an
// id that is not a plain name shows nothing rather than a file outside the
// folders.
//
// User-interface thread only.
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "records/recipientdata.h"

class AttachmentView;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QToolButton;
class QWidget;
class TForm1;
class VisitListArea;

class InfoPanel : public QObject {
public:
    InfoPanel(TForm1* form, VisitListArea* list);

    // The panel for the current row (after every change of row and by the
    // commands that change a visit).
    void UpdateInfoPanel();
    // The label pairs of the visitor and recipient sections, after the
    // visible fields or the captions changed.
    void BuildVisitorInfoLabels();
    void BuildRecipientInfoLabels();

    // The note editors: each opens the memo dialog on its notes and stores
    // a changed text. False when nothing was stored (cancelled, unchanged,
    // no visit, or the write failed, which is said).
    bool btEditVisitAntClick();
    bool btEditBesAntClick();
    bool btEditMotAntClick();
    // The alert labels "Avisera": the visitor's new-visit alert (kind 21) and
    // the recipient's check-in alert (kind 1) for the current row, the result
    // in an information box.
    void laAlertVisitorClick();
    void laAlertRecipientClick();

    // The memo dialog: text and caption in, the edited text out (the text
    // unchanged when cancelled). Tests script it.
    using NoteEditor = std::function<QString(const QString& text, const QString& caption)>;
    void setNoteEditor(NoteEditor editor) { noteEditor_ = std::move(editor); }

    // The recipient editor (a double click on the recipient section): the
    // row's recipient in the recipient dialog, with the user right
    // "Mottagare"; the changed recipient and its notes stored. False when
    // nothing was stored (no right, no recipient row, cancelled, or the
    // write failed, which is said).
    bool laMottagareEnamnDblClick();
    // The recipient dialog: the recipient, its notes and the captions in,
    // the dialog's result text out (empty when cancelled). Tests script it.
    using RecipientEditor = std::function<QString(const RecipientFields& fields, const QString& note,
        const QString& captions)>;
    void setRecipientEditor(RecipientEditor editor) { recipientEditor_ = std::move(editor); }

    // "Bilagor": the view styles and the scan; the window lists the files.
    AttachmentView* attachmentView() const { return attachments_; }
    void attachmentsListed();

    // The small button of a section's caption (visitor, recipient, status,
    // area): the section shrinks to its caption, or shows its fields again.
    void btMotMainMinClick(QWidget* section);
    bool sectionCollapsed(const QWidget* section) const;
    QToolButton* collapseButton(const QWidget* section) const;

    // The pages' icons tell whether there is something to see: notes 0 or
    // 3, address 1 or 4, photo 2 or 5, attachments 6 or 7; -1 for none.
    int tabIconIndex(const QWidget* page) const;

    // While the list shows its import page: the selected import file's
    // fields instead of a visit (nothing selected: no fields).
    void ShowImportFileInfo();
    QListWidget* lbExBes = nullptr;
    QListWidget* lbExSta = nullptr;

    QPlainTextEdit* meVisitAnt = nullptr;
    QPlainTextEdit* meBesAnt = nullptr;
    QPlainTextEdit* meMotAnt = nullptr;
    QLabel* laAlertVisitor = nullptr;
    QLabel* laAlertRecipient = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createInfoPage();
    void createNotesPage();
    void createImagePage();
    void createAddressPage();
    void createAttachmentButtons();
    void createSectionButtons();
    void createImportLists();
    void hideImportInfo();
    void setTabIcon(QWidget* page, int index);
    void updateTabIcons();
    void showVisitor();
    void showRecipient();
    void showStatusAndArea();
    void showNotes();
    void showImages();
    void showAddress();
    bool editNotes(QPlainTextEdit* memo, const QString& caption, const std::function<bool(const QString&)>& store);
    QString rowText(const QString& field) const;
    QStringList visitorFieldList() const;

    TForm1* form_;
    VisitListArea* list_;
    // The filtered panel, kept apart from the form: the panel's last events
    // come while the form is destroyed, when it can no longer be read.
    QObject* recipientPanel_ = nullptr;
    NoteEditor noteEditor_;
    RecipientEditor recipientEditor_;
    QString recipient_; // the recipient record of the current row
    QStringList visitorFieldsShown_;
    QString recipientFieldsShown_;
    QWidget* visitorFields_ = nullptr;
    QWidget* recipientFields_ = nullptr;
    QWidget* statusFields_ = nullptr;
    QWidget* areaFields_ = nullptr;
    QLabel* laMottagareID = nullptr;
    QLabel* ImFoto = nullptr;
    QLabel* ImSign = nullptr;
    QToolButton* btEditVisitAntI = nullptr;
    QToolButton* btEditBesAntI = nullptr;
    QToolButton* btEditMotAntI = nullptr;
    QWidget* paVisitAnt = nullptr;
    AttachmentView* attachments_ = nullptr;
    QList<QIcon> ILInfo;
};

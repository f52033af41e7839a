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
// The panel owns its widgets: the pages, the four sections of the info
// page, the blocked-person mark, the general notes under the pages
// (GeneralNotesList) and the attachments page (AttachmentView). The window
// places widget() beside the visit list and reaches the rest through the
// functions below.
//
// User-interface thread only.
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "records/recipientdata.h"

class AttachmentView;
class GeneralNotesList;
class QLabel;
class QSplitter;
class QTabWidget;
class QListWidget;
class QPlainTextEdit;
class QToolButton;
class QWidget;
class TForm1;
class VisitListArea;

// The pages of the panel, in their order.
enum class InfoPage { Info, Notes, Image, Attachments, Address };
// The sections of the "Info" page, from the top.
enum class InfoSection { Visitor, Recipient, Status, Area };

class InfoPanel : public QObject {
public:
    // Builds the panel (paRight) as a child of the window.
    InfoPanel(TForm1* form, VisitListArea* list);

    // The panel, for the window's splitter beside the list.
    QWidget* widget() const { return paRight; }
    // The page itself, for an area that puts its controls on it.
    QWidget* page(InfoPage which) const;
    bool pageVisible(InfoPage which) const;
    void setPageVisible(InfoPage which, bool on);
    void showPage(InfoPage which);
    void setPageCaption(InfoPage which, const QString& caption);
    QIcon pageIcon(InfoPage which) const;
    void setPageIcon(InfoPage which, const QIcon& icon);
    // While nobody is logged in the pages are hidden.
    void setPagesShown(bool on);

    // The section's widget, for the controls other areas add to it.
    QWidget* section(InfoSection which) const;
    // What a section shows for a field of the row (a visitor, recipient or
    // status field, letter case ignored); none while the section has no
    // row for that field.
    std::optional<QString> fieldText(InfoSection which, const QString& field) const;
    // The address page as shown: c/o, postal address, postcode and town,
    // country, phone, fax, mobile and e-mail.
    QStringList addressShown() const;
    // A control in the row of the section's caption, after position items.
    void addToSectionCaption(InfoSection which, QWidget* control, int position);
    // A control at the foot of the section.
    void addToSection(InfoSection which, QWidget* control);
    // The height a collapsed section had; 0 while it is expanded.
    int collapsedHeight(InfoSection which) const;

    // The blocked-person mark in the visitor section: shown with its hint
    // (who blocked the person and when), hidden for an empty hint.
    void setPersonAlert(const QString& hint);
    bool personBlocked() const;
    QString personAlertHint() const;

    // The general notes under the pages and the panel that holds them.
    GeneralNotesList* generalNotes() const { return generalNotes_; }
    void hideNotesPanel();
    bool notesPanelShown() const;
    // The notes panel's height as the splitter holds it (fallback when it
    // has none) and as the settings set it.
    int notesPanelHeight(int fallback) const;
    void setNotesPanelHeight(int height);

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

    // "Bilagor": the person's files, their view styles and the scan.
    AttachmentView* attachmentView() const { return attachments_; }

    // The small button of a section's caption (visitor, recipient, status,
    // area): the section shrinks to its caption, or shows its fields again.
    void btMotMainMinClick(InfoSection which);
    bool sectionCollapsed(InfoSection which) const;
    QToolButton* collapseButton(InfoSection which) const;

    // The pages' icons tell whether there is something to see: notes 0 or
    // 3, address 1 or 4, photo 2 or 5, attachments 6 or 7; -1 for none.
    int tabIconIndex(InfoPage which) const;

    // While the list shows its import page: the selected import file's
    // fields instead of a visit (nothing selected: no fields).
    void ShowImportFileInfo();

    // The notes as the "Anteckningar" page shows them.
    QString visitNotesShown() const;
    QString personNotesShown() const;
    QString recipientNotesShown() const;
    // The import file's visitor and status fields over their sections;
    // visible tells whether the list shows.
    QStringList importVisitorLines(bool* visible = nullptr) const;
    QStringList importStatusLines(bool* visible = nullptr) const;

    // The panel's own widgets; tests reach them through this accessor
    // (desk/tests/windowtesting.h) and nothing else does.
    struct Testing;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The value label (or the caption label) of a field in a section; nullptr when it has none.
    QLabel* fieldLabel(InfoSection which, const QString& field, bool caption) const;
    void createPanel();
    void attachmentsListed();
    void createInfoPage();
    void createNotesPage();
    void createImagePage();
    void createAddressPage();
    void createAttachmentButtons();
    void createSectionButtons();
    void createImportLists();
    void hideImportInfo();
    void setTabIcon(InfoPage which, int index);
    // hasAddress: the current person has an address (showAddress read it).
    void updateTabIcons(bool hasAddress);
    void showVisitor();
    void showRecipient();
    void showStatusAndArea();
    // The recipient's notes as read with its record, or read here (null).
    void showNotes(const QString* recipientNotes = nullptr);
    void showImages();
    // Fills the address page; true when the person has an address.
    bool showAddress();
    bool editNotes(QPlainTextEdit* memo, const QString& caption, const std::function<bool(const QString&)>& store);
    QString rowText(const QString& field) const;
    QStringList visitorFieldList() const;

    TForm1* form_;
    VisitListArea* list_;
    QWidget* paRight = nullptr;
    QSplitter* splitNotes = nullptr; // pcInfo over paNotesOuter
    QTabWidget* pcInfo = nullptr;
    QWidget* pages_[5] = {}; // tsInfo, tsNotes, tsImage, tsAttachments, tsAdr
    QWidget* sections_[4] = {}; // paBesokare, paMottagare, paStatusInfo, paAreaInfo
    QLabel* imPersonAlert = nullptr;
    QWidget* paNotesOuter = nullptr;
    GeneralNotesList* generalNotes_ = nullptr;
    QListWidget* lbExBes = nullptr;
    QListWidget* lbExSta = nullptr;
    QPlainTextEdit* meVisitAnt = nullptr;
    QPlainTextEdit* meBesAnt = nullptr;
    QPlainTextEdit* meMotAnt = nullptr;
    QLabel* laAlertVisitor = nullptr;
    QLabel* laAlertRecipient = nullptr;
    // The filtered panel, kept apart from the form: the panel's last events
    // come while the form is destroyed, when it can no longer be read.
    QObject* recipientPanel_ = nullptr;
    NoteEditor noteEditor_;
    RecipientEditor recipientEditor_;
    QString recipient_; // the recipient record of the current row
    QStringList visitorFieldsShown_;
    QString recipientFieldsShown_;
    QStringList statusFieldsShown_; // label and caption of each status pair shown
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
    QSet<int> ownIconTabs_; // tabs showing an icon set by setPageIcon, not one of ILInfo
    // The icon each tab is to show. A refresh may set a tab's icon more than
    // once (the list's icon, then the page's own); the tab widget takes only
    // the last, once, before the window is painted next: each icon it is given
    // lays its tabs out again and repaints the whole panel.
    QHash<int, QIcon> wantedIcons_;
    bool iconsApplySoon_ = false;
    void showTabIcon(int tab, const QIcon& icon);
    void applyTabIcons();
};

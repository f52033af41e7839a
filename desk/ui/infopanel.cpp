/*
 * Builds and fills the panel beside the visit list: five tabbed pages above the general notes. The
 * constructor creates the widgets once; UpdateInfoPanel then reads the list's current row, or the
 * chosen import file, and puts its values into labels, memos and pictures. Labels are found by
 * object name, and the name carries the field, so names are part of the logic here. The tab icons
 * are decided from what was shown, so they come last, and their changes are collected and applied
 * in one queued call.
 */
#include "desk/ui/infopanel.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

#include "access/areas.h"
#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/notes.h"
#include "data/visitrows.h"
#include "desk/attachments.h"
#include "notify/alertsettings.h"
#include "desk/desksettings.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/visitroad.h"
#include "desk/ui/attachmentview.h"
#include "desk/ui/form1.h"
#include "desk/ui/generalnotes.h"
#include "desk/ui/splittersizes.h"
#include "desk/ui/visitlistarea.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/gendialogs.h"
#include "layout/layoutline.h"

namespace {

// The notes as read, on their memo.
constexpr const char* kStoredNotes = "storedNotes";

QStringList tabItems(const QString& list)
{
    return list.split(u'\t', Qt::SkipEmptyParts);
}

// The font's ascent and descent leave out the ring of Å and the dots of Ä
// and Ö above a capital in some fonts; a label exactly one line high then
// cuts them off and "Öberg" reads "Oberg". The label keeps room for them.
// So the texts are plain labels, not selectable ones: a selectable label
// draws through a text document clipped to its line, room or not.
void roomForAccents(QLabel* label)
{
    // Measured from the baseline, where ink above is negative. With an ascent of 12 and ink
    // starting at -14 the label gets 2 pixels above; with a descent of 3 and the lowest ink row at
    // 3 it gets 1 below. A font with enough room gives 0 for both. The font must be set before
    // this is called, as the margins do not follow a later change.
    const QFontMetrics metrics(label->font());
    const QRect ink = metrics.boundingRect(QStringLiteral("ÅÄÖÉÜÑgjpqy"));
    const int above = qMax(0, -ink.top() - metrics.ascent());
    const int below = qMax(0, ink.bottom() + 1 - metrics.descent());
    label->setContentsMargins(0, above, 0, below);
}

QLabel* captionLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: gray;"));
    roomForAccents(label);
    return label;
}

QLabel* valueLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Long values are cut at the panel's edge rather than widening it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    roomForAccents(label);
    return label;
}

// A section's field grid below its caption; emptied before it is rebuilt.
QWidget* fieldGrid(QWidget* section, const QString& name)
{
    // The section must already have its layout, since the grid is appended to it. Column 1, the
    // values, takes the spare width, so the captions keep their natural size.
    auto* grid = new QWidget(section);
    grid->setObjectName(name);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 2, 4, 6);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(0); // the labels carry their own room above and below
    layout->setColumnStretch(1, 1);
    section->layout()->addWidget(grid);
    return grid;
}

void clearGrid(QWidget* grid)
{
    // The children are listed before the first is deleted, and a deleted widget leaves the layout
    // by itself. Pointers kept to labels of the grid are invalid afterwards and must be fetched
    // again, as BuildRecipientInfoLabels does with laMottagareID.
    const auto children = grid->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        delete child;
}

void addPair(QWidget* grid, const QString& captionName, const QString& caption, const QString& valueName)
{
    auto* layout = static_cast<QGridLayout*>(grid->layout());
    // rowCount is 1 for an empty grid layout and does not shrink when widgets go, so a rebuilt
    // grid continues further down. The rows left empty take no height because the vertical spacing
    // is 0.
    const int row = layout->rowCount();
    layout->addWidget(captionLabel(captionName, caption, grid), row, 0, Qt::AlignTop);
    layout->addWidget(valueLabel(valueName, grid), row, 1);
}

void setValue(QWidget* grid, const QString& name, const QString& text)
{
    // A name without a label is passed over silently, so callers may set fields that have no pair
    // in the grid. The tooltip holds the whole text, since the label may be cut at the panel's
    // edge.
    if (auto* label = grid->findChild<QLabel*>(name)) {
        label->setText(text);
        label->setToolTip(text);
    }
}

// The section's caption with its small controls at the right.
void addToHeader(QWidget* section, const QList<QWidget*>& controls)
{
    // The caption is found by the section's object name plus "Caption". The search goes through
    // nested children, so it still works after the caption has moved into the row made below.
    auto* header = section->findChild<QLabel*>(section->objectName() + QStringLiteral("Caption"));
    auto* box = qobject_cast<QVBoxLayout*>(section->layout());
    if (!header || !box)
        return;
    auto* row = new QWidget(section);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // The caption leaves the section's vertical layout and moves into a new row with the controls,
    // which then takes its place at the top. The caption has stretch 1 and pushes the controls to
    // the right. Code that adds controls later recognises such a section by the horizontal layout
    // around its caption.
    box->removeWidget(header);
    header->setParent(row);
    line->addWidget(header, 1);
    for (QWidget* control : controls) {
        control->setParent(row);
        line->addWidget(control);
    }
    box->insertWidget(0, row);
}

// "Avisera": a link-like label whose click sends an alert.
QLabel* alertLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("<a href=\"#\">Avisera</a>"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    return label;
}

QToolButton* infoButton(const char* name, const QString& hint, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogInfoView));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

QString areaStatusText(const QString& status, bool approverSet)
{
    // The order of the tests matters: "6" counts as untreated whether or not an approver is set.
    // Other values mean something only with an approver: "7" is then rejected and the rest
    // approved, while "7" without one gives an empty text.
    if (status == u"6")
        return QStringLiteral("Obehandlad");
    if (!approverSet)
        return QString();
    return status == u"7" ? QStringLiteral("Underkänd") : QStringLiteral("Godkänd");
}

} // namespace

InfoPanel::InfoPanel(TForm1* form, VisitListArea* list)
    : QObject(form)
    , form_(form)
    , list_(list)
    , noteEditor_([](const QString& text, const QString& caption) { return EditText(text, caption); })
{
    // Must come first: the page builders below add to pages_ and sections_, which are created
    // here. The section buttons follow the info page because they take its field grids and join
    // its caption rows.
    createPanel();
    // Five pages share the panel's width: narrow tabs and small icons keep
    // every caption whole.
    pcInfo->setIconSize(QSize(12, 12));
    // Where they still do not fit, the longer captions are cut, never a page out of sight.
    pcInfo->setUsesScrollButtons(false);
    pcInfo->setElideMode(Qt::ElideRight);
    // The tooltip gives the whole caption where the tab shows a cut one.
    for (int i = 0; i < pcInfo->count(); ++i)
        pcInfo->setTabToolTip(i, pcInfo->tabText(i));
    pcInfo->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 3px; margin-right: 1px; border: 1px solid palette(mid); "
                       "border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px; "
                       "background: palette(button); } QTabBar::tab:selected { background: palette(window); }"));
    createInfoPage();
    createNotesPage();
    createImagePage();
    createAddressPage();
    attachments_ = new AttachmentView(pages_[3], list_, [this] { attachmentsListed(); });
    createSectionButtons();
    createImportLists();
}

void InfoPanel::createPanel()
{
    paRight = new QWidget(form_);
    paRight->setObjectName(QStringLiteral("paRight"));
    auto* rightLayout = new QVBoxLayout(paRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    splitNotes = new QSplitter(Qt::Vertical, paRight);
    splitNotes->setObjectName(QStringLiteral("splitNotes"));
    splitNotes->setChildrenCollapsible(false);
    rightLayout->addWidget(splitNotes);

    pcInfo = new QTabWidget(splitNotes);
    pcInfo->setObjectName(QStringLiteral("pcInfo"));
    // The order must match InfoPage, whose values index pages_. The builders also use fixed
    // positions, such as 3 for the attachments and 4 for the address.
    const struct {
        const char* name;
        const char16_t* caption;
    } pages[] = { { "tsInfo", u"Info" }, { "tsNotes", u"Anteckningar" }, { "tsImage", u"Foto" },
        { "tsAttachments", u"Bilagor" }, { "tsAdr", u"Adress" } };
    for (int i = 0; i < 5; ++i) {
        pages_[i] = new QWidget(pcInfo);
        pages_[i]->setObjectName(QString::fromLatin1(pages[i].name));
        pcInfo->addTab(pages_[i], QString::fromUtf16(pages[i].caption));
    }
    QWidget* tsInfo = pages_[0];

    auto* scroll = new QScrollArea(tsInfo);
    scroll->setObjectName(QStringLiteral("scInfo"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* infoBody = new QWidget(scroll);
    auto* infoLayout = new QVBoxLayout(infoBody);
    infoLayout->setContentsMargins(4, 4, 4, 4);
    // Makes a section with a bold caption over a vertical layout. The caption's name is the
    // section's plus "Caption", for example "paAreaInfoCaption"; addToHeader and others find it by
    // that name.
    const auto section = [&](const char* name, const QString& caption) {
        auto* box = new QWidget(infoBody);
        box->setObjectName(QString::fromLatin1(name));
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        auto* header = new QLabel(caption, box);
        header->setObjectName(QString::fromLatin1(name) + QStringLiteral("Caption"));
        QFont font = header->font();
        font.setBold(true);
        header->setFont(font);
        header->setStyleSheet(QStringLiteral("background: palette(midlight); padding: 3px;"));
        boxLayout->addWidget(header);
        infoLayout->addWidget(box);
        return box;
    };
    // The indexes follow InfoSection, which section() casts to a position. The area section starts
    // hidden, and showStatusAndArea shows it for rows with an area.
    sections_[0] = section("paBesokare", QStringLiteral("Besökare"));
    imPersonAlert = new QLabel(sections_[0]);
    imPersonAlert->setObjectName(QStringLiteral("imPersonAlert"));
    imPersonAlert->setPixmap(form_->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    imPersonAlert->hide();
    sections_[0]->layout()->addWidget(imPersonAlert);
    sections_[1] = section("paMottagare", QStringLiteral("Mottagare"));
    sections_[2] = section("paStatusInfo", QStringLiteral("Status"));
    sections_[3] = section("paAreaInfo", QStringLiteral("Område"));
    sections_[3]->hide();
    infoLayout->addStretch(1);
    scroll->setWidget(infoBody);
    auto* infoPageLayout = new QVBoxLayout(tsInfo);
    infoPageLayout->setContentsMargins(0, 0, 0, 0);
    infoPageLayout->addWidget(scroll);

    paNotesOuter = new QWidget(splitNotes);
    paNotesOuter->setObjectName(QStringLiteral("paNotesOuter"));
    auto* notesLayout = new QVBoxLayout(paNotesOuter);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    generalNotes_ = new GeneralNotesList(paNotesOuter);
    notesLayout->addWidget(generalNotes_->widget());
    // The order fixes the splitter's indexes: 0 the pages, 1 the notes, which is the part
    // notesPanelHeight and setNotesPanelHeight address. With stretch 1 and 0 the pages take the
    // extra height when the window grows.
    splitNotes->addWidget(pcInfo);
    splitNotes->addWidget(paNotesOuter);
    splitNotes->setStretchFactor(0, 1);
    splitNotes->setStretchFactor(1, 0);
    paRight->resize(283, paRight->height());
}

QWidget* InfoPanel::page(InfoPage which) const
{
    return pages_[static_cast<int>(which)];
}

bool InfoPanel::pageVisible(InfoPage which) const
{
    return pcInfo->isTabVisible(pcInfo->indexOf(page(which)));
}

void InfoPanel::setPageVisible(InfoPage which, bool on)
{
    pcInfo->setTabVisible(pcInfo->indexOf(page(which)), on);
}

void InfoPanel::showPage(InfoPage which)
{
    pcInfo->setCurrentWidget(page(which));
}

void InfoPanel::setPageCaption(InfoPage which, const QString& caption)
{
    pcInfo->setTabText(pcInfo->indexOf(page(which)), caption);
}

// Icons are set with a delay, so a waiting icon is returned before the one on the tab. A caller
// that has just set an icon thus reads back its own.
QIcon InfoPanel::pageIcon(InfoPage which) const
{
    const int tab = pcInfo->indexOf(page(which));
    if (const auto wanted = wantedIcons_.constFind(tab); wanted != wantedIcons_.cend())
        return *wanted;
    return pcInfo->tabIcon(tab);
}

void InfoPanel::setPageIcon(InfoPage which, const QIcon& icon)
{
    const int tab = pcInfo->indexOf(page(which));
    if (tab < 0)
        return;
    showTabIcon(tab, icon);
    // Marks the tab as carrying an icon from outside the numbered set. The next setTabIcon then
    // replaces it even if its index equals the remembered one.
    ownIconTabs_.insert(tab);
}

void InfoPanel::showTabIcon(int tab, const QIcon& icon)
{
    // The last icon wanted for a tab replaces earlier ones. If a tab is set to grey and then to
    // coloured before the event loop runs, just one call is queued and only the coloured icon
    // reaches the tab.
    wantedIcons_.insert(tab, icon);
    if (iconsApplySoon_)
        return;
    iconsApplySoon_ = true;
    // Queued at the normal priority: before the window's next paint.
    QMetaObject::invokeMethod(this, [this] { applyTabIcons(); }, Qt::QueuedConnection);
}

void InfoPanel::applyTabIcons()
{
    // The flag is cleared and the waiting icons taken out before any tab is touched, so an icon
    // asked for while these are applied queues a new round and is not lost.
    iconsApplySoon_ = false;
    const QHash<int, QIcon> wanted = std::exchange(wantedIcons_, {});
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (it.key() >= pcInfo->count())
            continue;
        // A copy of the icon shown has its key; a null icon has none.
        const QIcon shown = pcInfo->tabIcon(it.key());
        // Setting an icon lays out the tab bar again, so a tab that already shows the same one is
        // left alone. Two null icons count as equal too.
        if (shown.cacheKey() != it.value().cacheKey())
            pcInfo->setTabIcon(it.key(), it.value());
    }
}

void InfoPanel::setPagesShown(bool on)
{
    // Hides the tab widget alone; the general notes below it in the splitter keep their own state.
    pcInfo->setVisible(on);
}

QWidget* InfoPanel::section(InfoSection which) const
{
    return sections_[static_cast<int>(which)];
}

QLabel* InfoPanel::fieldLabel(InfoSection which, const QString& field, bool caption) const
{
    // A section's labels are named by its prefix ("la" the value, "ll" the
    // caption) and the field.
    const std::pair<QWidget*, const char*> grids[] = { { visitorFields_, "Bes" }, { recipientFields_, "Mot" },
        { statusFields_, "Sta" } };
    const size_t index = static_cast<size_t>(which);
    // The area section has no entry in the table, so asking for one of its fields gives null, as
    // does a grid that has not been created.
    if (index >= std::size(grids) || !grids[index].first)
        return nullptr;
    const QString name = QLatin1String(caption ? "ll" : "la") + QLatin1String(grids[index].second) + field;
    // Names are compared without regard to case, so "arende" finds "laBesArende". findChild would
    // need the exact spelling.
    for (QLabel* label : grids[index].first->findChildren<QLabel*>()) {
        if (label->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return label;
    }
    return nullptr;
}

std::optional<QString> InfoPanel::fieldText(InfoSection which, const QString& field) const
{
    if (const QLabel* label = fieldLabel(which, field, false))
        return label->text();
    return std::nullopt;
}

QStringList InfoPanel::addressShown() const
{
    // The result has eight lines in the order of the page. A label that is not found gives an
    // empty line, so a position keeps its meaning.
    const auto* grid = pages_[4]->findChild<QWidget*>(QStringLiteral("paAdress"));
    QStringList lines;
    for (const char* name : { "laAdrCo", "laAdrUt", "laAdrPo", "laAdrLa", "laAdrTe", "laAdrFa", "laAdrMo", "laAdrEp" }) {
        const QLabel* label = grid ? grid->findChild<QLabel*>(QLatin1String(name)) : nullptr;
        lines << (label ? label->text() : QString());
    }
    return lines;
}

void InfoPanel::addToSectionCaption(InfoSection which, QWidget* control, int position)
{
    QWidget* box = section(which);
    control->setParent(box);
    // The control gets a place in a layout only when the caption stands in a row of its own, which
    // addToHeader makes. Once the constructor has run createSectionButtons, the four sections have
    // such a row.
    if (auto* caption = box->findChild<QLabel*>(box->objectName() + QStringLiteral("Caption"))) {
        if (auto* row = qobject_cast<QHBoxLayout*>(caption->parentWidget()->layout()))
            row->insertWidget(position, control);
    }
}

void InfoPanel::addToSection(InfoSection which, QWidget* control)
{
    QWidget* box = section(which);
    control->setParent(box);
    box->layout()->addWidget(control);
}

int InfoPanel::collapsedHeight(InfoSection which) const
{
    // The property "Tag" is unset until the section is first collapsed, and then reads as 0, which
    // means expanded.
    return section(which)->property("Tag").toInt();
}

void InfoPanel::setPersonAlert(const QString& hint)
{
    // The hint and the sign go together: an empty hint hides the sign, and personBlocked answers
    // from that state.
    imPersonAlert->setToolTip(hint);
    imPersonAlert->setVisible(!hint.isEmpty());
}

bool InfoPanel::personBlocked() const
{
    // isHidden asks about the sign's own state. isVisible would say no for a blocked person
    // whenever another tab is in front or the window is not shown.
    return !imPersonAlert->isHidden();
}

QString InfoPanel::personAlertHint() const
{
    return imPersonAlert->toolTip();
}

void InfoPanel::hideNotesPanel()
{
    paNotesOuter->hide();
}

bool InfoPanel::notesPanelShown() const
{
    // Unlike personBlocked this uses isVisible, so the answer is also false while a parent of the
    // panel is hidden.
    return paNotesOuter->isVisible();
}

int InfoPanel::notesPanelHeight(int fallback) const
{
    return SplitterPartSize(splitNotes, 1, fallback);
}

void InfoPanel::setNotesPanelHeight(int height)
{
    SetSplitterPartSize(splitNotes, 1, height);
}

QString InfoPanel::visitNotesShown() const
{
    return meVisitAnt->toPlainText();
}

QString InfoPanel::personNotesShown() const
{
    return meBesAnt->toPlainText();
}

QString InfoPanel::recipientNotesShown() const
{
    return meMotAnt->toPlainText();
}

namespace {

// The visible pointer may be null when the caller wants the lines alone.
QStringList linesOf(const QListWidget* list, bool* visible)
{
    if (visible)
        *visible = list->isVisible();
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

} // namespace

QStringList InfoPanel::importVisitorLines(bool* visible) const
{
    return linesOf(lbExBes, visible);
}

QStringList InfoPanel::importStatusLines(bool* visible) const
{
    return linesOf(lbExSta, visible);
}

QString InfoPanel::rowText(const QString& field) const
{
    // The common way to a value of the current row. No dataset, a closed or empty one and a
    // missing field all give an empty text, so callers need no checks of their own but cannot tell
    // a missing field from a blank one.
    const Dataset* visits = list_->visits();
    if (!visits || !visits->isActive() || visits->isEmpty() || !visits->hasField(field))
        return QString();
    return visits->text(field);
}

void InfoPanel::createInfoPage()
{
    // The controls are created and put into the caption row before the grid is added, for each of
    // the first three sections. The area section gets its fixed pairs here, while the pairs of the
    // others depend on the database and are built on an update.
    laAlertVisitor = alertLabel("laAlertVisitor", sections_[0]);
    btEditBesAntI = infoButton("btEditBesAntI", QStringLiteral("Besökarens anteckningar"), sections_[0]);
    addToHeader(sections_[0], { laAlertVisitor, btEditBesAntI });
    visitorFields_ = fieldGrid(sections_[0], QStringLiteral("paBesokareFields"));

    laAlertRecipient = alertLabel("laAlertRecipient", sections_[1]);
    btEditMotAntI = infoButton("btEditMotAntI", QStringLiteral("Mottagarens anteckningar"), sections_[1]);
    addToHeader(sections_[1], { laAlertRecipient, btEditMotAntI });
    recipientFields_ = fieldGrid(sections_[1], QStringLiteral("paMottagareFields"));
    recipientPanel_ = sections_[1];
    recipientPanel_->installEventFilter(this);

    btEditVisitAntI = infoButton("btEditVisitAntI", QStringLiteral("Besökets anteckningar"), sections_[2]);
    addToHeader(sections_[2], { btEditVisitAntI });
    statusFields_ = fieldGrid(sections_[2], QStringLiteral("paStatusFields"));
    areaFields_ = fieldGrid(sections_[3], QStringLiteral("paAreaFields"));
    addPair(areaFields_, QStringLiteral("llAreaName"), QStringLiteral("Område"), QStringLiteral("laAreaName"));
    addPair(areaFields_, QStringLiteral("llAreaStatus"), QStringLiteral("Status"), QStringLiteral("laAreaStatus"));
    addPair(areaFields_, QStringLiteral("llAreaMot"), QStringLiteral("Godkänns av"), QStringLiteral("laAreaMot"));
    addPair(areaFields_, QStringLiteral("llAreaApproveDate"), QStringLiteral("Datum"), QStringLiteral("laAreaApproveDate"));

    form_->registerCommand(Command::laAlertVisitor, laAlertVisitor);
    form_->registerCommand(Command::laAlertRecipient, laAlertRecipient);
    // A QLabel has no clicked signal; the click arrives as the activation of the link in its text.
    connect(laAlertVisitor, &QLabel::linkActivated, this, [this] { laAlertVisitorClick(); });
    connect(laAlertRecipient, &QLabel::linkActivated, this, [this] { laAlertRecipientClick(); });
    connect(btEditBesAntI, &QToolButton::clicked, this, [this] { btEditBesAntClick(); });
    connect(btEditMotAntI, &QToolButton::clicked, this, [this] { btEditMotAntClick(); });
    connect(btEditVisitAntI, &QToolButton::clicked, this, [this] { btEditVisitAntClick(); });
    // The field pairs follow once the database is open (UpdateInfoPanel).
}

void InfoPanel::createNotesPage()
{
    auto* page = new QVBoxLayout(pages_[1]);
    page->setContentsMargins(4, 4, 4, 4);
    // Builds one box with title, edit button and read-only memo. The memo goes out through the
    // pointer argument into its member, and the button is returned to be connected below. Equal
    // stretch shares the page's height among the three boxes.
    const auto notes = [&](const char* panel, const QString& caption, const char* button, QPlainTextEdit** memo,
                           const char* memoName) {
        auto* box = new QWidget(pages_[1]);
        box->setObjectName(QString::fromLatin1(panel));
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* top = new QHBoxLayout;
        auto* title = new QLabel(caption, box);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        auto* edit = new QPushButton(QStringLiteral("Ändra..."), box);
        edit->setObjectName(QString::fromLatin1(button));
        top->addWidget(title, 1);
        top->addWidget(edit);
        layout->addLayout(top);
        *memo = new QPlainTextEdit(box);
        (*memo)->setObjectName(QString::fromLatin1(memoName));
        (*memo)->setReadOnly(true);
        layout->addWidget(*memo, 1);
        page->addWidget(box, 1);
        return edit;
    };
    QPushButton* mot = notes("paMotAnt", QStringLiteral("Mottagare"), "btEditMotAnt", &meMotAnt, "meMotAnt");
    QPushButton* bes = notes("paBesAnt", QStringLiteral("Besökare"), "btEditBesAnt", &meBesAnt, "meBesAnt");
    QPushButton* visit = notes("paVisitAnt", QStringLiteral("Besök"), "btEditVisitAnt", &meVisitAnt, "meVisitAnt");
    // The box is kept so that showNotes can hide it whole, title and button included, when the
    // database has no visit notes.
    paVisitAnt = pages_[1]->findChild<QWidget*>(QStringLiteral("paVisitAnt"));
    connect(mot, &QPushButton::clicked, this, [this] { btEditMotAntClick(); });
    connect(bes, &QPushButton::clicked, this, [this] { btEditBesAntClick(); });
    connect(visit, &QPushButton::clicked, this, [this] { btEditVisitAntClick(); });
}

void InfoPanel::createImagePage()
{
    auto* page = new QVBoxLayout(pages_[2]);
    page->setContentsMargins(4, 4, 4, 4);
    const auto image = [&](const char* name) {
        auto* label = new QLabel(pages_[2]);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumSize(120, 90);
        // With an ignored size policy the picture does not influence the label's size. Otherwise a
        // large photo would widen the panel, and since pictures are scaled to the label, the next
        // one would come out larger still.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        page->addWidget(label, 1);
        return label;
    };
    ImFoto = image("ImFoto");
    ImSign = image("ImSign");
}

void InfoPanel::createAddressPage()
{
    auto* page = new QVBoxLayout(pages_[4]);
    page->setContentsMargins(4, 4, 4, 4);
    auto* grid = new QWidget(pages_[4]);
    grid->setObjectName(QStringLiteral("paAdress"));
    auto* layout = new QGridLayout(grid);
    layout->setColumnStretch(1, 1);
    const struct {
        const char* name;
        const char16_t* caption;
    } rows[] = { { "laAdrCo", u"CO/Avdelning" }, { "laAdrUt", u"Postadress" }, { "laAdrPo", u"Postnr & Ort" },
        { "laAdrLa", u"Land" }, { "laAdrTe", u"Telefon" }, { "laAdrFa", u"Fax" }, { "laAdrMo", u"Mobil" },
        { "laAdrEp", u"E-post" } };
    for (const auto& row : rows) {
        const QString name = QString::fromLatin1(row.name);
        // The caption takes the value's name with another prefix: "laAdrCo" loses its first two
        // characters and becomes "llAdrCo".
        addPair(grid, QStringLiteral("ll") + name.mid(2), QString::fromUtf16(row.caption), name);
    }
    page->addWidget(grid);
    page->addStretch(1);
}

void InfoPanel::BuildVisitorInfoLabels()
{
    // The list is remembered as built. UpdateInfoPanel compares it with a fresh one and rebuilds
    // the labels only when they differ.
    visitorFieldsShown_ = visitorFieldList();
    clearGrid(visitorFields_);
    for (const QString& field : visitorFieldsShown_)
        addPair(visitorFields_, QStringLiteral("llBes") + field, VisitFieldCaption(field), QStringLiteral("laBes") + field);
}

QStringList InfoPanel::visitorFieldList() const
{
    // The errand first and the id last are outside the flags. A flag belongs to the person field
    // at the same position: with the fields A, B, C and the flags "101" the result is Arende, A,
    // C, id. Flags shorter than the list leave the remaining fields shown.
    QStringList fields = { QStringLiteral("Arende") };
    const QStringList person = tabItems(PersonFieldsInOrder(false));
    for (int i = 0; i < person.size(); ++i) {
        // The visible-field flags switch person fields off, one character each.
        if (i < VisibleFieldFlags.size() && VisibleFieldFlags.at(i) == u'0')
            continue;
        fields << person.at(i);
    }
    fields << QStringLiteral("id");
    return fields;
}

void InfoPanel::BuildRecipientInfoLabels()
{
    recipientFieldsShown_ = RecipientFieldList(false);
    clearGrid(recipientFields_);
    // The id has its own pair because its value comes from the visit row and not from the
    // recipient's record; this is why the loop below passes over "id".
    addPair(recipientFields_, QStringLiteral("llMottagareID"), QStringLiteral("Id"), QStringLiteral("laMottagareID"));
    // Clearing the grid deleted the earlier label, so the pointer is fetched anew at once.
    // showRecipient writes through it on the next update.
    laMottagareID = recipientFields_->findChild<QLabel*>(QStringLiteral("laMottagareID"));
    for (const QString& field : tabItems(RecipientFieldList(false))) {
        if (field.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0
            || field.compare(QLatin1String("ant"), Qt::CaseInsensitive) == 0)
            continue;
        addPair(recipientFields_, QStringLiteral("llMot") + field, FieldCaption(field, QStringLiteral("mottag")),
            QStringLiteral("laMot") + field);
    }
}

void InfoPanel::UpdateInfoPanel()
{
    // Without an open database there is nothing to show, and asking for it
    // would only run the connection guard.
    if (!frmDbLite() || !frmDbLite()->isConnected())
        return;
    // While the import page is shown the panel describes the chosen file, and the row of the visit
    // list is not read.
    if (list_->importPageShown()) {
        ShowImportFileInfo();
        return;
    }
    // Brings back the field grids that an import file may have replaced, before they are filled.
    hideImportInfo();
    const Dataset* visits = list_->visits();
    const bool row = visits && visits->isActive() && !visits->isEmpty();
    // The recipient's row gives its record and its notes.
    QString recipientNotes;
    // Emptied first so that a list without a row does not keep showing the recipient of the
    // previous one. With a row, record and notes are read in one go; showRecipient uses the first
    // and showNotes the second.
    recipient_.clear();
    if (row)
        TryReadRecipientAndNotes(rowText(QStringLiteral("id_Mottag")), recipient_, recipientNotes);
    // The fields are known once the database is open, and change with the
    // visible-field flags and the hidden columns.
    if (visitorFieldList() != visitorFieldsShown_)
        BuildVisitorInfoLabels();
    if (RecipientFieldList(false) != recipientFieldsShown_)
        BuildRecipientInfoLabels();
    // The labels must exist by now, because the show methods walk through those present in the
    // grids and fill them by name.
    showVisitor();
    showRecipient();
    showStatusAndArea();
    showNotes(&recipientNotes);
    showImages();
    // Last, because the icons are chosen from the memos' texts and the pictures' "file" property,
    // which showNotes and showImages have just set. showAddress fills its page before its answer
    // is passed on.
    updateTabIcons(showAddress());
}

void InfoPanel::showVisitor()
{
    // The field is read from the label's own name: "laBesArende" without its first five characters
    // is "Arende". Captions begin with "ll" and are left alone.
    for (QLabel* label : visitorFields_->findChildren<QLabel*>()) {
        if (label->objectName().startsWith(QLatin1String("laBes")))
            setValue(visitorFields_, label->objectName(), rowText(label->objectName().mid(5)));
    }
    // One filled address is enough, mail or SMS number. A field that is not configured has an
    // empty name and does not count.
    bool reachable = false;
    for (const QString& field : { AlertVisitorEmailField(), AlertVisitorSmsNumberField() })
        reachable = reachable || (!field.isEmpty() && !rowText(field).isEmpty());
    laAlertVisitor->setEnabled(reachable);
}

void InfoPanel::showRecipient()
{
    if (laMottagareID)
        laMottagareID->setText(rowText(QStringLiteral("id_Mottag")));
    for (QLabel* label : recipientFields_->findChildren<QLabel*>()) {
        const QString name = label->objectName();
        // The values come from the recipient's record, except laMottagareID. That name also begins
        // with "laMot" but holds no field name after the prefix, so it is excluded here and set
        // above from the row.
        if (name.startsWith(QLatin1String("laMot")) && name != u"laMottagareID")
            setValue(recipientFields_, name, GetRecordValue(name.mid(5), recipient_));
    }
    bool reachable = false;
    for (const QString& field : { AlertRecipientEmailField(), AlertRecipientSmsNumberField() })
        reachable = reachable || (!field.isEmpty() && !GetRecordValue(field, recipient_).isEmpty());
    laAlertRecipient->setEnabled(reachable);
}

void InfoPanel::showStatusAndArea()
{
    // The pairs stay while the list has the same of these fields and captions.
    QList<std::pair<QString, QString>> pairs; // field, label
    // Holds label and caption in turn, so pair i has its caption at 2 * i + 1: the second pair, i
    // = 1, at index 3. A new caption or a field that came or went makes the list differ and the
    // grid is rebuilt.
    QStringList shown;
    for (const char* name : { "GiltFrom", "GiltTom", "CheckIn", "CheckUt", "Created", "Changed" }) {
        const QString field = QString::fromLatin1(name);
        const Dataset* visits = list_->visits();
        if (!visits || !visits->isActive() || !visits->hasField(field))
            continue;
        const QString label = field == u"Created" ? QStringLiteral("laCreated")
            : field == u"Changed"                 ? QStringLiteral("laChanged")
                                                  : QStringLiteral("laSta") + field;
        pairs.append({ field, label });
        shown << label << VisitFieldCaption(field);
    }
    if (shown != statusFieldsShown_) {
        clearGrid(statusFields_);
        for (int i = 0; i < pairs.size(); ++i)
            addPair(statusFields_, QStringLiteral("ll") + pairs.at(i).second.mid(2), shown.at(2 * i + 1), pairs.at(i).second);
        statusFieldsShown_ = shown;
    }
    for (const auto& [field, label] : pairs)
        setValue(statusFields_, label, rowText(field));

    const int areaId = rowText(QStringLiteral("AreaID")).toInt();
    // An empty or non-numeric AreaID reads as 0 and counts as no area.
    const bool area = form_->areasInUse() && areaId > 0;
    // The whole section is shown or hidden, not its grid, so a section the user collapsed is still
    // collapsed when a row with an area comes back.
    sections_[3]->setVisible(area);
    if (!area)
        return;
    const QString status = rowText(QStringLiteral("Status"));
    const QString approver = rowText(QStringLiteral("AreaApproveMotID"));
    // The recipient who took the decision, if there is one; until then the names of those
    // responsible for the area, separated by commas.
    QString names;
    if (!approver.isEmpty())
        names = RecipientDisplayName(approver);
    else
        names = tabItems(GetAreaResponsibles(areaId, QStringLiteral("MotNames=1"))).join(QStringLiteral(", "));
    QString areaName = rowText(QStringLiteral("AreaName"));
    // The row's own area name is preferred; the lookup by id is made just when it is blank.
    if (areaName.isEmpty())
        areaName = GetAreaName(areaId);
    setValue(areaFields_, QStringLiteral("laAreaName"), areaName);
    setValue(areaFields_, QStringLiteral("laAreaStatus"), areaStatusText(status, !approver.isEmpty()));
    setValue(areaFields_, QStringLiteral("laAreaMot"), names);
    setValue(areaFields_, QStringLiteral("laAreaApproveDate"), rowText(QStringLiteral("AreaApproveDate")));
}

void InfoPanel::showNotes(const QString* recipientNotes)
{
    const auto show = [](QPlainTextEdit* memo, const QString& notes) {
        // The memos are read-only: the same notes are shown already.
        const QVariant stored = memo->property(kStoredNotes);
        // The validity check separates a memo not filled yet from one filled with empty notes. The
        // comparison uses the stored text, since the memo turns CR LF into plain line feeds and
        // its own text would differ from the same notes.
        if (stored.isValid() && stored.toString() == notes)
            return;
        memo->setPlainText(notes);
        memo->setProperty(kStoredNotes, notes);
    };
    const int idVisit = rowText(QStringLiteral("ID_Visit")).toInt();
    const QString person = rowText(QStringLiteral("ID_Person"));
    QString visitNotes, personNotes;
    // Visit id 0 is passed when the database has no notes per visit, whatever id the row has.
    ReadVisitAndPersonNotes(HasAntIdVisit ? idVisit : 0, person, &visitNotes, &personNotes);
    show(meVisitAnt, visitNotes);
    show(meBesAnt, personNotes);
    const QString recipient = rowText(QStringLiteral("id_Mottag"));
    // UpdateInfoPanel hands over the notes it has read with the recipient. editNotes calls without
    // them, and they are then read again so that a saved change shows.
    show(meMotAnt, recipient.isEmpty() ? QString() : recipientNotes ? *recipientNotes : ReadRecipientNotes(recipient));
    paVisitAnt->setVisible(HasAntIdVisit);
    // These are the small buttons on the info page, which become active when there are notes to
    // open. The edit buttons on the notes page are not touched here, so a first note can be
    // written there.
    btEditVisitAntI->setEnabled(HasAntIdVisit && !meVisitAnt->toPlainText().isEmpty());
    btEditBesAntI->setEnabled(!meBesAnt->toPlainText().isEmpty());
    btEditMotAntI->setEnabled(!meMotAnt->toPlainText().isEmpty());
}

void InfoPanel::showImages()
{
    const QString folder = DeskSettings().imageFolder;
    const QString person = rowText(QStringLiteral("ID_Person"));
    // The picture is fitted into the label without distortion: 600 by 400 in a label of 300 by 300
    // becomes 300 by 200. The label counts as at least 120 by 90, because a page that has not been
    // laid out yet may report less.
    const auto show = [](QLabel* label, const QString& file) {
        QPixmap picture;
        if (!file.isEmpty() && QFileInfo::exists(file))
            picture.load(file);
        // A file that cannot be read shows nothing.
        label->setPixmap(picture.isNull()
                ? QPixmap()
                : picture.scaled(label->size().expandedTo(QSize(120, 90)), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Records what is really shown: a file that is missing or cannot be read leaves an empty
        // text, and updateTabIcons then picks the grey icon.
        label->setProperty("file", picture.isNull() ? QString() : file);
    };
    show(ImFoto, PersonPhotoFile(folder, person));
    show(ImSign, PersonSignatureFile(folder, person));
}

bool InfoPanel::showAddress()
{
    const QString person = rowText(QStringLiteral("ID_Person"));
    // No person means no read. The split of an empty text has no value after its first part, so
    // the eight labels are emptied rather than left with the previous person's address.
    const QString text = person.isEmpty() ? QString() : ReadAddress(person);
    const QStringList address = text.split(u'\t');
    auto* grid = pages_[4]->findChild<QWidget*>(QStringLiteral("paAdress"));
    const char* names[] = { "laAdrCo", "laAdrUt", "laAdrPo", "laAdrLa", "laAdrTe", "laAdrFa", "laAdrMo", "laAdrEp" };
    // The list starts with the person id; the eight values follow it.
    for (int i = 0; i < 8; ++i)
        setValue(grid, QString::fromLatin1(names[i]), address.value(i + 1));
    // Tells whether an address record was read, not whether its values are filled; the tab icon
    // follows this.
    return !text.isEmpty();
}

bool InfoPanel::editNotes(QPlainTextEdit* memo, const QString& caption, const std::function<bool(const QString&)>& store)
{
    // The memo shows the notes; the stored text keeps its CR LF line breaks.
    const QString before = memo->property(kStoredNotes).toString();
    // The editor gets the text as stored and not the memo's version, so that an unchanged note can
    // be recognised below.
    QString after = noteEditor_(before, caption);
    // The line breaks are first reduced to LF and then all made CR LF. Without the first step an
    // existing CR LF would become CR CR LF. Thus "a", CR LF, "b", LF, "c" ends with CR LF in both
    // places, and an unchanged text with CR LF breaks compares equal and is not written.
    after.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    if (after == before)
        return false;
    // When the store fails the memo keeps the old notes, because showNotes runs only after a
    // successful write.
    if (!store(after)) {
        MsgBox(QStringLiteral("Misslyckades att spara anteckning"), MB_OK | MB_ICONWARNING);
        return false;
    }
    showNotes();
    return true;
}

bool InfoPanel::btEditVisitAntClick()
{
    const int idVisit = rowText(QStringLiteral("ID_Visit")).toInt();
    // Needs both notes per visit in the database and a row with a visit id; an empty list gives id
    // 0 and stops here.
    if (!HasAntIdVisit || idVisit <= 0)
        return false;
    // The id was read before the editor opened and is captured by value, so the text is stored on
    // the visit for which it was opened. The other two edit methods do the same with their ids.
    return editNotes(meVisitAnt, QStringLiteral("Ändra besökets anteckningar"),
        [idVisit](const QString& text) { return WriteVisitNotes(idVisit, text, false, QStringLiteral("\r\n\r\n")); });
}

bool InfoPanel::btEditBesAntClick()
{
    const QString person = rowText(QStringLiteral("ID_Person"));
    if (person.isEmpty())
        return false;
    return editNotes(meBesAnt, QStringLiteral("Ändra besökarens anteckningar"),
        [person](const QString& text) { return WritePersonNotes(person, text); });
}

bool InfoPanel::btEditMotAntClick()
{
    const QString recipient = rowText(QStringLiteral("id_Mottag"));
    if (recipient.isEmpty())
        return false;
    return editNotes(meMotAnt, QStringLiteral("Ändra mottagarens anteckningar"),
        [recipient](const QString& text) { return WriteRecipientNotes(recipient, text); });
}

void InfoPanel::laAlertVisitorClick()
{
    const Dataset* visits = list_->visits();
    if (!visits || !visits->isActive() || visits->isEmpty())
        return;
    QString result;
    // The service gets a record of the whole current row, and its result text is shown to the user
    // as it comes back.
    form_->road()->services().SendAlert(21, CurrentRowRecord(visits), &result);
    InfoBox(result);
}

void InfoPanel::laAlertRecipientClick()
{
    const Dataset* visits = list_->visits();
    if (!visits || !visits->isActive() || visits->isEmpty())
        return;
    QString result;
    form_->road()->services().SendAlert(1, CurrentRowRecord(visits), &result);
    InfoBox(result);
}

// --- section collapse ----------------------------------------------------------------------

namespace {

// The sections of the info page, each with its field grid and its button's name.
struct SectionParts {
    InfoSection section;
    QWidget* fields;
    const char* button;
};

} // namespace

void InfoPanel::createSectionButtons()
{
    // The grids must exist when this table is made; a null pointer here would leave the button
    // with nothing to collapse.
    const SectionParts sections[] = { { InfoSection::Visitor, visitorFields_, "btBesMainMin" },
        { InfoSection::Recipient, recipientFields_, "btMotMainMin" },
        { InfoSection::Status, statusFields_, "btStaMainMin" }, { InfoSection::Area, areaFields_, "btAreaMainMin" } };
    for (const SectionParts& parts : sections) {
        QWidget* section = this->section(parts.section);
        auto* button = new QToolButton(section);
        button->setObjectName(QString::fromLatin1(parts.button));
        button->setArrowType(Qt::UpArrow);
        button->setAutoRaise(true);
        button->setToolTip(QStringLiteral("Minimera"));
        // The button carries its grid along as a property, and btMotMainMinClick takes it back
        // from there. One handler thus serves the four sections.
        button->setProperty("fields", QVariant::fromValue(static_cast<QObject*>(parts.fields)));
        const InfoSection which = parts.section;
        connect(button, &QToolButton::clicked, this, [this, which] { btMotMainMinClick(which); });
        // The area section's caption has no row of controls yet.
        if (auto* row = section->findChild<QLabel*>(section->objectName() + QStringLiteral("Caption"));
            row && qobject_cast<QHBoxLayout*>(row->parentWidget()->layout()))
            static_cast<QHBoxLayout*>(row->parentWidget()->layout())->addWidget(button);
        else
            addToHeader(section, { button });
    }
}

QToolButton* InfoPanel::collapseButton(InfoSection which) const
{
    // A section holds one of the four buttons, so trying the names in turn finds its own. The
    // search is recursive because the button sits in the caption row.
    for (const char* name : { "btBesMainMin", "btMotMainMin", "btStaMainMin", "btAreaMainMin" }) {
        if (auto* button = section(which)->findChild<QToolButton*>(QString::fromLatin1(name)))
            return button;
    }
    return nullptr;
}

bool InfoPanel::sectionCollapsed(InfoSection which) const
{
    return collapsedHeight(which) > 0;
}

void InfoPanel::btMotMainMinClick(InfoSection which)
{
    QToolButton* button = collapseButton(which);
    if (!button)
        return;
    QWidget* section = this->section(which);
    auto* fields = qobject_cast<QWidget*>(button->property("fields").value<QObject*>());
    // The Tag keeps the height the section had, as long as it is collapsed.
    const bool collapse = !sectionCollapsed(which);
    // The height is taken before the grid is hidden, otherwise the shrunken one would be kept. A
    // section 140 high gets Tag 140 and counts as collapsed; the next click sets 0 and it is
    // expanded again. The direction was decided above, before Tag changes.
    section->setProperty("Tag", collapse ? section->height() : 0);
    if (fields)
        fields->setVisible(!collapse);
    // The list of import values shares the section with the grid. It follows the collapse too, but
    // appears only while the import page is shown.
    if (which == InfoSection::Visitor && lbExBes)
        lbExBes->setVisible(!collapse && list_->importPageShown());
    if (which == InfoSection::Status && lbExSta)
        lbExSta->setVisible(!collapse && list_->importPageShown());
    button->setArrowType(collapse ? Qt::DownArrow : Qt::UpArrow);
    button->setToolTip(collapse ? QStringLiteral("Visa") : QStringLiteral("Minimera"));
}

// --- tab icons -----------------------------------------------------------------------------

void InfoPanel::setTabIcon(InfoPage which, int index)
{
    // The icons are made on the first call and kept. The grey ones are the disabled pictures of
    // the same icons at 16 pixels.
    if (ILInfo.isEmpty()) {
        // 0..2 something to see, 3..5 the same greyed, 6 and 7 the attachments.
        const QStyle* style = form_->style();
        const QIcon notes = style->standardIcon(QStyle::SP_FileDialogContentsView);
        const QIcon address = style->standardIcon(QStyle::SP_DirHomeIcon);
        const QIcon photo = style->standardIcon(QStyle::SP_DesktopIcon);
        const QIcon files = style->standardIcon(QStyle::SP_FileIcon);
        const auto grey = [](const QIcon& icon) { return QIcon(icon.pixmap(16, QIcon::Disabled)); };
        ILInfo = { notes, address, photo, grey(notes), grey(address), grey(photo), files, grey(files) };
    }
    const int tab = pcInfo->indexOf(page(which));
    if (tab < 0)
        return;
    // The same icon again would lay the tabs out and paint them for nothing.
    if (const QVariant shown = pcInfo->tabBar()->tabData(tab);
        shown.isValid() && shown.toInt() == index && !ownIconTabs_.contains(tab))
        return;
    // An index outside the list takes the icon away. The index is stored on the tab even so, for
    // the comparison above and for tabIconIndex, and the tab no longer counts as having an icon
    // from outside.
    showTabIcon(tab, index >= 0 && index < ILInfo.size() ? ILInfo.at(index) : QIcon());
    pcInfo->tabBar()->setTabData(tab, index);
    ownIconTabs_.remove(tab);
}

int InfoPanel::tabIconIndex(InfoPage which) const
{
    const int tab = pcInfo->indexOf(page(which));
    // A tab whose icon was not chosen by index has no data and gives -1.
    const QVariant data = tab < 0 ? QVariant() : pcInfo->tabBar()->tabData(tab);
    return data.isValid() ? data.toInt() : -1;
}

void InfoPanel::updateTabIcons(bool hasAddress)
{
    // One filled memo of the three is enough for the coloured icon. The grey counterpart lies
    // three places on: 0 and 3 for notes, 1 and 4 for the address, 2 and 5 for pictures.
    const bool notes = !meVisitAnt->toPlainText().isEmpty() || !meBesAnt->toPlainText().isEmpty()
        || !meMotAnt->toPlainText().isEmpty();
    setTabIcon(InfoPage::Notes, notes ? 0 : 3);
    setTabIcon(InfoPage::Address, hasAddress ? 1 : 4);
    if (pageVisible(InfoPage::Image)) {
        const bool picture = !ImFoto->property("file").toString().isEmpty() || !ImSign->property("file").toString().isEmpty();
        setTabIcon(InfoPage::Image, picture ? 2 : 5);
    }
    attachmentsListed();
}

void InfoPanel::attachmentsListed()
{
    // Also called by the attachment view when its files have been listed, so it may run outside an
    // update. While the import page is shown the icon stays as it is; without a view the grey one
    // is chosen.
    if (!list_->importPageShown())
        setTabIcon(InfoPage::Attachments, attachments_ && !attachments_->fileNames().isEmpty() ? 6 : 7);
}

// --- an import file instead of a visit ------------------------------------------------------

void InfoPanel::createImportLists()
{
    // The list is placed under the field grid of the same section and starts hidden. Grid and list
    // then take turns: ShowImportFileInfo hides the grid, hideImportInfo the list.
    const auto list = [this](const char* name, QWidget* section) {
        auto* box = new QListWidget(section);
        box->setObjectName(QString::fromLatin1(name));
        box->hide();
        section->layout()->addWidget(box);
        return box;
    };
    lbExBes = list("lbExBes", sections_[0]);
    lbExSta = list("lbExSta", sections_[2]);
}

void InfoPanel::hideImportInfo()
{
    lbExBes->hide();
    lbExSta->hide();
    // A grid comes back only if its section is expanded; otherwise moving from an import file to a
    // visit would open a section the user had collapsed.
    visitorFields_->setVisible(!sectionCollapsed(InfoSection::Visitor));
    statusFields_->setVisible(!sectionCollapsed(InfoSection::Status));
}

void InfoPanel::ShowImportFileInfo()
{
    const QTreeWidget* files = list_->importList();
    const QTreeWidgetItem* item = files ? files->currentItem() : nullptr;
    // The file's whole line is read from the item's last column. A current item that is not
    // selected counts as none, and the empty line then empties the panel.
    const QString line = item && item->isSelected() ? item->text(item->columnCount() - 1) : QString();
    const LayoutLine entries = LayoutLine::parse(line);
    // Values are looked up by number and colon: field(11) asks for the key "11:".
    const auto field = [&entries](int number) { return entries.valueNoCase(QString::number(number) + u':'); };

    // The file's visitor and status fields in the lists over their sections.
    lbExBes->clear();
    // The order of the numbers is the order of the lines in the list. A field the file lacks still
    // gets a line, so the positions hold.
    for (int number : { 11, 4, 5, 7, 6, 8, 9, 10, 18, 1 })
        lbExBes->addItem(line.isEmpty() ? QString() : field(number));
    lbExSta->clear();
    for (int number : { 16, 17, 14, 15 })
        lbExSta->addItem(line.isEmpty() ? QString() : field(number));
    if (line.isEmpty()) {
        lbExBes->clear();
        lbExSta->clear();
    }
    visitorFields_->hide();
    statusFields_->hide();
    lbExBes->setVisible(!sectionCollapsed(InfoSection::Visitor));
    lbExSta->setVisible(!sectionCollapsed(InfoSection::Status));

    // The recipient: a known one by its id (field 42), else the file's names.
    const QString recipientId = field(42);
    QString notes;
    if (!recipientId.isEmpty()) {
        TryReadRecipientAndNotes(recipientId, recipient_, notes);
    } else {
        // The record is built from the file's three name values, starting from an empty one so
        // that nothing of the recipient shown before remains.
        recipient_ = SetRecordValue(QStringLiteral("enamn"), field(43), QString());
        recipient_ = SetRecordValue(QStringLiteral("fnamn"), field(44), recipient_);
        recipient_ = SetRecordValue(QStringLiteral("comdep"), field(45), recipient_);
    }
    if (laMottagareID)
        laMottagareID->setText(recipientId);
    for (QLabel* label : recipientFields_->findChildren<QLabel*>()) {
        const QString name = label->objectName();
        if (name.startsWith(QLatin1String("laMot")) && name != u"laMottagareID")
            setValue(recipientFields_, name, RecipientValue(name.mid(5), recipient_));
    }
    setPageIcon(InfoPage::Info, QIcon());

    // Notes: only the recipient's; the file has no visit or person notes.
    for (QPlainTextEdit* memo : { meVisitAnt, meBesAnt, meMotAnt }) {
        const QString text = memo == meMotAnt ? notes : QString();
        memo->setPlainText(text);
        // The stored text must change together with the memo. If it kept the earlier visit's
        // notes, showNotes would find them equal on returning to that visit and leave the import
        // file's text standing.
        memo->setProperty(kStoredNotes, text);
    }
    btEditVisitAntI->setEnabled(false);
    btEditBesAntI->setEnabled(false);
    btEditMotAntI->setEnabled(!notes.isEmpty());

    auto* address = pages_[4]->findChild<QWidget*>(QStringLiteral("paAdress"));
    const char* names[] = { "laAdrCo", "laAdrUt", "laAdrPo", "laAdrLa", "laAdrTe", "laAdrFa", "laAdrMo", "laAdrEp" };
    // Eight fields in a row, 51 to 58, fill the labels in the page's order: 51 goes to laAdrCo and
    // 58 to laAdrEp.
    for (int i = 0; i < 8; ++i)
        setValue(address, QString::fromLatin1(names[i]), field(51 + i));

    // The pictures of the visit shown before are removed together with their "file" property, so
    // that the property does not name a picture that is gone.
    ImFoto->setPixmap(QPixmap());
    ImFoto->setProperty("file", QString());
    ImSign->setPixmap(QPixmap());
    ImSign->setProperty("file", QString());
}

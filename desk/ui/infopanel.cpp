#include "desk/ui/infopanel.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "access/areas.h"
#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/notes.h"
#include "data/visitrows.h"
#include "desk/attachments.h"
#include "desk/deskservices.h"
#include "desk/desksettings.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/visitroad.h"
#include "desk/ui/attachmentview.h"
#include "desk/ui/form1.h"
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

QLabel* captionLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: gray;"));
    return label;
}

QLabel* valueLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long values are cut at the panel's edge rather than widening it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A section's field grid below its caption; emptied before it is rebuilt.
QWidget* fieldGrid(QWidget* section, const QString& name)
{
    auto* grid = new QWidget(section);
    grid->setObjectName(name);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 2, 4, 6);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(1);
    layout->setColumnStretch(1, 1);
    section->layout()->addWidget(grid);
    return grid;
}

void clearGrid(QWidget* grid)
{
    const auto children = grid->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        delete child;
}

void addPair(QWidget* grid, const QString& captionName, const QString& caption, const QString& valueName)
{
    auto* layout = static_cast<QGridLayout*>(grid->layout());
    const int row = layout->rowCount();
    layout->addWidget(captionLabel(captionName, caption, grid), row, 0, Qt::AlignTop);
    layout->addWidget(valueLabel(valueName, grid), row, 1);
}

void setValue(QWidget* grid, const QString& name, const QString& text)
{
    if (auto* label = grid->findChild<QLabel*>(name)) {
        label->setText(text);
        label->setToolTip(text);
    }
}

// The section's caption with its small controls at the right.
void addToHeader(QWidget* section, const QList<QWidget*>& controls)
{
    auto* header = section->findChild<QLabel*>(section->objectName() + QStringLiteral("Caption"));
    auto* box = qobject_cast<QVBoxLayout*>(section->layout());
    if (!header || !box)
        return;
    auto* row = new QWidget(section);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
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
    // Five pages share the panel's width: narrow tabs and small icons keep
    // every caption whole.
    form_->pcInfo->setIconSize(QSize(12, 12));
    // Where they still do not fit, the longer captions are cut, never a page out of sight.
    form_->pcInfo->setUsesScrollButtons(false);
    form_->pcInfo->setElideMode(Qt::ElideRight);
    for (int i = 0; i < form_->pcInfo->count(); ++i)
        form_->pcInfo->setTabToolTip(i, form_->pcInfo->tabText(i));
    form_->pcInfo->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 3px; margin-right: 1px; border: 1px solid palette(mid); "
                       "border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px; "
                       "background: palette(button); } QTabBar::tab:selected { background: palette(window); }"));
    createInfoPage();
    createNotesPage();
    createImagePage();
    createAddressPage();
    createAttachmentButtons();
    createSectionButtons();
    createImportLists();
}

QString InfoPanel::rowText(const QString& field) const
{
    const Dataset* visits = list_->visits();
    if (!visits || !visits->isActive() || visits->isEmpty() || !visits->hasField(field))
        return QString();
    return visits->text(field);
}

void InfoPanel::createInfoPage()
{
    laAlertVisitor = alertLabel("laAlertVisitor", form_->paBesokare);
    btEditBesAntI = infoButton("btEditBesAntI", QStringLiteral("Besökarens anteckningar"), form_->paBesokare);
    addToHeader(form_->paBesokare, { laAlertVisitor, btEditBesAntI });
    visitorFields_ = fieldGrid(form_->paBesokare, QStringLiteral("paBesokareFields"));

    laAlertRecipient = alertLabel("laAlertRecipient", form_->paMottagare);
    btEditMotAntI = infoButton("btEditMotAntI", QStringLiteral("Mottagarens anteckningar"), form_->paMottagare);
    addToHeader(form_->paMottagare, { laAlertRecipient, btEditMotAntI });
    recipientFields_ = fieldGrid(form_->paMottagare, QStringLiteral("paMottagareFields"));
    recipientPanel_ = form_->paMottagare;
    recipientPanel_->installEventFilter(this);

    btEditVisitAntI = infoButton("btEditVisitAntI", QStringLiteral("Besökets anteckningar"), form_->paStatusInfo);
    addToHeader(form_->paStatusInfo, { btEditVisitAntI });
    statusFields_ = fieldGrid(form_->paStatusInfo, QStringLiteral("paStatusFields"));
    areaFields_ = fieldGrid(form_->paAreaInfo, QStringLiteral("paAreaFields"));
    addPair(areaFields_, QStringLiteral("llAreaName"), QStringLiteral("Område"), QStringLiteral("laAreaName"));
    addPair(areaFields_, QStringLiteral("llAreaStatus"), QStringLiteral("Status"), QStringLiteral("laAreaStatus"));
    addPair(areaFields_, QStringLiteral("llAreaMot"), QStringLiteral("Godkänns av"), QStringLiteral("laAreaMot"));
    addPair(areaFields_, QStringLiteral("llAreaApproveDate"), QStringLiteral("Datum"), QStringLiteral("laAreaApproveDate"));

    form_->registerCommand(Command::laAlertVisitor, laAlertVisitor);
    form_->registerCommand(Command::laAlertRecipient, laAlertRecipient);
    connect(laAlertVisitor, &QLabel::linkActivated, this, [this] { laAlertVisitorClick(); });
    connect(laAlertRecipient, &QLabel::linkActivated, this, [this] { laAlertRecipientClick(); });
    connect(btEditBesAntI, &QToolButton::clicked, this, [this] { btEditBesAntClick(); });
    connect(btEditMotAntI, &QToolButton::clicked, this, [this] { btEditMotAntClick(); });
    connect(btEditVisitAntI, &QToolButton::clicked, this, [this] { btEditVisitAntClick(); });
    // The field pairs follow once the database is open (UpdateInfoPanel).
}

void InfoPanel::createNotesPage()
{
    auto* page = new QVBoxLayout(form_->tsNotes);
    page->setContentsMargins(4, 4, 4, 4);
    const auto notes = [&](const char* panel, const QString& caption, const char* button, QPlainTextEdit** memo,
                           const char* memoName) {
        auto* box = new QWidget(form_->tsNotes);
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
    paVisitAnt = form_->tsNotes->findChild<QWidget*>(QStringLiteral("paVisitAnt"));
    connect(mot, &QPushButton::clicked, this, [this] { btEditMotAntClick(); });
    connect(bes, &QPushButton::clicked, this, [this] { btEditBesAntClick(); });
    connect(visit, &QPushButton::clicked, this, [this] { btEditVisitAntClick(); });
}

void InfoPanel::createImagePage()
{
    auto* page = new QVBoxLayout(form_->tsImage);
    page->setContentsMargins(4, 4, 4, 4);
    const auto image = [&](const char* name) {
        auto* label = new QLabel(form_->tsImage);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumSize(120, 90);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        page->addWidget(label, 1);
        return label;
    };
    ImFoto = image("ImFoto");
    ImSign = image("ImSign");
}

void InfoPanel::createAddressPage()
{
    auto* page = new QVBoxLayout(form_->tsAdr);
    page->setContentsMargins(4, 4, 4, 4);
    auto* grid = new QWidget(form_->tsAdr);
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
        addPair(grid, QStringLiteral("ll") + name.mid(2), QString::fromUtf16(row.caption), name);
    }
    page->addWidget(grid);
    page->addStretch(1);
}

void InfoPanel::createAttachmentButtons()
{
    auto* page = qobject_cast<QVBoxLayout*>(form_->tsAttachments->layout());
    if (!page)
        return;
    auto* bar = new QHBoxLayout;
    const auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, form_->tsAttachments);
        b->setObjectName(QString::fromLatin1(name));
        // A narrow panel cuts the captions rather than growing past its stored width.
        b->setMinimumWidth(24);
        bar->addWidget(b);
        return b;
    };
    QPushButton* add = button("btAttachAdd", QStringLiteral("Lägg till..."));
    QPushButton* remove = button("btAttachDelete", QStringLiteral("Ta bort"));
    QPushButton* show = button("btAttachShow", QStringLiteral("Granska"));
    bar->addStretch(1);
    page->insertLayout(0, bar);
    attachments_ = new AttachmentView(form_, bar, add);
    const auto selectionChanged = [this, remove, show] {
        const bool selected = form_->lvAttachment->currentItem() && form_->lvAttachment->currentItem()->isSelected();
        remove->setEnabled(selected);
        show->setEnabled(selected);
    };
    connect(form_->lvAttachment, &QTreeWidget::itemSelectionChanged, this, selectionChanged);
    selectionChanged();
    connect(add, &QPushButton::clicked, form_, &TForm1::btAttachAddClick);
    connect(remove, &QPushButton::clicked, form_, &TForm1::btAttachDeleteClick);
    connect(show, &QPushButton::clicked, form_, &TForm1::btAttachShowClick);
}

void InfoPanel::BuildVisitorInfoLabels()
{
    visitorFieldsShown_ = visitorFieldList();
    clearGrid(visitorFields_);
    for (const QString& field : visitorFieldsShown_)
        addPair(visitorFields_, QStringLiteral("llBes") + field, VisitFieldCaption(field), QStringLiteral("laBes") + field);
}

QStringList InfoPanel::visitorFieldList() const
{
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
    addPair(recipientFields_, QStringLiteral("llMottagareID"), QStringLiteral("Id"), QStringLiteral("laMottagareID"));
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
    if (list_->importPageShown()) {
        ShowImportFileInfo();
        return;
    }
    hideImportInfo();
    const Dataset* visits = list_->visits();
    const bool row = visits && visits->isActive() && !visits->isEmpty();
    recipient_ = row ? ReadRecipientRecord(rowText(QStringLiteral("id_Mottag"))) : QString();
    // The fields are known once the database is open, and change with the
    // visible-field flags and the hidden columns.
    if (visitorFieldList() != visitorFieldsShown_)
        BuildVisitorInfoLabels();
    if (RecipientFieldList(false) != recipientFieldsShown_)
        BuildRecipientInfoLabels();
    showVisitor();
    showRecipient();
    showStatusAndArea();
    showNotes();
    showImages();
    showAddress();
    updateTabIcons();
}

void InfoPanel::showVisitor()
{
    for (QLabel* label : visitorFields_->findChildren<QLabel*>()) {
        if (label->objectName().startsWith(QLatin1String("laBes")))
            setValue(visitorFields_, label->objectName(), rowText(label->objectName().mid(5)));
    }
    DeskServices& services = DeskServiceHooks::services();
    bool reachable = false;
    for (const QString& field : { services.AlertVisitorEmailField(), services.AlertVisitorSmsNumberField() })
        reachable = reachable || (!field.isEmpty() && !rowText(field).isEmpty());
    laAlertVisitor->setEnabled(reachable);
}

void InfoPanel::showRecipient()
{
    if (laMottagareID)
        laMottagareID->setText(rowText(QStringLiteral("id_Mottag")));
    for (QLabel* label : recipientFields_->findChildren<QLabel*>()) {
        const QString name = label->objectName();
        if (name.startsWith(QLatin1String("laMot")) && name != u"laMottagareID")
            setValue(recipientFields_, name, GetRecordValue(name.mid(5), recipient_));
    }
    DeskServices& services = DeskServiceHooks::services();
    bool reachable = false;
    for (const QString& field : { services.AlertRecipientEmailField(), services.AlertRecipientSmsNumberField() })
        reachable = reachable || (!field.isEmpty() && !GetRecordValue(field, recipient_).isEmpty());
    laAlertRecipient->setEnabled(reachable);
}

void InfoPanel::showStatusAndArea()
{
    clearGrid(statusFields_);
    for (const char* name : { "GiltFrom", "GiltTom", "CheckIn", "CheckUt", "Created", "Changed" }) {
        const QString field = QString::fromLatin1(name);
        const Dataset* visits = list_->visits();
        if (!visits || !visits->isActive() || !visits->hasField(field))
            continue;
        const QString label = field == u"Created" ? QStringLiteral("laCreated")
            : field == u"Changed"                 ? QStringLiteral("laChanged")
                                                  : QStringLiteral("laSta") + field;
        addPair(statusFields_, QStringLiteral("ll") + label.mid(2), VisitFieldCaption(field), label);
        setValue(statusFields_, label, rowText(field));
    }

    const int areaId = rowText(QStringLiteral("AreaID")).toInt();
    const bool area = form_->areasInUse() && areaId > 0;
    form_->paAreaInfo->setVisible(area);
    if (!area)
        return;
    const QString status = rowText(QStringLiteral("Status"));
    const QString approver = rowText(QStringLiteral("AreaApproveMotID"));
    QString names;
    if (!approver.isEmpty())
        names = RecipientDisplayName(approver);
    else
        names = tabItems(GetAreaResponsibles(areaId, QStringLiteral("MotNames=1"))).join(QStringLiteral(", "));
    QString areaName = rowText(QStringLiteral("AreaName"));
    if (areaName.isEmpty())
        areaName = GetAreaName(areaId);
    setValue(areaFields_, QStringLiteral("laAreaName"), areaName);
    setValue(areaFields_, QStringLiteral("laAreaStatus"), areaStatusText(status, !approver.isEmpty()));
    setValue(areaFields_, QStringLiteral("laAreaMot"), names);
    setValue(areaFields_, QStringLiteral("laAreaApproveDate"), rowText(QStringLiteral("AreaApproveDate")));
}

void InfoPanel::showNotes()
{
    const auto show = [](QPlainTextEdit* memo, const QString& notes) {
        memo->setPlainText(notes);
        memo->setProperty(kStoredNotes, notes);
    };
    const int idVisit = rowText(QStringLiteral("ID_Visit")).toInt();
    show(meVisitAnt, HasAntIdVisit && idVisit > 0 ? ReadVisitNotes(idVisit) : QString());
    const QString person = rowText(QStringLiteral("ID_Person"));
    show(meBesAnt, person.isEmpty() ? QString() : ReadPersonNotes(person));
    const QString recipient = rowText(QStringLiteral("id_Mottag"));
    show(meMotAnt, recipient.isEmpty() ? QString() : ReadRecipientNotes(recipient));
    paVisitAnt->setVisible(HasAntIdVisit);
    btEditVisitAntI->setEnabled(HasAntIdVisit && !meVisitAnt->toPlainText().isEmpty());
    btEditBesAntI->setEnabled(!meBesAnt->toPlainText().isEmpty());
    btEditMotAntI->setEnabled(!meMotAnt->toPlainText().isEmpty());
}

void InfoPanel::showImages()
{
    const QString folder = DeskSettings().imageFolder;
    const QString person = rowText(QStringLiteral("ID_Person"));
    const auto show = [](QLabel* label, const QString& file) {
        QPixmap picture;
        if (!file.isEmpty() && QFileInfo::exists(file))
            picture.load(file);
        // A file that cannot be read shows nothing.
        label->setPixmap(picture.isNull()
                ? QPixmap()
                : picture.scaled(label->size().expandedTo(QSize(120, 90)), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        label->setProperty("file", picture.isNull() ? QString() : file);
    };
    show(ImFoto, PersonPhotoFile(folder, person));
    show(ImSign, PersonSignatureFile(folder, person));
}

void InfoPanel::showAddress()
{
    const QString person = rowText(QStringLiteral("ID_Person"));
    const QStringList address = person.isEmpty() ? QStringList() : ReadAddress(person).split(u'\t');
    auto* grid = form_->tsAdr->findChild<QWidget*>(QStringLiteral("paAdress"));
    const char* names[] = { "laAdrCo", "laAdrUt", "laAdrPo", "laAdrLa", "laAdrTe", "laAdrFa", "laAdrMo", "laAdrEp" };
    // The list starts with the person id; the eight values follow it.
    for (int i = 0; i < 8; ++i)
        setValue(grid, QString::fromLatin1(names[i]), address.value(i + 1));
}

bool InfoPanel::editNotes(QPlainTextEdit* memo, const QString& caption, const std::function<bool(const QString&)>& store)
{
    // The memo shows the notes; the stored text keeps its CR LF line breaks.
    const QString before = memo->property(kStoredNotes).toString();
    QString after = noteEditor_(before, caption);
    after.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    if (after == before)
        return false;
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
    if (!HasAntIdVisit || idVisit <= 0)
        return false;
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
    QWidget* section;
    QWidget* fields;
    const char* button;
};

} // namespace

void InfoPanel::createSectionButtons()
{
    const SectionParts sections[] = { { form_->paBesokare, visitorFields_, "btBesMainMin" },
        { form_->paMottagare, recipientFields_, "btMotMainMin" },
        { form_->paStatusInfo, statusFields_, "btStaMainMin" }, { form_->paAreaInfo, areaFields_, "btAreaMainMin" } };
    for (const SectionParts& parts : sections) {
        auto* button = new QToolButton(parts.section);
        button->setObjectName(QString::fromLatin1(parts.button));
        button->setArrowType(Qt::UpArrow);
        button->setAutoRaise(true);
        button->setToolTip(QStringLiteral("Minimera"));
        button->setProperty("fields", QVariant::fromValue(static_cast<QObject*>(parts.fields)));
        QWidget* section = parts.section;
        connect(button, &QToolButton::clicked, this, [this, section] { btMotMainMinClick(section); });
        // The area section's caption has no row of controls yet.
        if (auto* row = section->findChild<QLabel*>(section->objectName() + QStringLiteral("Caption"));
            row && qobject_cast<QHBoxLayout*>(row->parentWidget()->layout()))
            static_cast<QHBoxLayout*>(row->parentWidget()->layout())->addWidget(button);
        else
            addToHeader(section, { button });
    }
}

QToolButton* InfoPanel::collapseButton(const QWidget* section) const
{
    for (const char* name : { "btBesMainMin", "btMotMainMin", "btStaMainMin", "btAreaMainMin" }) {
        if (auto* button = section->findChild<QToolButton*>(QString::fromLatin1(name)))
            return button;
    }
    return nullptr;
}

bool InfoPanel::sectionCollapsed(const QWidget* section) const
{
    return section->property("Tag").toInt() > 0;
}

void InfoPanel::btMotMainMinClick(QWidget* section)
{
    QToolButton* button = collapseButton(section);
    if (!button)
        return;
    auto* fields = qobject_cast<QWidget*>(button->property("fields").value<QObject*>());
    // The Tag keeps the height the section had, as long as it is collapsed.
    const bool collapse = !sectionCollapsed(section);
    section->setProperty("Tag", collapse ? section->height() : 0);
    if (fields)
        fields->setVisible(!collapse);
    if (section == form_->paBesokare && lbExBes)
        lbExBes->setVisible(!collapse && list_->importPageShown());
    if (section == form_->paStatusInfo && lbExSta)
        lbExSta->setVisible(!collapse && list_->importPageShown());
    button->setArrowType(collapse ? Qt::DownArrow : Qt::UpArrow);
    button->setToolTip(collapse ? QStringLiteral("Visa") : QStringLiteral("Minimera"));
}

// --- tab icons -----------------------------------------------------------------------------

void InfoPanel::setTabIcon(QWidget* page, int index)
{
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
    const int tab = form_->pcInfo->indexOf(page);
    if (tab < 0)
        return;
    form_->pcInfo->setTabIcon(tab, index >= 0 && index < ILInfo.size() ? ILInfo.at(index) : QIcon());
    form_->pcInfo->tabBar()->setTabData(tab, index);
}

int InfoPanel::tabIconIndex(const QWidget* page) const
{
    const int tab = form_->pcInfo->indexOf(const_cast<QWidget*>(page));
    const QVariant data = tab < 0 ? QVariant() : form_->pcInfo->tabBar()->tabData(tab);
    return data.isValid() ? data.toInt() : -1;
}

void InfoPanel::updateTabIcons()
{
    const bool notes = !meVisitAnt->toPlainText().isEmpty() || !meBesAnt->toPlainText().isEmpty()
        || !meMotAnt->toPlainText().isEmpty();
    setTabIcon(form_->tsNotes, notes ? 0 : 3);
    const QString person = rowText(QStringLiteral("ID_Person"));
    setTabIcon(form_->tsAdr, !person.isEmpty() && !ReadAddress(person).isEmpty() ? 1 : 4);
    if (form_->pcInfo->isTabVisible(form_->pcInfo->indexOf(form_->tsImage))) {
        const bool picture = !ImFoto->property("file").toString().isEmpty() || !ImSign->property("file").toString().isEmpty();
        setTabIcon(form_->tsImage, picture ? 2 : 5);
    }
    attachmentsListed();
}

void InfoPanel::attachmentsListed()
{
    if (attachments_)
        attachments_->attachmentsListed();
    if (!list_->importPageShown())
        setTabIcon(form_->tsAttachments, form_->lvAttachment->topLevelItemCount() > 0 ? 6 : 7);
}

// --- an import file instead of a visit ------------------------------------------------------

void InfoPanel::createImportLists()
{
    const auto list = [this](const char* name, QWidget* section) {
        auto* box = new QListWidget(section);
        box->setObjectName(QString::fromLatin1(name));
        box->hide();
        section->layout()->addWidget(box);
        return box;
    };
    lbExBes = list("lbExBes", form_->paBesokare);
    lbExSta = list("lbExSta", form_->paStatusInfo);
}

void InfoPanel::hideImportInfo()
{
    lbExBes->hide();
    lbExSta->hide();
    visitorFields_->setVisible(!sectionCollapsed(form_->paBesokare));
    statusFields_->setVisible(!sectionCollapsed(form_->paStatusInfo));
}

void InfoPanel::ShowImportFileInfo()
{
    const QTreeWidget* files = list_->importList();
    const QTreeWidgetItem* item = files ? files->currentItem() : nullptr;
    const QString line = item && item->isSelected() ? item->text(item->columnCount() - 1) : QString();
    const LayoutLine entries = LayoutLine::parse(line);
    const auto field = [&entries](int number) { return entries.valueNoCase(QString::number(number) + u':'); };

    // The file's visitor and status fields in the lists over their sections.
    lbExBes->clear();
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
    lbExBes->setVisible(!sectionCollapsed(form_->paBesokare));
    lbExSta->setVisible(!sectionCollapsed(form_->paStatusInfo));

    // The recipient: a known one by its id (field 42), else the file's names.
    const QString recipientId = field(42);
    QString notes;
    if (!recipientId.isEmpty()) {
        recipient_ = ReadRecipientRecord(recipientId);
        notes = ReadRecipientNotes(recipientId);
    } else {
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
    form_->pcInfo->setTabIcon(form_->pcInfo->indexOf(form_->tsInfo), QIcon());

    // Notes: only the recipient's; the file has no visit or person notes.
    for (QPlainTextEdit* memo : { meVisitAnt, meBesAnt, meMotAnt }) {
        const QString text = memo == meMotAnt ? notes : QString();
        memo->setPlainText(text);
        memo->setProperty(kStoredNotes, text);
    }
    btEditVisitAntI->setEnabled(false);
    btEditBesAntI->setEnabled(false);
    btEditMotAntI->setEnabled(!notes.isEmpty());

    auto* address = form_->tsAdr->findChild<QWidget*>(QStringLiteral("paAdress"));
    const char* names[] = { "laAdrCo", "laAdrUt", "laAdrPo", "laAdrLa", "laAdrTe", "laAdrFa", "laAdrMo", "laAdrEp" };
    for (int i = 0; i < 8; ++i)
        setValue(address, QString::fromLatin1(names[i]), field(51 + i));

    ImFoto->setPixmap(QPixmap());
    ImFoto->setProperty("file", QString());
    ImSign->setPixmap(QPixmap());
    ImSign->setProperty("file", QString());
}

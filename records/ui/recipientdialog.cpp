#include "recipientdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/controlhelpers.h"
#include "foundation/ui/translateform.h"
#include "imaging/ui/adjustdialog.h"
#include "imaging/ui/capturedialog.h"
#include "records/ui/fieldproperties.h"

bool RecipientIdEditable = true;
std::function<void()> RecipientMailSettings;
std::function<bool()> RecipientMailSettingsAllowed;
std::function<bool(QImage& picture)> RecipientPhotoCapture = [](QImage& picture) {
    return CaptureWithSettings(QApplication::activeModalWidget(), CaptureSettingsNow(), ImageKind::Photo, 0,
        QStringLiteral("Importera Foto"), &picture);
};

namespace {

QLineEdit* edit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QLabel* label(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// The photo captured for a recipient not yet saved goes to a file of this
// dialog's own in the photo folder; the caller moves it once the row exists.
QString saveNewPhoto(const QImage& picture)
{
    QDir().mkpath(ResolvePath(RecipientPhotoFolder()));
    QTemporaryFile file(ResolvePath(RecipientPhotoFolder()) + QStringLiteral("ny_mottagbild_XXXXXX.jpg"));
    file.setAutoRemove(false);
    if (!file.open() || !picture.save(&file, "JPG", 70)) {
        file.remove();
        return QString();
    }
    return file.fileName();
}

// A sheet of paper, written on or blank, and a small framed landscape.
QIcon drawPageIcon(RecipientPageIcon which)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (which == RecipientPageIcon::PhotoPresent) {
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
        p.setBrush(QColor(0xB8, 0xD8, 0xF0));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF0, 0xC0, 0x20));
        p.drawEllipse(QPointF(11, 6), 1.6, 1.6);
        QPainterPath hill;
        hill.moveTo(2, 13);
        hill.lineTo(6, 7);
        hill.lineTo(9, 11);
        hill.lineTo(11, 9);
        hill.lineTo(14, 13);
        hill.closeSubpath();
        p.setBrush(QColor(0x40, 0x90, 0x40));
        p.drawPath(hill);
    } else {
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        if (which == RecipientPageIcon::NotePresent) {
            p.setPen(QPen(QColor(0x20, 0x40, 0xC0), 1));
            for (int y = 4; y <= 12; y += 2)
                p.drawLine(QPointF(5, y + 0.5), QPointF(y == 12 ? 8 : 11, y + 0.5));
        }
    }
    p.end();
    return QIcon(pixmap);
}

} // namespace

QIcon RecipientPageIconOf(RecipientPageIcon which)
{
    static const QIcon icons[] = { drawPageIcon(RecipientPageIcon::EmptyNote),
        drawPageIcon(RecipientPageIcon::NotePresent), drawPageIcon(RecipientPageIcon::PhotoPresent) };
    return icons[int(which)];
}

TdlgEditMottagare::TdlgEditMottagare(QWidget* parent)
    : CentredDialog(parent)
{
    setObjectName(QStringLiteral("dlgEditMottagare"));
    auto* heading = label("Label8", QStringLiteral("Mottagaruppgifter"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    Label1 = label("Label1", QStringLiteral("Efternamn"), this);
    Label2 = label("Label2", QStringLiteral("Förnamn"), this);
    Label3 = label("Label3", QStringLiteral("Företag/Avdelning"), this);
    Label4 = label("Label4", QStringLiteral("Telefonnr"), this);
    Label5 = label("Label5", QStringLiteral("Extra"), this);
    Label6 = label("Label6", QStringLiteral("Extra2"), this);
    edEnamn = edit("edEnamn", this);
    edFnamn = edit("edFnamn", this);
    cbForetag = new QComboBox(this);
    cbForetag->setObjectName(QStringLiteral("cbForetag"));
    cbForetag->setEditable(true);
    cbForetag->setInsertPolicy(QComboBox::NoInsert);
    cbForetag->addItems(CompanyList());
    cbForetag->setEditText(QString());
    edTele = edit("edTele", this);
    edExtra = edit("edExtra", this);
    edExtra2 = edit("edExtra2", this);
    edMottagarID = edit("edMottagarID", this);
    btMottagarID = new QPushButton(QStringLiteral("Ändra"), this);
    btMottagarID->setObjectName(QStringLiteral("btMottagarID"));
    edMotPassVer = edit("edMotPassVer", this);
    SpeedButton1 = new QPushButton(QStringLiteral("Skapa nytt tillfälligt lösenord"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    edMotEmail = edit("edMotEmail", this);
    btEditEmail = new QPushButton(QStringLiteral("Epostinställningar"), this);
    btEditEmail->setObjectName(QStringLiteral("btEditEmail"));
    btEditEmail->setEnabled(!RecipientMailSettingsAllowed || RecipientMailSettingsAllowed());
    ckWantsEmail = new QCheckBox(QStringLiteral("Skicka epost när besökare checkas in"), this);
    ckWantsEmail->setObjectName(QStringLiteral("ckWantsEmail"));

    auto* fields = new QGridLayout;
    int row = 0;
    for (auto [l, w] : { std::pair<QLabel*, QWidget*> { Label1, edEnamn }, { Label2, edFnamn }, { Label3, cbForetag },
             { Label4, edTele }, { Label5, edExtra }, { Label6, edExtra2 } }) {
        fields->addWidget(l, row, 0);
        fields->addWidget(w, row++, 1, 1, 2);
    }
    fields->addWidget(label("Label11", QStringLiteral("Mottagar-ID"), this), row, 0);
    fields->addWidget(edMottagarID, row, 1);
    fields->addWidget(btMottagarID, row++, 2);
    fields->addWidget(label("Label9", QStringLiteral("Lösenord för webbokning"), this), row, 0);
    fields->addWidget(edMotPassVer, row, 1);
    fields->addWidget(SpeedButton1, row++, 2);
    fields->addWidget(label("Label10", QStringLiteral("Epost"), this), row, 0);
    fields->addWidget(edMotEmail, row, 1);
    fields->addWidget(btEditEmail, row++, 2);
    fields->addWidget(ckWantsEmail, row++, 1, 1, 2);
    fields->setColumnStretch(1, 1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* notesPage = new QWidget;
    notesPage->setObjectName(QStringLiteral("tsAnt"));
    Memo1 = new QPlainTextEdit(notesPage);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    auto* notesLayout = new QVBoxLayout(notesPage);
    notesLayout->addWidget(label("Label7", QStringLiteral("Anteckning"), notesPage));
    notesLayout->addWidget(Memo1);
    PageControl1->addTab(notesPage, QStringLiteral("Ant."));
    auto* photoPage = new QWidget;
    photoPage->setObjectName(QStringLiteral("tsPhoto"));
    ImFoto = label("ImFoto", QString(), photoPage);
    ImFoto->setMinimumSize(120, 120);
    ImFoto->setAlignment(Qt::AlignCenter);
    btImport = new QPushButton(QStringLiteral("Importera"), photoPage);
    btImport->setObjectName(QStringLiteral("btImport"));
    btImport->setToolTip(QStringLiteral("Importera bild"));
    pmImage = new QMenu(ImFoto);
    pmImage->setObjectName(QStringLiteral("pmImage"));
    Justerabild1 = pmImage->addAction(QStringLiteral("Justera bild..."));
    Justerabild1->setObjectName(QStringLiteral("Justerabild1"));
    ImFoto->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ImFoto, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { pmImage->exec(ImFoto->mapToGlobal(at)); });
    connect(Justerabild1, &QAction::triggered, this, &TdlgEditMottagare::Justerabild1Click);
    ImFoto->installEventFilter(this);
    auto* photoLayout = new QHBoxLayout(photoPage);
    photoLayout->addWidget(ImFoto, 1);
    photoLayout->addWidget(btImport, 0, Qt::AlignTop);
    PageControl1->addTab(photoPage, QStringLiteral("Foto"));
    auto* areaPage = new QWidget;
    areaPage->setObjectName(QStringLiteral("tsArea"));
    clbArea = new QListWidget(areaPage);
    clbArea->setObjectName(QStringLiteral("clbArea"));
    auto* areaLayout = new QVBoxLayout(areaPage);
    areaLayout->addWidget(label("Label12", QStringLiteral("Ansvarsområden"), areaPage));
    areaLayout->addWidget(clbArea);
    PageControl1->addTab(areaPage, QStringLiteral("Områden"));

    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    fields->setContentsMargins(0, 0, 0, 0);
    Panel2->setLayout(fields);
    layout->addWidget(Panel2);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    resize(470, 560);

    // The legacy field numbers key the fields of "Mottagare properties.cfg".
    const std::pair<QObject*, int> tags[] = { { edEnamn, 1 }, { edFnamn, 2 }, { cbForetag, 3 }, { edTele, 4 },
        { edExtra, 5 }, { edExtra2, 6 }, { edMottagarID, 1 } };
    for (const auto& [control, tag] : tags)
        SetControlTag(control, tag);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TdlgEditMottagare::updateNotesIcon);
    updateNotesIcon();
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btMottagarID, &QPushButton::clicked, this, [this] {
        edMottagarID->setEnabled(true);
        UpdateEnabledColor(edMottagarID);
        btMottagarID->setEnabled(false);
        edMottagarID->setFocus();
    });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { edMotPassVer->setText(RandomTempPassword()); });
    connect(btImport, &QPushButton::clicked, this, &TdlgEditMottagare::btImportClick);
    connect(btEditEmail, &QPushButton::clicked, this, [] {
        if (RecipientMailSettings)
            RecipientMailSettings();
        else
            InfoBox(QStringLiteral("Epostinställningar finns inte i denna version"));
    });
    pmEdits = new QMenu(this);
    pmEdits->setObjectName(QStringLiteral("pmEdits"));
    for (QWidget* control : std::initializer_list<QWidget*> { edEnamn, edFnamn, cbForetag, edTele, edExtra, edExtra2, edMottagarID }) {
        QWidget* target = control == cbForetag ? static_cast<QWidget*>(cbForetag->lineEdit()) : control;
        target->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(target, &QWidget::customContextMenuRequested, this,
            [this, control](const QPoint& at) { showEditMenu(control, at); });
    }
    TranslateForm(this);
}

TdlgEditMottagare::~TdlgEditMottagare()
{
    closeProperties();
}

void TdlgEditMottagare::openProperties(bool newRecord)
{
    properties_ = std::make_unique<FieldPropertyContext>(this);
    properties_->open(AppFolder() + QStringLiteral("Mottagare properties.cfg"), { Panel2 });
    properties_->applyAll();
    if (newRecord)
        properties_->applyNewRecordDefaults();
    else
        properties_->syncCompanions();
}

void TdlgEditMottagare::closeProperties()
{
    if (properties_ && properties_->isOpen())
        properties_->close();
}

void TdlgEditMottagare::showEditMenu(QWidget* control, const QPoint& at)
{
    QLineEdit* line = control == cbForetag ? cbForetag->lineEdit() : qobject_cast<QLineEdit*>(control);
    if (!line)
        return;
    pmEdits->clear();
    pmEdits->addAction(QStringLiteral("&Ångra"), line, &QLineEdit::undo);
    pmEdits->addAction(QStringLiteral("&Klipp ut"), line, &QLineEdit::cut);
    pmEdits->addAction(QStringLiteral("K&opiera"), line, &QLineEdit::copy);
    pmEdits->addAction(QStringLiteral("K&listra in"), line, &QLineEdit::paste);
    pmEdits->addAction(QStringLiteral("&Ta bort"), line, &QLineEdit::clear);
    pmEdits->addAction(QStringLiteral("&Markera alla"), line, &QLineEdit::selectAll);
    pmEdits->addSeparator();
    pmEdits->addAction(QStringLiteral("Egenskaper"), this, [this, control] {
        if (properties_)
            properties_->editFieldProperty(control);
    });
    pmEdits->exec(line->mapToGlobal(at));
}

bool TdlgEditMottagare::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ImFoto && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Justerabild1Click();
        return true;
    }
    return CentredDialog::eventFilter(watched, event);
}

void TdlgEditMottagare::updateNotesIcon()
{
    PageControl1->setTabIcon(PageControl1->indexOf(Memo1->parentWidget()),
        RecipientPageIconOf(
            Memo1->toPlainText().isEmpty() ? RecipientPageIcon::EmptyNote : RecipientPageIcon::NotePresent));
}

void TdlgEditMottagare::setCaptions(const QString& captions)
{
    QLabel* labels[] = { Label1, Label2, Label3, Label4, Label5, Label6 };
    for (int i = 0; i < 6; ++i) {
        const QString caption = TabField(i, captions);
        if (!caption.isEmpty())
            labels[i]->setText(caption);
    }
}

void TdlgEditMottagare::setIdEditable(bool editable)
{
    edMottagarID->setEnabled(editable);
    UpdateEnabledColor(edMottagarID);
    btMottagarID->setEnabled(!editable && RecipientIdEditable);
}

void TdlgEditMottagare::fillAreas(const QString& areaList, const QString& tickedIds)
{
    clbArea->clear();
    const QStringList ticked = tickedIds.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    for (const bool first : { true, false }) {
        for (int i = 0; i < TabFieldCount(areaList); ++i) {
            const QString id = RecordValueAt(i, areaList);
            if (ticked.contains(id) != first)
                continue;
            auto* item = new QListWidgetItem(RecordKeyAt(i, areaList), clbArea);
            item->setData(Qt::UserRole, id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(first ? Qt::Checked : Qt::Unchecked);
        }
    }
}

QString TdlgEditMottagare::tickedAreas() const
{
    QStringList ids;
    for (int i = 0; i < clbArea->count(); ++i) {
        if (clbArea->item(i)->checkState() == Qt::Checked)
            ids.append(clbArea->item(i)->data(Qt::UserRole).toString());
    }
    return ids.isEmpty() ? QString() : ids.join(QLatin1Char('\t')) + QLatin1Char('\t');
}

void TdlgEditMottagare::setPhoto(const QImage& picture)
{
    photo_ = picture;
    PageControl1->setTabIcon(PageControl1->indexOf(ImFoto->parentWidget()),
        picture.isNull() ? QIcon() : RecipientPageIconOf(RecipientPageIcon::PhotoPresent));
    ImFoto->setPixmap(QPixmap::fromImage(picture.scaled(ImFoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TdlgEditMottagare::btImportClick()
{
    if (!RecipientPhotoCapture) {
        InfoBox(QStringLiteral("Importera Foto finns inte i denna version"));
        return;
    }
    QImage picture;
    if (RecipientPhotoCapture(picture)) {
        setPhoto(picture);
        photoChanged_ = true;
    }
}

void TdlgEditMottagare::Justerabild1Click()
{
    if (photo_.isNull())
        return; // nothing to adjust
    const std::optional<AdjustResult> adjusted
        = RunAdjustDialog(this, AdjustDialog::Kind::Full, photo_, photo_.rect());
    if (adjusted)
        setPhoto(ApplyAdjustResult(*adjusted, photo_));
    photoChanged_ = true;
}

namespace {

void showAreas(TdlgEditMottagare& dialog, const QString& recipientId)
{
    RecipientAreaHooks& areas = RecipientAreas::hooks();
    const bool inUse = areas.areasInUse();
    dialog.PageControl1->setTabVisible(2, inUse);
    if (inUse)
        dialog.fillAreas(areas.areaList(), recipientId.isEmpty() ? QString() : areas.recipientAreas(recipientId));
}

RecipientFields fieldsOf(const TdlgEditMottagare& d, const QString& passVer)
{
    RecipientFields f;
    f.id = d.edMottagarID->text();
    f.enamn = d.edEnamn->text();
    f.fnamn = d.edFnamn->text();
    f.comdep = d.cbForetag->currentText();
    f.telefon = d.edTele->text();
    f.extra = d.edExtra->text();
    f.extra2 = d.edExtra2->text();
    f.passVer = passVer;
    f.email = d.edMotEmail->text();
    f.wantsEmail = d.ckWantsEmail->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    f.note = d.Memo1->toPlainText();
    return f;
}

} // namespace

QString NewRecipient(const QString& id, const QString& captions, bool stayOnTop, QString* newPhotoFile,
    QString* areaIds, bool* areasChosen)
{
    if (newPhotoFile)
        newPhotoFile->clear();
    if (areasChosen)
        *areasChosen = false;
    TdlgEditMottagare dialog;
    if (stayOnTop)
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog.setCaptions(captions);
    dialog.setWindowTitle(QStringLiteral("Ny Mottagare"));
    dialog.edMottagarID->setText(id);
    dialog.setIdEditable(id.isEmpty());
    dialog.openProperties(true);
    showAreas(dialog, QString());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    dialog.closeProperties();
    if (!accepted)
        return QString();
    const RecipientFields fields = fieldsOf(dialog, dialog.edMotPassVer->text());
    if (dialog.photoChanged() && newPhotoFile)
        *newPhotoFile = saveNewPhoto(dialog.photo());
    const QString ticked = dialog.tickedAreas();
    if (RecipientAreas::hooks().areasInUse() && !ticked.isEmpty() && areaIds) {
        *areaIds = ticked;
        if (areasChosen)
            *areasChosen = true;
    }
    return RecipientDialogResultText(fields);
}

QString EditRecipient(const RecipientFields& fields, const QString& note, const QString& captions, QString* areaIds,
    bool* areasChosen)
{
    if (areasChosen)
        *areasChosen = false;
    TdlgEditMottagare dialog;
    const QString photoFile = RecipientPhotoFile(fields.id);
    if (!photoFile.isEmpty() && QFileInfo::exists(ResolvePath(photoFile))) {
        const QImage picture(ResolvePath(photoFile));
        if (!picture.isNull())
            dialog.setPhoto(picture);
    }
    dialog.setCaptions(captions);
    dialog.setWindowTitle(QStringLiteral("Ändra Mottagare"));
    dialog.edMottagarID->setText(fields.id);
    dialog.setIdEditable(false);
    dialog.edEnamn->setText(fields.enamn);
    dialog.edFnamn->setText(fields.fnamn);
    dialog.edTele->setText(fields.telefon);
    dialog.cbForetag->setEditText(fields.comdep);
    dialog.edExtra->setText(fields.extra);
    dialog.edExtra2->setText(fields.extra2);
    dialog.Memo1->setPlainText(note);
    dialog.edMotPassVer->setText(ShownWebPassword(fields.passVer));
    dialog.edMotEmail->setText(fields.email);
    dialog.ckWantsEmail->setChecked(fields.wantsEmail == QLatin1String("1"));
    dialog.openProperties(false);
    showAreas(dialog, fields.id);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    dialog.closeProperties();
    if (!accepted)
        return QString();
    const RecipientFields edited = fieldsOf(dialog, WebPasswordOnOk(fields.passVer, dialog.edMotPassVer->text()));
    if (dialog.photoChanged() && !photoFile.isEmpty()) {
        QDir().mkpath(ResolvePath(RecipientPhotoFolder()));
        dialog.photo().save(ResolvePath(photoFile), "JPG", 70);
    }
    if (RecipientAreas::hooks().areasInUse() && areaIds) {
        *areaIds = dialog.tickedAreas();
        if (areasChosen)
            *areasChosen = true;
    }
    return RecipientDialogResultText(edited);
}

/*
 * Fills a mail form from a MailFields record, lets the user edit or read it, and writes the result
 * back into that same record. The dialog holds the record by reference, so it must outlive the
 * dialog, and only confirm() changes it. An HTML page is taken apart into font, size and plain
 * text on the way in, and BuildHtmlMailBody puts it together again for the preview and on OK.
 * ShowSendMail decides from the mode whether the dialog runs first and whether anything is sent
 * after it.
 */
#include "notify/ui/sendmaildialog.h"
#include "notify/ui/dialogparts.h"

#include "foundation/prompt.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

using DialogParts::named;
using DialogParts::okCancel;

namespace {

// Sets found to false and returns an empty string when either marker is missing, so an empty text
// between two present markers can still be told apart from no match.
QString between(const QString& text, const QString& from, const QString& to, bool* found)
{
    const qsizetype a = text.indexOf(from, 0, Qt::CaseInsensitive);
    const qsizetype b = a < 0 ? -1 : text.indexOf(to, a + from.size(), Qt::CaseInsensitive);
    *found = a >= 0 && b >= 0;
    return *found ? text.mid(a + from.size(), b - a - from.size()) : QString();
}

// Takes what follows the key up to the next semicolon: "font-size:12pt;" with the key "font-size:"
// gives "12pt".
QString styleValue(const QString& style, const QString& key, const QString& fallback)
{
    const qsizetype at = style.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return fallback;
    const qsizetype end = style.indexOf(QLatin1Char(';'), at);
    // A length of -1 makes mid() take the rest of the string, for a last value without a
    // semicolon.
    QString v = style.mid(at + key.size(), end < 0 ? -1 : end - at - key.size());
    return v.trimmed();
}

} // namespace

TdlgSendMail::TdlgSendMail(MailFields& fields, int mode, QWidget* parent) : QDialog(parent), fields_(fields), mode_(mode)
{
    setObjectName(QStringLiteral("dlgSendMail"));
    setWindowTitle(mode == -1 ? QStringLiteral("Visa e-postmeddelande")
                              : (fields.caption.isEmpty() ? QStringLiteral("Skicka e-post") : fields.caption));
    auto* form = new QFormLayout;
    // The value "-1" means that the field is not offered. Its edit is still created, so the
    // pointers in ui_ stay valid, but it is hidden and owned by the dialog because no layout takes
    // it.
    auto row = [&](QLineEdit*& edit, const char* name, const QString& label, const QString& value) {
        edit = named(new QLineEdit(value == QLatin1String("-1") ? QString() : value), name);
        edit->setReadOnly(mode == -1);
        if (value != QLatin1String("-1"))
            form->addRow(label, edit);
        else
            edit->setParent(this), edit->hide();
    };
    row(ui_.edFrom, "edFrom", QStringLiteral("Från"), fields.from);
    // The record separates addresses with tabs, the edit with semicolons; confirm() turns them
    // back.
    row(ui_.edTo, "edTo", QStringLiteral("Till"), QString(fields.to).replace(QLatin1Char('\t'), QLatin1Char(';')));
    row(ui_.edCC, "edCC", QStringLiteral("Kopia"), fields.cc);
    row(ui_.edBCC, "edBCC", QStringLiteral("Hemlig kopia"), fields.bcc);
    row(ui_.edName, "edName", QStringLiteral("Namn"), fields.name);
    ui_.edSubject = named(new QLineEdit(fields.subject), "edSubject");
    ui_.edSubject->setReadOnly(mode == -1);
    form->addRow(QStringLiteral("Ämne"), ui_.edSubject);

    ui_.cbFontName = named(new QComboBox, "cbFontName");
    ui_.cbFontName->addItems(QFontDatabase::families());
    ui_.cbFontSize = named(new QComboBox, "cbFontSize");
    for (int s : { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 })
        ui_.cbFontSize->addItem(QString::number(s));
    ui_.meBody = named(new QPlainTextEdit, "meBody");
    ui_.meBody->setReadOnly(mode == -1);
    ui_.preview = named(new QTextBrowser, "wbPreview");
    ui_.pages = named(new QTabWidget, "pcMail");
    auto* textPage = new QWidget;
    auto* textLayout = new QVBoxLayout(textPage);
    auto* fonts = new QHBoxLayout;
    fonts->addWidget(ui_.cbFontName, 1);
    fonts->addWidget(ui_.cbFontSize);
    textLayout->addLayout(fonts);
    textLayout->addWidget(ui_.meBody);
    ui_.pages->addTab(textPage, QStringLiteral("Text"));

    QString body = fields.body;
    if (body.contains(QLatin1String("<body>"), Qt::CaseInsensitive)) {
        const QString style = body.left(body.indexOf(QLatin1String("<body>\r\n"), 0, Qt::CaseInsensitive));
        // Remembered for confirm(), which builds an HTML page again only when this is set.
        htmlStyled_ = style.contains(QLatin1String("<style"), Qt::CaseInsensitive);
        const QString font = styleValue(style, QStringLiteral("font-family:"), QStringLiteral("Arial"));
        const QString size = styleValue(style, QStringLiteral("font-size:"), QStringLiteral("11")).replace(QLatin1String("pt"), QString()).trimmed();
        ui_.cbFontName->setCurrentText(font);
        ui_.cbFontSize->setCurrentText(size);
        bool found = false;
        // The tightest markers are tried first, so that line breaks belonging to the page do not
        // turn up as empty lines in the text.
        QString inner = between(body, QStringLiteral("<body>\r\n"), QStringLiteral("\r\n</body>"), &found);
        if (!found)
            inner = between(body, QStringLiteral("<body>\r\n"), QStringLiteral("</body>"), &found);
        if (!found)
            inner = between(body, QStringLiteral("<body>"), QStringLiteral("</body>"), &found);
        // The longer pattern has to go first: replacing a bare <br> first would leave its \r\n
        // behind and double each line break.
        body = inner.replace(QLatin1String("<br>\r\n"), QLatin1String("\n")).replace(QLatin1String("<br>"), QLatin1String("\n"));
        ui_.pages->addTab(ui_.preview, QStringLiteral("Granska"));
        QFont f(font);
        // Text that is no positive number, such as "large", converts to 0 and falls back to 11
        // points.
        f.setPointSize(size.toInt() > 0 ? size.toInt() : 11);
        ui_.meBody->setFont(f);
    }
    ui_.meBody->setPlainText(QString(body).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // Only an HTML body has a second page. The page signal is not connected yet, so the preview is
    // rendered by hand here.
    if ((mode == 1 || mode == -1) && ui_.pages->count() > 1 && !body.trimmed().isEmpty()) {
        renderPreview();
        ui_.pages->setCurrentIndex(1);
    }
    connect(ui_.pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            renderPreview();
    });
    // The font is set on the whole editor. It reaches the message only through BuildHtmlMailBody.
    auto applyFont = [this] {
        QFont f(ui_.cbFontName->currentText());
        f.setPointSize(ui_.cbFontSize->currentText().toInt());
        ui_.meBody->setFont(f);
        if (ui_.pages->currentIndex() == 1)
            renderPreview();
    };
    connect(ui_.cbFontName, &QComboBox::currentTextChanged, this, applyFont);
    connect(ui_.cbFontSize, &QComboBox::currentTextChanged, this, applyFont);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(mode == -1 ? QStringLiteral("Stäng") : QStringLiteral("Avbryt"));
    buttons->button(QDialogButtonBox::Ok)->setVisible(mode != -1);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (confirm())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ui_.pages, 1);
    layout->addWidget(buttons);
    resize(600, 480);
}

void TdlgSendMail::renderPreview()
{
    ui_.preview->setHtml(BuildHtmlMailBody(ui_.meBody->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")),
                                       ui_.cbFontName->currentText(), ui_.cbFontSize->currentText()));
}

bool TdlgSendMail::confirm()
{
    // isHidden() reports the hiding done in the constructor; isVisible() would be false for every
    // edit until the dialog itself is shown.
    auto shown = [](const QLineEdit* e) { return !e->isHidden(); };
    // One filled address row of the three is enough, and a hidden row counts as empty. The check
    // comes before the first assignment, so a refusal leaves the record untouched.
    if (mode_ == 1 && (!shown(ui_.edTo) || ui_.edTo->text().trimmed().isEmpty()) && (!shown(ui_.edCC) || ui_.edCC->text().trimmed().isEmpty())
        && (!shown(ui_.edBCC) || ui_.edBCC->text().trimmed().isEmpty())) {
        InfoBox(QStringLiteral("E-postmottagare saknas"));
        return false;
    }
    // A hidden edit is empty, so storing it would replace the "-1" in the record.
    if (shown(ui_.edFrom))
        fields_.from = ui_.edFrom->text();
    if (shown(ui_.edTo))
        fields_.to = ui_.edTo->text().replace(QLatin1Char(';'), QLatin1Char('\t'));
    if (shown(ui_.edCC))
        fields_.cc = ui_.edCC->text();
    if (shown(ui_.edBCC))
        fields_.bcc = ui_.edBCC->text();
    if (shown(ui_.edName))
        fields_.name = ui_.edName->text();
    fields_.subject = ui_.edSubject->text();
    // The editor separates lines with \n, the record with \r\n.
    const QString text = ui_.meBody->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    fields_.body = htmlStyled_ ? BuildHtmlMailBody(text, ui_.cbFontName->currentText(), ui_.cbFontSize->currentText()) : text;
    return true;
}

bool ShowSendMail(MailFields& fields, int mode)
{
    if (mode == 1 || mode == 2 || mode == -1) {
        // Waits until an earlier send is done, handling events in turns of at most 50 ms so that
        // the windows keep responding.
        while (SendMailBusy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        TdlgSendMail dialog(fields, mode);
        const bool confirmed = dialog.exec() == QDialog::Accepted;
        // Mode 2 only reports whether OK stored the values, and mode -1 returns false; neither
        // reaches the send below.
        if (mode != 1)
            return mode == 2 && confirmed;
        if (!confirmed)
            return false;
        // The dialog is done, so the confirmed message goes on as mode 0, which sends without
        // showing it again.
        mode = 0;
    }
    return SendMailFields(fields, mode);
}

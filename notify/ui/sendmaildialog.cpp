#include "notify/ui/sendmaildialog.h"
#include "notify/ui/dialogparts.h"

#include "foundation/prompt.h"

#include <QComboBox>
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

QString between(const QString& text, const QString& from, const QString& to, bool* found)
{
    const qsizetype a = text.indexOf(from, 0, Qt::CaseInsensitive);
    const qsizetype b = a < 0 ? -1 : text.indexOf(to, a + from.size(), Qt::CaseInsensitive);
    *found = a >= 0 && b >= 0;
    return *found ? text.mid(a + from.size(), b - a - from.size()) : QString();
}

QString styleValue(const QString& style, const QString& key, const QString& fallback)
{
    const qsizetype at = style.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return fallback;
    const qsizetype end = style.indexOf(QLatin1Char(';'), at);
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
    auto row = [&](QLineEdit*& edit, const char* name, const QString& label, const QString& value) {
        edit = named(new QLineEdit(value == QLatin1String("-1") ? QString() : value), name);
        edit->setReadOnly(mode == -1);
        if (value != QLatin1String("-1"))
            form->addRow(label, edit);
        else
            edit->setParent(this), edit->hide();
    };
    row(edFrom, "edFrom", QStringLiteral("Från"), fields.from);
    row(edTo, "edTo", QStringLiteral("Till"), QString(fields.to).replace(QLatin1Char('\t'), QLatin1Char(';')));
    row(edCC, "edCC", QStringLiteral("Kopia"), fields.cc);
    row(edBCC, "edBCC", QStringLiteral("Hemlig kopia"), fields.bcc);
    row(edName, "edName", QStringLiteral("Namn"), fields.name);
    edSubject = named(new QLineEdit(fields.subject), "edSubject");
    edSubject->setReadOnly(mode == -1);
    form->addRow(QStringLiteral("Ämne"), edSubject);

    cbFontName = named(new QComboBox, "cbFontName");
    cbFontName->addItems(QFontDatabase::families());
    cbFontSize = named(new QComboBox, "cbFontSize");
    for (int s : { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 })
        cbFontSize->addItem(QString::number(s));
    meBody = named(new QPlainTextEdit, "meBody");
    meBody->setReadOnly(mode == -1);
    preview = named(new QTextBrowser, "wbPreview");
    pages = named(new QTabWidget, "pcMail");
    auto* textPage = new QWidget;
    auto* textLayout = new QVBoxLayout(textPage);
    auto* fonts = new QHBoxLayout;
    fonts->addWidget(cbFontName, 1);
    fonts->addWidget(cbFontSize);
    textLayout->addLayout(fonts);
    textLayout->addWidget(meBody);
    pages->addTab(textPage, QStringLiteral("Text"));

    QString body = fields.body;
    if (body.contains(QLatin1String("<body>"), Qt::CaseInsensitive)) {
        const QString style = body.left(body.indexOf(QLatin1String("<body>\r\n"), 0, Qt::CaseInsensitive));
        htmlStyled_ = style.contains(QLatin1String("<style"), Qt::CaseInsensitive);
        const QString font = styleValue(style, QStringLiteral("font-family:"), QStringLiteral("Arial"));
        const QString size = styleValue(style, QStringLiteral("font-size:"), QStringLiteral("11")).replace(QLatin1String("pt"), QString()).trimmed();
        cbFontName->setCurrentText(font);
        cbFontSize->setCurrentText(size);
        bool found = false;
        QString inner = between(body, QStringLiteral("<body>\r\n"), QStringLiteral("\r\n</body>"), &found);
        if (!found)
            inner = between(body, QStringLiteral("<body>\r\n"), QStringLiteral("</body>"), &found);
        if (!found)
            inner = between(body, QStringLiteral("<body>"), QStringLiteral("</body>"), &found);
        body = inner.replace(QLatin1String("<br>\r\n"), QLatin1String("\n")).replace(QLatin1String("<br>"), QLatin1String("\n"));
        pages->addTab(preview, QStringLiteral("Granska"));
        QFont f(font);
        f.setPointSize(size.toInt() > 0 ? size.toInt() : 11);
        meBody->setFont(f);
    }
    meBody->setPlainText(QString(body).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    if ((mode == 1 || mode == -1) && pages->count() > 1 && !body.trimmed().isEmpty()) {
        renderPreview();
        pages->setCurrentIndex(1);
    }
    connect(pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            renderPreview();
    });
    auto applyFont = [this] {
        QFont f(cbFontName->currentText());
        f.setPointSize(cbFontSize->currentText().toInt());
        meBody->setFont(f);
        if (pages->currentIndex() == 1)
            renderPreview();
    };
    connect(cbFontName, &QComboBox::currentTextChanged, this, applyFont);
    connect(cbFontSize, &QComboBox::currentTextChanged, this, applyFont);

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
    layout->addWidget(pages, 1);
    layout->addWidget(buttons);
    resize(600, 480);
}

void TdlgSendMail::renderPreview()
{
    preview->setHtml(BuildHtmlMailBody(meBody->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")),
                                       cbFontName->currentText(), cbFontSize->currentText()));
}

bool TdlgSendMail::confirm()
{
    auto shown = [](const QLineEdit* e) { return !e->isHidden(); };
    if (mode_ == 1 && (!shown(edTo) || edTo->text().trimmed().isEmpty()) && (!shown(edCC) || edCC->text().trimmed().isEmpty())
        && (!shown(edBCC) || edBCC->text().trimmed().isEmpty())) {
        InfoBox(QStringLiteral("E-postmottagare saknas"));
        return false;
    }
    if (shown(edFrom))
        fields_.from = edFrom->text();
    if (shown(edTo))
        fields_.to = edTo->text().replace(QLatin1Char(';'), QLatin1Char('\t'));
    if (shown(edCC))
        fields_.cc = edCC->text();
    if (shown(edBCC))
        fields_.bcc = edBCC->text();
    if (shown(edName))
        fields_.name = edName->text();
    fields_.subject = edSubject->text();
    const QString text = meBody->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    fields_.body = htmlStyled_ ? BuildHtmlMailBody(text, cbFontName->currentText(), cbFontSize->currentText()) : text;
    return true;
}

void InstallSendMailDialogUi()
{
    InstallSendMailDialog([](MailFields& fields, int mode) {
        TdlgSendMail dialog(fields, mode);
        return dialog.exec() == QDialog::Accepted;
    });
}

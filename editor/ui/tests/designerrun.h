#pragma once
// The designer's entry run from a test: act works on the shown, active
// window (the keys reach it then) and closes it; a check that fails inside
// act leaves the window open, so it is closed after act in any case.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include "editor/ui/designerwindow.h"
#include "editor/ui/editordialogs.h"
#include "editor/ui/layoutpropertydialogs.h"
#include "foundation/inifile.h"
#include "foundation/localesettings.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/ui/tests/dialogtesting.h"
#include "layout/layoutfile.h"

ZZ_DIALOG_TESTING(TdlgEtikProp)

struct Run {
    bool shown = false;
    bool result = false;
};

inline Run runDesigner(const std::function<bool()>& entry, const std::function<void(DesignerWindow*)>& act)
{
    Run run;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        DesignerWindow* w = DesignerWindow::current();
        if (!w || !w->isVisible() || QApplication::activeModalWidget() != w || !w->isActiveWindow())
            return;
        poll.stop();
        run.shown = true;
        act(w);
        if (w->isVisible())
            w->reject();
    });
    poll.start();
    run.result = entry();
    poll.stop();
    return run;
}

// What the designer window tests start from: a program folder of their own,
// scripted message boxes, Swedish number forms, and the dialogs the window
// opens by itself (a new layout's properties, a new text's editor) taking
// their defaults.
class DesignerTestCase : public QObject {
protected:
    void startDesignerTest()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        SetAppFolder(dir_->path());
        SetSettingsFileName(path(QStringLiteral("zozuror.ini")));
        prompter_.clear();
        scope_ = std::make_unique<Prompt::Scope>(&prompter_);
        locale_ = std::make_unique<LocaleSettings::Scope>(LocaleSettings::swedish());
        SetEditorDialogRunner([](QDialog* dialog) {
            dialog->accept();
            return dialog->result() == QDialog::Accepted;
        });
    }
    void stopDesignerTest()
    {
        SetEditorDialogRunner({});
        scope_.reset();
        locale_.reset();
        dir_.reset();
    }
    QString path(const QString& name) const { return dir_->filePath(name); }
    // The layout text written as a file of the kind its name gives.
    QString writeLayout(const QString& name, const QString& text)
    {
        const Layout layout = Layout::fromText(text, LayoutFileKindOf(name));
        QString error;
        if (!WriteLayoutFile(layout, path(name), &error))
            qWarning() << error;
        return path(name);
    }

    std::unique_ptr<QTemporaryDir> dir_;
    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    std::unique_ptr<LocaleSettings::Scope> locale_;
};

// The label-sheet dialog set to 2 x 4 labels with 10 mm margins.
inline void FillTwoByFourSheet(QDialog* dialog)
{
    auto& ui = UiAs<TdlgEtikProp>(dialog);
    for (const auto& [field, text] : { std::pair { ui.eColumns, "2" }, { ui.eRows, "4" }, { ui.eTop, "10" },
             { ui.eBottom, "10" }, { ui.eLeft, "10" }, { ui.eRight, "10" } })
        field->setText(QLatin1String(text));
}

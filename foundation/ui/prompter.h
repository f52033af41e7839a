#pragma once
// The Widgets prompter: shows the questions of foundation/prompt.h as message
// boxes. The box is owned by the active form; with no form active it has no
// owner and stays on top of every window of the program (the nearest Qt has
// to a system-modal box).
#include "foundation/prompt.h"

#include <memory>

class QMessageBox;
class QWidget;

class WidgetPrompter : public Prompter {
public:
    int ask(const PromptQuestion& question) override;

    // The form that owns a box asked now: the active modal dialog or the
    // active window; nullptr when no form of the program is active.
    static QWidget* ownerForBox();

    // The box for a question, not yet shown: buttons, icon, default and
    // escape buttons from the style bits; without an owner it is marked to
    // stay on top. ask() shows it and maps the clicked button to its id.
    static std::unique_ptr<QMessageBox> createBox(const PromptQuestion& question, QWidget* owner);
    // The answer id of a box's clicked button (its escape button's id when
    // it was closed some other way).
    static int answerOf(const QMessageBox& box);
};

// Installs one process-wide WidgetPrompter (the desk calls it at start-up;
// an unattended run keeps answering itself, see Prompt::setUnattended).
void InstallWidgetPrompter();

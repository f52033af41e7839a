#pragma once
// What the designer window leaves to the parts of the editor that plug into
// it: the property pages under the top tool bar, the layout properties of
// card, list and label-sheet layouts, the encoding dialog, the text editor
// and the clipboard. One extension is made for each window; without one
// those commands say they are not in this version.
#include <QtGlobal>

#include <functional>
#include <memory>

class DesignerWindow;

class DesignerExtension {
public:
    virtual ~DesignerExtension() = default;

    // Once, when the window is built: pages go into window.propertyPages().
    virtual void install(DesignerWindow& window) { Q_UNUSED(window) }
    // After every change of the selection or the current object, after an
    // undo or redo, a new object and a rubber band.
    virtual void showPropertyPage(DesignerWindow& window) { Q_UNUSED(window) }
    // The layout properties ("Layoutegenskaper"); newLayout when a new
    // layout is being started. True when accepted.
    virtual bool layoutProperties(DesignerWindow& window, bool newLayout) = 0;
    // The encoding dialog ("Kodning"); true when it changed something.
    virtual bool editEncoding(DesignerWindow& window) = 0;
    // The text editor on a text object; true on OK.
    virtual bool editText(DesignerWindow& window, qint64 object) = 0;
    virtual void copy(DesignerWindow& window) = 0;
    virtual void paste(DesignerWindow& window) = 0;
};

using DesignerExtensionFactory = std::function<std::unique_ptr<DesignerExtension>()>;
// The desk installs the factory at start; empty removes it.
void InstallDesignerExtension(DesignerExtensionFactory factory);
std::unique_ptr<DesignerExtension> MakeDesignerExtension();

#pragma once
// Translates a form from the active language file (foundation/language.h) by
// the objectNames of the form and its widgets: keys "Form", "Form.Widget"
// (fallback "Widget"), with ".Hint", ".Items", ".Columns", ".Pages", ".Tabs"
// and ".Caption" for the parts that carry them. Widget kinds and what each
// carries:
//   QAction (menu item)              text (not "-", not a separator), statusTip as hint
//   QLabel, VryLabel, VryPanel       text, toolTip as hint
//   QGroupBox, QRadioButton, QCheckBox, QToolButton   text/title, toolTip
//   QAbstractButton (buttons)        text unless "...", toolTip
//   RadioGroup                       .Caption then .Items
//   QTreeWidget / QTableWidget (list views) .Columns, QComboBox and QListWidget .Items,
//   QTabWidget (page control) .Pages, QTabBar (tab control) .Tabs
#include <QString>

class QWidget;

// excludedNames: objectNames (the form's own among them) separated by ";".
// keepOriginals stores each text the first time and restores it before the
// language is applied, so a form can switch languages at run time.
void TranslateForm(QWidget* form, const QString& excludedNames = QString(), bool keepOriginals = false);

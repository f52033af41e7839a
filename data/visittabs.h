#pragma once
// The tab model of the visit list: which tabs the list shows, their
// captions, the rule lists and icon colours of own tabs, and the lookups
// through which the main window and the list query ask what a tab is.
//
// Four process-wide texts, stored in the ini section "Utseende" as lists (TAB
// as ";" in the file):
//   tabs        "Flikar"        TAB list of the keys shown, in display order
//   captions    "Fliknamn"      key=caption record, shown and hidden tabs
//   rules       "Flikvillkor"   own key = rule list, items separated by "|"
//   iconColours "Flikikonfärg"  own key = colour text (RRGGBB)
// Built-in keys: Dagens, Bokade, Aktiva, Arkiv, EjKlara, DagensBokade,
// DagensIncheckade, Incheckade. Own tabs are "Egen" and a number; any key
// whose first four characters are "Egen" (ignoring case) is one.
//
// The active tab is the tab bar's index, which the tab bar reports here so
// that the data layer can ask for it without a widget.
//
// User-interface thread only.
#include <QString>
#include <QStringList>

#include "data/sqlstatement.h"
#include "data/visitlists.h"

struct VisitTabTexts {
    QString tabs;
    QString captions;
    QString rules;
    QString iconColours;
};

// "Dagens\tBokade\tAktiva\tArkiv"
QString DefaultVisitTabList();
// The default caption of every built-in tab (key=caption).
QString DefaultVisitTabCaptions();
// Built-in key = icon number, and "Egen=8".
QString VisitTabIconRecord();
// The image list's entry for own tabs.
inline constexpr int kOwnTabIcon = 8;

// The model as it is now.
const VisitTabTexts& VisitTabs();
// Sets the model from the stored texts. A "Flikar" or "Fliknamn" that holds
// nothing but blanks once its TABs are removed is taken as its default.
void SetVisitTabsFromStored(const VisitTabTexts& stored);
// Sets the model as the tab editor rebuilt it (no defaults applied).
void SetVisitTabs(const VisitTabTexts& texts);
// The texts to store: "Flikar" and "Fliknamn" empty when they equal their defaults.
VisitTabTexts VisitTabsForStoring();

bool IsOwnTabKey(const QString& key);
// The TAB list of tab keys in tab order (the "Flikar" text).
QString VisitTabList();
QStringList VisitTabKeys();
// Index of the key in the tab list (ignoring case); else of "Aktiva"; else 0.
int TabIndexOf(const QString& key);
// The key at a 0-based position; empty out of range.
QString TabKeyAt(int index);
// "Egen" matches any own tab; other keys must equal the tab's key, ignoring case.
bool TabKeyIs(const QString& key, int index);
bool HasTab(const QString& key);
// Own keys in order, TAB-separated: of the tab list, or (fromCaptions) of
// every key of the caption record.
QString OwnTabKeys(bool fromCaptions);
// The caption record's value for the key; empty when it has none.
QString VisitTabCaption(const QString& key);
// The caption the tab bar shows for the key: its caption, else (a tab named
// in "Flikar" without a caption of its own, such as "Alla") the standard
// caption of the key, else the key itself, so that no tab is shown blank.
QString ShownVisitTabCaption(const QString& key);
// The own tab's rule list with "|" between items; empty when it has none.
QString OwnTabRules(const QString& key);
// The own tab's colour text; empty when it has none.
QString OwnTabColour(const QString& key);
// The icon of a tab: the icon record's number for built-in keys, 8 for own
// tabs, -1 (no icon) for a key that is neither.
int VisitTabIcon(const QString& key);

// --- the active tab -------------------------------------------------------------
void SetCurrentVisitTabIndex(int index);
int CurrentVisitTabIndex();
QString CurrentTabKey();
bool IsCurrentTab(const QString& key);

// --- the tab bar's captions ------------------------------------------------------
// The caption before " (", when it has one.
QString TabCaptionWithoutCount(const QString& caption);
// The tab bar's captions rebuilt from the model (BuildVisitTabs): each tab's
// caption, followed by " (n)" when the bar showed that caption with a count
// n (a whole number of 0 or more) before.
QStringList BuildVisitTabCaptions(const QStringList& shownCaptions);

// The tabs in tab order, each own tab with its rule list (what a visit list
// request counts).
QList<VisitListTab> VisitListTabs();

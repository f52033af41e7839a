#pragma once
// The active language file: Swedish texts in the code, replaced at run time
// from "Language\<name>.txt" (Windows-1252 lines of key=value and [sections]).
// Translator mode adds every text the file lacks, so translators can build
// a file by running the program; the file is saved when the program ends.
// Process-wide state, user-interface thread only. Forms are translated by
// TranslateForm (foundation/ui/translateform.h).
#include <QString>
#include <QStringList>
#include <QVariantList>

// Deactivates the current language; an empty name leaves none active, a
// missing file is reported in an information box and leaves none active.
void SetLanguage(const QString& fileName);
// Replaces the loaded lines by the file's; false when it cannot be read.
bool LoadLanguageFile(const QString& fileName);
void FreeLanguage();
// Writes the lines back (to the loaded file when fileName is empty) when a
// language is active and translator mode changed them; false when a write failed.
bool SaveLanguageFile(const QString& fileName = QString());

bool LanguageActive();
QString LanguageFileName();
QString LanguageName(); // the file's name up to its first "."
QStringList LanguageLines();
bool LanguageChanged();

bool TranslatorMode();
void SetTranslatorMode(bool on);

// The value of key in the active language; the default when there is none or
// it is empty; the key itself when the default is empty too.
QString Translate(const QString& key, const QString& defaultText);
// Translate() used as a FormatText format; the unformatted translation when
// the translation does not fit the arguments.
QString TranslateFmt(const QString& key, const QString& defaultText, const QVariantList& arguments);
// The value of key, empty without one or without an active language.
QString TranslationOf(const QString& key);
// The non-empty lines of a section joined by CR LF.
QString LanguageSection(const QString& sectionName);

// Translator mode's collector: puts key=currentText (or the translators'
// reference text) into the file. addSection is set for a form's caption.
void CollectTranslationItem(const QString& key, const QString& currentText, bool addSection);

// The originals kept by forms translated with keep-originals, so that a form
// can be turned back into Swedish before another language is applied.
bool OriginalText(const QString& key, QString* text);
void StoreOriginalText(const QString& key, const QString& text);

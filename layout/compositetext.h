#pragma once
// Texts that mix fixed words and data fields of the visit.
//
// The designer shows a field inside a text as "{shown name[DB]format}"; a
// layout file keeps the field's stored name, and a text that mixes words and
// fields as a composite text: "!!special:" followed by parts, each ended by
// "!": ft"fixed text"! or kd<format>"stored name"!. The data-field list maps
// shown names to stored names ("Förnamn=fnamn", or a plain name for both).
#include <QList>
#include <QString>
#include <QStringList>

struct TextObject;

class DataFieldList {
public:
    DataFieldList() = default;
    explicit DataFieldList(const QStringList& entries)
        : entries_(entries)
    {
    }
    // A table file ("*.tab"): one entry a line; false when it cannot be read.
    static bool load(const QString& fileName, DataFieldList* list, QString* error = nullptr);

    const QStringList& entries() const { return entries_; }

    // Editor form (with or without "[DB]" and format) to stored form.
    QString toStored(const QString& name) const;
    // Stored form to editor form without braces; always carries "[DB]".
    QString toDisplay(const QString& stored) const;
    // The same for each item of a TAB list; an item "key=value" converts its key only.
    QString toStoredList(const QString& tabList) const;
    QString toDisplayList(const QString& tabList) const;
    // Every shown name with "[DB]", in list order (the field pickers sort them).
    QStringList displayNames() const;

    // Names for the generic fields "Fält 1".."Fält 9" (TAB list, k-th for field k).
    // layoutText, when given, tells whether its fields are named "Fält n" or "Fieldn".
    void applyExtraFieldNames(const QString& extraNames, const QString& layoutText = QString());

private:
    QStringList entries_;
};

QString EncodeSpecialText(const QString& editorText, const DataFieldList& fields = DataFieldList());
// Returns a text that is not composite unchanged.
QString DecodeSpecialText(const QString& text, const DataFieldList& fields = DataFieldList());
bool IsCompositeText(const QString& text);

// What a renderer fills: fixed texts and stored field names with their format.
struct TextPart {
    bool field = false;
    QString text; // the fixed text, or the stored field name (without "[DB]")
    QString format;
    bool operator==(const TextPart&) const = default;
};
// The parts of a stored composite text, stopping at a part of no known kind.
QList<TextPart> CompositeParts(const QString& composite);
// The parts a text object prints: its field, its composite parts, or its
// fixed text with each FF made a line break.
QList<TextPart> TextPartsOf(const TextObject& text);
// A field reference "name[DB]format" as one part.
TextPart FieldPartOf(const QString& reference);

// Barcode data are stored in composite form, also when plain or empty.
QString StoredBarcodeData(const QString& data);

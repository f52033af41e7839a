#pragma once
// What a layout line is (its `typ`) and what a layout file is (its extension).
// The numeric kinds are the designer's codes and stay stable: undo texts,
// tool buttons and the object list refer to them.
#include <QString>

enum class ObjectKind : int {
    None = 0,
    FixedText = 101, // typ "ftx"; read back as Text
    DataText = 102, // typ "dtx"
    Barcode2of5 = 103, // typ "bar"
    FixedPicture = 104, // typ "fim"
    Photo = 105, // typ "pho"
    Shape = 106, // typ "shp"
    Text = 107, // typ "ctx", written as "ftx" or "dtx"
    BarcodePicture = 113, // typ "bam"
    CardPlaceholder = 121, // typ "crd"
    DataField = 131, // typ "dfl"
    ListTable = 141, // typ "lob"
    Header = 198, // typ "csz"
    FromLine = 199, // asks the reader for the kind the line names
};

// The kind a `typ` value names (compared lower-cased); None for any other.
ObjectKind ObjectKindOfTyp(const QString& typ);
// The three letters written for a kind ("ftx" for both fixed-text kinds).
QString TypOfKind(ObjectKind kind);
bool IsTextKind(ObjectKind kind);

enum class LayoutFileKind {
    Card, // ".vma": plain text
    CardPackage, // ".vmb"
    BackSide, // ".vmc"
    Template, // ".vmm"
    List, // ".vml"
    LabelSheet, // ".vme"
    Interface, // ".vmi"
    Old, // ".lay": converted, never written
    Other, // any other extension: plain text
};

LayoutFileKind LayoutFileKindOf(const QString& fileName);
// Saved as a package: every kind but the plain card layout.
bool IsPackageKind(LayoutFileKind kind);
// Front layouts (".vma", ".vmb") keep their page template and back side.
bool KeepsTemplateAndBackSide(LayoutFileKind kind);

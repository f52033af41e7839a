#pragma once
// The layout library apart from its window: the five kinds of layout file a
// layout folder holds, the entries each kind lists (a front side's back side
// and page template from its header line, the front sides that use a back
// side or template), and the names that New, Copy and Rename give files.
//
// The lists are rebuilt from the folder on every fill; nothing is cached but
// the usage index of the last front-side fill, which the back-side and
// template lists read. Front sides are read only as far as their header
// line. Every file a name or a header names is found through LayoutFileIn
// (layout/layoutlookup.h), so letter case and "\" in stored names do not
// matter and no name leads outside the layout folder.
//
// User-interface thread (the file lists of foundation/filelists.h).
#include <QList>
#include <QString>

enum class LibraryTab { Front, Back, Template, List, Label };
inline constexpr int kLibraryTabCount = 5;

struct LibraryTabKind {
    QString caption;   // "Framsidor"
    QString mask;      // "*.vmb"
    QString extension; // "vmb"
    QStringList columns;
};
const LibraryTabKind& LibraryTabKindOf(LibraryTab tab);
// The tab whose files have the extension of the file (any case); Front when none has.
LibraryTab LibraryTabOfFile(const QString& fileName);

struct LibraryEntry {
    QString name;   // the file name with its extension
    QString back;   // front sides: the header's bak, ".vmc" implied
    QString sheet;  // front sides: the header's mal, ".vmm" implied
    QString usedIn; // back sides and templates: the front sides using it, "," between
    QString size;   // "12 kB"
    QString date;
    QString path;   // the full path every action uses
};

class LayoutLibrary {
public:
    explicit LayoutLibrary(const QString& folder);

    QString folder() const { return folder_; }
    // The entries of the tab's files, sorted by name ignoring case. The front
    // list rebuilds the usage index first; the back-side and template lists
    // show what the last front fill found.
    QList<LibraryEntry> fill(LibraryTab tab);
    // name=front sides (TAB key=value record), keys compared ignoring case.
    QString usageIndex() const { return usage_; }

private:
    QString folder_;
    QString usage_;
};

// Where the files of a front side's header that the layout folder lacks
// come from when it was just made from a template: each of its template and
// back side missing in the layout folder and present in the templates folder
// is copied; nothing is overwritten. The names of the files copied.
QStringList CopyMissingCompanions(const LibraryEntry& front, const QString& layoutFolder, const QString& templatesFolder);

// The name a typed name takes for a file like reference: when its extension
// differs (ignoring case), the one of reference replaces it (everything from
// the last "." on), and a name without one gets it.
QString NameWithExtensionOf(const QString& name, const QString& reference);
// The name of a new layout: the template's extension when one was chosen,
// else the tab's when the name has none.
QString NewLayoutName(const QString& name, const QString& templatePath, LibraryTab tab);
// What Copy proposes: the name without its extension + "_Kopia".
QString CopyProposal(const QString& selectedName);

// The data-field record of the desk (field=caption, TAB after each) as the
// designer's data-field list: a caption=field line for each, each ended by CR LF.
QString DesignerDataFields(const QString& record);

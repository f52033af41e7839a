/*
 * Lists the layout files of a folder by kind and works out the file names that creating and
 * copying layouts need. LayoutLibrary::fill reads the folder, sorts the entries and, for front
 * sides, reads each header to learn its back side and template. That pass also builds the usage
 * index, which later fills of the back-side and template tabs look up, so the front tab has to be
 * filled first and again after front sides change. The remaining functions keep no state and work
 * on names, paths and records handed to them.
 */
#include "editor/layoutlibrary.h"

#include "foundation/filelists.h"
#include "foundation/language.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "layout/layoutlookup.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

const LibraryTabKind& LibraryTabKindOf(LibraryTab tab)
{
    // The rows must stay in the order of the LibraryTab enum, whose value is the index. The table
    // is static, so the returned reference stays valid after the call.
    static const LibraryTabKind kinds[kLibraryTabCount] = {
        { QStringLiteral("Framsidor"), QStringLiteral("*.vmb"), QStringLiteral("vmb"),
            { QStringLiteral("Namn"), QStringLiteral("Baksida"), QStringLiteral("Blankettmall") } },
        { QStringLiteral("Baksidor"), QStringLiteral("*.vmc"), QStringLiteral("vmc"),
            { QStringLiteral("Namn"), QStringLiteral("Används i") } },
        { QStringLiteral("Blankettmallar"), QStringLiteral("*.vmm"), QStringLiteral("vmm"),
            { QStringLiteral("Namn"), QStringLiteral("Används i") } },
        { QStringLiteral("Listor"), QStringLiteral("*.vml"), QStringLiteral("vml"), { QStringLiteral("Namn") } },
        { QStringLiteral("Etiketter"), QStringLiteral("*.vme"), QStringLiteral("vme"), { QStringLiteral("Namn") } },
    };
    return kinds[int(tab)];
}

LibraryTab LibraryTabOfFile(const QString& fileName)
{
    const QString ext = FileExtNoDot(fileName);
    for (int i = 0; i < kLibraryTabCount; ++i) {
        if (ext.compare(LibraryTabKindOf(LibraryTab(i)).extension, Qt::CaseInsensitive) == 0)
            return LibraryTab(i);
    }
    return LibraryTab::Front;
}

LayoutLibrary::LayoutLibrary(const QString& folder)
    : folder_(AddTrailingBackslash(folder))
{
}

namespace {

// The usage index while the front sides are read: the record is written
// once at the end, not again for every front side.
class UsageIndex {
public:
    void add(const QString& used, const QString& frontName)
    {
        if (used.isEmpty())
            return;
        // Files are matched by case-folded name, but the first spelling met is the one written.
        // "A.vmc" used by x.vmb and "a.VMC" used by y.vmb become one entry, A.vmc with
        // "x.vmb,y.vmb".
        const QString key = used.toCaseFolded();
        auto it = users_.find(key);
        if (it == users_.end()) {
            order_.append(used);
            it = users_.insert(key, {});
        }
        // A front side that names the same file as both back and template is counted once.
        if (it->folded.contains(frontName.toCaseFolded()))
            return;
        it->folded.insert(frontName.toCaseFolded());
        it->names.append(frontName);
    }

    QString record() const
    {
        QString record;
        // The hash has no dependable order, so order_ supplies it: files appear as they were first
        // met.
        for (const QString& used : order_)
            record = SetRecordValue(used, users_.value(used.toCaseFolded()).names.join(u','), record);
        return record;
    }

private:
    struct Users {
        QStringList names;
        QSet<QString> folded;
    };
    QHash<QString, Users> users_;
    QStringList order_;
};

} // namespace

QList<LibraryEntry> LayoutLibrary::fill(LibraryTab tab)
{
    const LibraryTabKind& kind = LibraryTabKindOf(tab);
    QStringList rows;
    ListFileDetails(folder_, kind.mask, &rows);
    QList<LibraryEntry> entries;
    entries.reserve(rows.size());
    // The names come from the folder as they are on disk: only the folder needs finding.
    const QString folder = AddTrailingBackslash(ResolvePath(folder_));
    for (const QString& row : rows) {
        LibraryEntry entry;
        entry.name = TabField(0, row);
        entry.size = TabField(1, row);
        entry.date = TabField(2, row);
        entry.path = folder + entry.name;
        entries.append(entry);
    }
    // Sorting comes before the headers are read, so the front sides in the usage index are in name
    // order too. Names equal but for case keep the order of the listing.
    std::stable_sort(entries.begin(), entries.end(), [](const LibraryEntry& a, const LibraryEntry& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });

    if (tab == LibraryTab::Front) {
        UsageIndex usage;
        for (LibraryEntry& entry : entries) {
            LayoutLine header;
            // A front side whose header cannot be read stays in the list with back and sheet
            // empty, and adds nothing to the index.
            if (!ReadLayoutHeaderLine(entry.path, &header))
                continue;
            // The implied extension makes the stored name comparable with a listed file: "Logo"
            // becomes "Logo.vmc", the key the back-side tab looks up by entry name.
            entry.back = WithImpliedExtension(header.valueNoCase(QStringLiteral("bak")), QStringLiteral("vmc"));
            entry.sheet = WithImpliedExtension(header.valueNoCase(QStringLiteral("mal")), QStringLiteral("vmm"));
            usage.add(entry.back, entry.name);
            usage.add(entry.sheet, entry.name);
        }
        // The whole index is replaced, so uses by front sides that have since gone disappear.
        usage_ = usage.record();
    } else if (tab == LibraryTab::Back || tab == LibraryTab::Template) {
        for (LibraryEntry& entry : entries)
            entry.usedIn = GetRecordValue(entry.name, usage_);
    }
    return entries;
}

QStringList CopyMissingCompanions(const LibraryEntry& front, const QString& layoutFolder, const QString& templatesFolder)
{
    QStringList copied;
    // Runs after the new front side's header has been read into the entry, since sheet and back
    // come from there.
    for (const QString& name : { front.sheet, front.back }) {
        if (name.isEmpty())
            continue;
        const QString target = LayoutFileIn(layoutFolder, name);
        const QString source = LayoutFileIn(templatesFolder, name);
        // An empty path means the name led to no usable place in that folder and is skipped, as
        // are an existing target and a source that is no file.
        if (target.isEmpty() || source.isEmpty() || QFileInfo::exists(target) || !QFileInfo(source).isFile())
            continue;
        // QFile::copy never replaces an existing file.
        if (QFile::copy(source, target))
            copied.append(name);
    }
    return copied;
}

QString NameWithExtensionOf(const QString& name, const QString& reference)
{
    const QString ext = FileExtNoDot(reference);
    if (ext.isEmpty() || FileExtNoDot(name).compare(ext, Qt::CaseInsensitive) == 0)
        return name;
    // For the reference "Mall.vmb", "Kort" and "Kort.vmc" both become "Kort.vmb". A name with a
    // dot of its own loses that part: "Kort.v2" also becomes "Kort.vmb".
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.left(dot)) + u'.' + ext;
}

QString NewLayoutName(const QString& name, const QString& templatePath, LibraryTab tab)
{
    QString result = name;
    // The template's extension goes first, so the tab's extension below fills in just when the
    // name still has none.
    if (!templatePath.isEmpty())
        result = NameWithExtensionOf(result, templatePath);
    return WithImpliedExtension(result, LibraryTabKindOf(tab).extension);
}

QString CopyProposal(const QString& selectedName)
{
    // The proposal carries no extension, and its ending follows the language: "Kort.vmb" gives
    // "Kort_Copy" or "Kort_Kopia".
    return FileNameOnly(selectedName, false) + u'_' + Translate(QStringLiteral("Copy"), QStringLiteral("Kopia"));
}

QString DesignerDataFields(const QString& record)
{
    QString lines;
    const int count = TabFieldCount(record);
    for (int i = 0; i < count; ++i) {
        const QString entry = TabField(i, record);
        // Skips the empty field after the final TAB as well as empty ones in between.
        if (entry.isEmpty())
            continue;
        // The split is at the first "=", so a caption may contain more of them. "F1=Namn" becomes
        // "Namn=F1", and a field without a caption becomes "=F1".
        const qsizetype eq = entry.indexOf(u'=');
        const QString field = eq < 0 ? entry : entry.left(eq);
        const QString caption = eq < 0 ? QString() : entry.mid(eq + 1);
        lines += caption + u'=' + field + QStringLiteral("\r\n");
    }
    return lines;
}

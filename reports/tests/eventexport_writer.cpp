// One desk of the shared-folder test: exports the given number of change
// events as desk NAME into the data root's layouts and fails on any error.
#include <QCoreApplication>
#include <QTextStream>

#include "foundation/paths.h"
#include "reports/eventexport.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    SetAppFolder(args.at(1));
    const int count = args.at(3).toInt();
    for (int i = 1; i <= count; ++i) {
        const QString record = QStringLiteral("DESK=%1\tNR=%2\t").arg(args.at(2)).arg(i);
        const EventExportResult result = ExportVisitEvent(3, record, QStringLiteral("desk"));
        if (!result.ok() || result.written != 2) {
            QTextStream(stderr) << "event " << i << ": " << result.errorText() << "\n";
            return 1;
        }
    }
    return 0;
}

#include <QCoreApplication>
#include <QTextStream>

#include "version.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zozuror"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZZ_VERSION));
    QTextStream(stdout) << "Zozuror " << ZZ_VERSION << "\n";
    return 0;
}

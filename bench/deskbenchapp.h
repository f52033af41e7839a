#pragma once
// The application of a benchmark that opens the main window: the local time
// zone pinned as the program does at start, offscreen unless a platform is
// set, the program's name and style, and the benchmarks' cache held for the run.
#include <QApplication>

#include "benchlock.h"
#include "foundation/paths.h"
#include "foundation/ui/singlethreadpaintstyle.h"

class DeskBenchApplication {
public:
    DeskBenchApplication(int& argc, char** argv) : app_(prepared(argc), argv)
    {
        QApplication::setApplicationName(QStringLiteral("Zozuror"));
        UseSingleThreadPaintStyle();
    }

private:
    static int& prepared(int& argc)
    {
        PinLocalTimeZone();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    QApplication app_;
    const BenchVisits::CacheLock cacheLock_;
};

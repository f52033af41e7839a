#pragma once
// Image scanners through SANE, standing in for the TWAIN sources of the
// attachment scan: the names of the scanners this workstation reaches and
// one page scanned from one of them, without a dialog of our own.
//
// Each call opens the SANE library and closes it again, so a scanner that
// was plugged in meanwhile is seen and nothing stays claimed between scans.
// Errors are values: false (or an empty list) with the reason in error.
//
// SANE_CONFIG_DIR chooses the configuration as SANE itself reads it (a
// test points it at the "test" backend).
#include <QByteArray>
#include <QString>
#include <QStringList>

// One scanned page: 8 bits a sample, rows of width pixels, RGB (3 bytes a
// pixel) or grey (1 byte a pixel), bytesPerLine apart.
struct ScannedImage {
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    bool color = false;
    QByteArray pixels;
};

// The device names of the scanners found ("test:0"); empty with error set
// when SANE cannot be started, empty with error empty when none is there.
QStringList ScannerSourceNames(QString* error);
// One page from the device in colour when it can, else grey; false with
// the reason when it cannot be opened, started or read.
bool ScanImage(const QString& device, ScannedImage* image, QString* error);

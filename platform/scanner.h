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
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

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

// One setting of a scanner that our option dialog offers (the scan mode and
// the resolution): its SANE name, its title, the values it may take and the
// value it has.
struct ScannerOption {
    QString name;
    QString title;
    QStringList choices;
    QString value;
};

// The connection of the capture dialog to the scanners, kept between calls
// as a level: 0 nothing, 1 SANE started, 2 the device list read, 3 a device
// open. Callers open only what they need and go back to an earlier level
// afterwards (the device list restores the level it found).
//
// Choosing another device while one is open closes that one and keeps the
// list, so the choice succeeds. A scan runs on the caller's thread; cancel()
// may be called from any other thread while it runs and ends it with
// "cancelled". Everything else belongs to one thread (the user interface's).
class ScannerConnection {
public:
    ScannerConnection() = default;
    ~ScannerConnection();
    ScannerConnection(const ScannerConnection&) = delete;
    ScannerConnection& operator=(const ScannerConnection&) = delete;

    int level() const { return level_; }
    QString currentSource() const { return current_; }

    bool load(QString* error);
    // False with nothing changed when an open device cannot be closed.
    bool unload();
    bool openManager(QString* error);
    // The device names, each once; the level stays at least 2.
    QStringList sourceNames(QString* error);
    // False, with the current device kept, for a name no scanner has.
    bool selectSource(const QString& name, QString* error);
    // The named (or chosen, or first) device opened: level 3.
    bool openSource(const QString& name, QString* error);
    // Back to level 1.
    bool closeSource();
    void restoreLevel(int level);

    // The scan mode and resolution of the open device (empty when closed).
    QList<ScannerOption> options() const;
    bool setOption(const QString& name, const QString& value, QString* error);

    // One page from the open device; false with the reason, "cancelled"
    // (wasCancelled() true) when cancel() ended it.
    bool acquire(ScannedImage* image, QString* error);
    void cancel();
    bool wasCancelled() const { return cancelled_; }

private:
    int level_ = 0;
    QString current_;
    QStringList names_;
    void* handle_ = nullptr;
    std::atomic<void*> scanning_ { nullptr };
    std::atomic<bool> cancelled_ { false };
};

// The process-wide connection of capture.
ScannerConnection& CaptureScanner();

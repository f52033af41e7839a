/*
 * Opens the serial ports of the reader list and turns what they send into calls of one callback.
 * Bytes arrive through readyRead, are decoded as code page 1252 and fed to the reader's
 * ReadDecoder; finished reads go out through deliver, and rearm then sets the timer that ends a
 * read when the line falls silent. The open readers, the callback, the error record and the port
 * table are shared by the whole file. OpenReaders starts by closing the old set, and
 * LoadComPortDevices or SetComPortDevices has to run before it for the table to count.
 */
#include "notify/readerports.h"

#include "notify/readerdecoder.h"
#include "notify/readerinterface.h"

#include "foundation/codec.h"
#include "foundation/inifile.h"
#include "foundation/paths.h"
#include "foundation/records.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QTimer>

#include <vector>

namespace {

QMap<int, QString> devices;
QString readerFolder;
QString errors;
int currentIndex = 0;

struct OpenReader {
    int index = 0;
    std::unique_ptr<QSerialPort> port;
    std::unique_ptr<QTimer> timer;
    std::unique_ptr<ReadDecoder> decoder;
};

// Held by pointer so that an OpenReader keeps its address when the vector grows; the signal
// handlers keep that address.
std::vector<std::unique_ptr<OpenReader>> readers;
ReaderReadCallback callback;
QElapsedTimer clock;

// Milliseconds since the first call, from a clock that does not follow changes of the system time.
// feed, expire and the deadline must all use it, or their times could not be compared.
qint64 nowMs()
{
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

void deliver(OpenReader& r, const QStringList& reads)
{
    for (const QString& read : reads) {
        // Set before the callback so that CurrentReaderIndex is right inside it. It keeps its
        // value afterwards.
        currentIndex = r.index;
        if (callback)
            callback(r.index, read);
    }
}

// To be called after each feed or expire, since both may move the deadline. A deadline of 1500 at
// time 1420 starts the timer with 80 ms; one already past gives 0 and fires on the next turn of
// the event loop. A negative deadline means that nothing is pending.
void rearm(OpenReader& r)
{
    const qint64 due = r.decoder->deadline();
    if (due < 0) {
        r.timer->stop();
        return;
    }
    r.timer->start(int(qMax<qint64>(0, due - nowMs())));
}

// error must not be null. The only failure is the stop bit setting, found before the port is
// touched; what the port's setters return is not looked at.
bool applyLine(QSerialPort& port, const ReaderInterface& i, QString* error)
{
    if (i.stopBits == 3) {
        *error = QStringLiteral("1,5 stoppbitar kan inte ställas in på denna dator (interface \"%1\")").arg(i.name);
        return false;
    }
    port.setBaudRate(i.baud);
    // The cast works because the enumerators of QSerialPort::DataBits have the number of bits as
    // their value.
    port.setDataBits(QSerialPort::DataBits(i.dataBits));
    port.setParity(i.parity == 'E' ? QSerialPort::EvenParity : i.parity == 'O' ? QSerialPort::OddParity : QSerialPort::NoParity);
    port.setStopBits(i.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    return true;
}

// 0 opened, -1 no interface, 1 interface missing or unusable, 2 port not opened.
int openReader(int index, QString* error)
{
    const QString settings = ReaderSettingsAt(index);
    const QString name = GetRecordValue(QStringLiteral("Interface"), settings);
    if (name.isEmpty())
        return -1;
    ReaderInterface i;
    if (!LoadInterfaceFile(InterfaceFilePath(ReaderFolder(), name), &i, error))
        return 1;
    // Until the push_back at the end the reader belongs to this function, so an early return
    // destroys the port and decoder again.
    auto r = std::make_unique<OpenReader>();
    r->index = index;
    r->decoder = std::make_unique<ReadDecoder>(i);
    r->port = std::make_unique<QSerialPort>();
    r->port->setObjectName(QStringLiteral("com%1").arg(index));
    const int comport = GetRecordInt(QStringLiteral("Comport"), settings, 1);
    r->port->setPortName(ComPortDevice(comport));
    if (!applyLine(*r->port, i, error))
        return 1;
    if (!r->port->open(QIODevice::ReadWrite)) {
        *error = QStringLiteral("Kunde inte öppna comport %1").arg(comport);
        return 2;
    }
    // Settings a pty or driver refuses before opening are tried again now.
    applyLine(*r->port, i, error);
    r->port->setDataTerminalReady(true);
    r->timer = std::make_unique<QTimer>();
    r->timer->setSingleShot(true);
    OpenReader* raw = r.get();
    // The port itself is the context object, so the connection ends with the port and the handler
    // cannot run on a destroyed reader. The timer's connection below is tied to the timer in the
    // same way.
    QObject::connect(r->port.get(), &QSerialPort::readyRead, r->port.get(), [raw] {
        const QString chunk = Cp1252::decode(raw->port->readAll());
        deliver(*raw, raw->decoder->feed(chunk, nowMs()));
        rearm(*raw);
    });
    // Line errors are absorbed; reading goes on.
    QObject::connect(r->port.get(), &QSerialPort::errorOccurred, r->port.get(), [raw](QSerialPort::SerialPortError e) {
        if (e != QSerialPort::NoError && e != QSerialPort::ResourceError)
            raw->port->clearError();
    });
    QObject::connect(r->timer.get(), &QTimer::timeout, r->timer.get(), [raw] {
        deliver(*raw, raw->decoder->expire(nowMs()));
        rearm(*raw);
    });
    if (!i.open.isEmpty() && i.family == ReaderFamily::Generic) {
        // The decoder is told before the text is written, ahead of any answer from the device. The
        // wait below blocks the calling thread for up to a second.
        r->decoder->openTextSent();
        r->port->write(Cp1252::encode(i.open));
        r->port->waitForBytesWritten(1000);
    }
    readers.push_back(std::move(r));
    return 0;
}

} // namespace

QString ComPortDevice(int port)
{
    if (devices.contains(port))
        return devices.value(port);
    // Port 3 without an entry gives "/dev/ttyS2"; a number outside 1 to 24 falls back to the first
    // port.
    return port >= 1 && port <= 24 ? QStringLiteral("/dev/ttyS%1").arg(port - 1) : QStringLiteral("/dev/ttyS0");
}

void SetComPortDevices(const QMap<int, QString>& value) { devices = value; }

int ComPortOfDevice(const QString& device)
{
    // Compares the exact text, so a "/dev/serial/by-id/" link does not match the tty it leads to.
    // When two ports name the same device, the lower number wins.
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        if (it.value() == device)
            return it.key();
    }
    return 0;
}

void LoadComPortDevices()
{
    QMap<int, QString> table;
    for (int port = 1; port <= 24; ++port) {
        const QString device = ReadSetting(QStringLiteral("Läsare"), QStringLiteral("Com%1").arg(port), QString()).trimmed();
        if (!device.isEmpty())
            table.insert(port, device);
    }
    // Replaces the whole table, including what SetComPortDevices has put there.
    devices = table;
}

QString FindUsbSerialDevice(const QString& vendorId, const QString& productId, const QString& sysfsRoot)
{
    const QDir ttys(sysfsRoot + QStringLiteral("/class/tty"));
    QStringList names = ttys.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    // Makes the choice repeatable when several devices have the same ids. The order is by text, so
    // "ttyUSB10" comes before "ttyUSB2".
    names.sort();
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed().toLower() : QString();
    };
    for (const QString& tty : std::as_const(names)) {
        // The USB device is a parent of the tty's device folder.
        QDir dir(QFileInfo(ttys.filePath(tty + QStringLiteral("/device"))).canonicalFilePath());
        // Looks at the device folder itself and up to four of its parents, as the id files lie on
        // the USB device and not on its interface or port.
        for (int up = 0; up < 5 && !dir.isRoot() && !dir.path().isEmpty(); ++up) {
            if (read(dir.filePath(QStringLiteral("idVendor"))) == vendorId.toLower()
                && read(dir.filePath(QStringLiteral("idProduct"))) == productId.toLower())
                return QStringLiteral("/dev/") + tty;
            if (!dir.cdUp())
                break;
        }
    }
    return QString();
}

QString ReaderFolder() { return readerFolder.isEmpty() ? AppFolder() + QStringLiteral("reader/") : readerFolder; }
void SetReaderFolder(const QString& folder) { readerFolder = folder; }

bool OpenReaders(ReaderReadCallback cb)
{
    CloseReaders();
    errors.clear();
    callback = std::move(cb);
    // Ports that were opened in this run. A reader that fails or has no interface does not enter
    // its port, so the next reader with the same port still gets its chance.
    QList<int> handled;
    bool ok = true;
    for (int index = 0; index < ReaderCount(); ++index) {
        const int port = GetRecordInt(QStringLiteral("Comport"), ReaderSettingsAt(index), 0);
        if (handled.contains(port))
            continue;
        QString error;
        const int result = openReader(index, &error);
        if (result == 0)
            handled << port;
        else if (result > 0) {
            errors = SetRecordValue(ReaderNameAt(index), error, errors);
            ok = false;
        }
    }
    return ok;
}

bool ReopenReaders()
{
    ReaderReadCallback again = callback;
    return OpenReaders(std::move(again));
}

// Leaves the callback and the error record in place; ReopenReaders depends on the callback still
// being there.
void CloseReaders()
{
    for (auto& r : readers) {
        r->timer->stop();
        r->port->close();
    }
    readers.clear();
}

QString ReaderErrors() { return errors; }
bool ReadersOpen() { return !readers.empty(); }
int CurrentReaderIndex() { return currentIndex; }
void SetCurrentReaderIndex(int index) { currentIndex = index; }

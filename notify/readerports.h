#pragma once
// The open readers: one serial port per reader that has an interface, each
// with its own decoder and end-of-read timer, handing every completed read
// to the desk's read callback on the user-interface thread.
//
// A "Comport" number names a device through the workstation's port table
// (ini section "Läsare", keys "Com1" ... "Com24": "/dev/ttyUSB0",
// "/dev/serial/by-id/..."); without an entry COM n is /dev/ttyS(n-1). A USB
// scanner in serial emulation is found by its vendor and product id in sysfs.
// Readers that share a port are served by the first one with an interface;
// a reader without an interface opens nothing and takes no port.
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// What the desk does with a read: the reader's index in the reader list
// (the first reader of a shared port) and the read value. The desk looks
// the visit up by the reader's search field and acts on "SearchFound".
using ReaderReadCallback = std::function<void(int readerIndex, const QString& value)>;

// The device of a COM port number (0 when none is configured): the table's
// entry, else /dev/ttyS(n-1).
QString ComPortDevice(int port);
void SetComPortDevices(const QMap<int, QString>& devices);
// The COM number the table gives the device; 0 when none does.
int ComPortOfDevice(const QString& device);
void LoadComPortDevices();
// "/dev/<tty>" of the first USB serial device with the ids (hexadecimal,
// "080c", "0400") under the sysfs root; empty when none.
QString FindUsbSerialDevice(const QString& vendorId, const QString& productId, const QString& sysfsRoot = QStringLiteral("/sys"));

// The reader folder with its ".ifc" files.
QString ReaderFolder();
void SetReaderFolder(const QString& folder);

// Opens every reader of the reader list; false when one failed, the error
// record (reader name = text) then names it. Closes what was open first.
bool OpenReaders(ReaderReadCallback callback);
void CloseReaders();
// Opens the readers again with the callback of the last OpenReaders.
bool ReopenReaders();
QString ReaderErrors();
bool ReadersOpen();
// The index of the reader whose read is being delivered.
int CurrentReaderIndex();
void SetCurrentReaderIndex(int index);

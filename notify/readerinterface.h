#pragma once
// Card and barcode readers: the reader list (one entry per reader: its COM
// port, interface, search field and action) and the interface files (".ifc"
// in the reader folder) that say how to set the line and how to cut a read
// value out of what the device sends. Pure text routines, any thread.
#include <QString>
#include <QStringList>

// --- control texts ---------------------------------------------------------------

// "#2,ABC,#13" -> STX "ABC" CR; "#$0D" -> CR; a text without "#" and ","
// stays as it is. False (with the reason) for a "#" item that is no number.
bool DecodeControlText(const QString& text, QString* decoded, QString* error = nullptr);

// --- interface files ---------------------------------------------------------------

enum class ReaderFamily { GenericMag, Generic, RevodazMag, Bar, Em, Plain };

struct ReaderInterface {
    QString name;
    // The line.
    int baud = 9600;
    char parity = 'N'; // 'N', 'E', 'O'
    int dataBits = 8;
    int stopBits = 1; // 1, 2; 3 stands for one and a half
    // The decoding set, decoded.
    QString type;
    ReaderFamily family = ReaderFamily::Plain;
    QString start, stop;
    QString startId, stopId, startId1, stopId1, startId3, stopId3;
    bool track1 = false, track2 = true, track3 = false;
    QString ignore;
    int charCount = 0;
    QString open;
    int stopTimerMs = 0; // "Stop" = "Timer:n"
    int stopCount = 0;   // "Stop" = "Count:n"
    QString raw;         // every key as written, TAB record
};

// Reads folder + name + ".ifc". False with the reason for a file that is
// missing or holds a value that cannot be used.
bool LoadInterfaceFile(const QString& path, ReaderInterface* out, QString* error);
QString InterfaceFilePath(const QString& readerFolder, const QString& interfaceName);
// The interface names of the folder (file names up to their first "."), sorted.
QStringList InterfaceNames(const QString& readerFolder);

// --- the reader list ------------------------------------------------------------------
// A record: reader name = its settings record with TAB written as ";".

// Actions ("SearchFound"), in the editor's order.
inline const QStringList kReaderActions { QStringLiteral("Select"), QStringLiteral("CheckOut"), QStringLiteral("CheckIn"),
                                          QStringLiteral("CheckOutIn"), QStringLiteral("Prompt"), QStringLiteral("Adam"),
                                          QStringLiteral("URL") };
QString ReaderActionCaption(const QString& action);

QString ReaderList();
void SetReaderList(const QString& list);
int ReaderCount();
QString ReaderNameAt(int index);
QString ReaderSettingsAt(int index);
QString ReaderInterfaceAt(int index);
QString ReadersOnComPort(int port);
QString AdamReaderNames();
// The highest "Comport" of the list plus 1.
int NextFreeComport(const QString& list);
// "Läsare " and one more than the highest number of the names of that form.
QString NewReaderName(const QStringList& names);

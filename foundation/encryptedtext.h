#pragma once
// Small secrets and protected lists enciphered with Blowfish in CBC mode:
// whole text files (the user list, the rights file) and short texts written
// as hexadecimal strings (encrypted ini values).
//
// The caller supplies a key text and an IV text. The key is every byte of the
// key text (Windows-1252); the IV starts as eight zero bytes and byte i of the
// IV text is folded into vector byte i mod 8 by exclusive or. Plain text is
// padded with zero bytes to whole blocks, and readers drop every deciphered
// byte from 0 to 8, so the padding disappears (and stored texts cannot carry
// those nine values). The format carries no check: a wrong key or IV gives
// unreadable text, not an error.
//
// Each call has a cipher context of its own; safe on any thread.
#include <QByteArray>
#include <QString>

namespace Blowfish {

// CBC over data, whose length must be a multiple of 8; no padding is added
// or removed. key: 1 to 72 bytes used (the key schedule never reaches bytes
// past 72); iv: 8 bytes. False, with *error, when the cipher is unavailable
// or the arguments do not fit.
bool encryptCbc(const QByteArray& key, const QByteArray& iv, const QByteArray& data, QByteArray* out,
    QString* error = nullptr);
bool decryptCbc(const QByteArray& key, const QByteArray& iv, const QByteArray& data, QByteArray* out,
    QString* error = nullptr);

// The eight vector bytes of an IV text.
QByteArray foldIv(const QString& ivText);

} // namespace Blowfish

// header: written as it stands in front of the blocks; the caller includes its
// length byte (a header is one length byte and a text that holds "version").
// The file is replaced atomically, so a failed write keeps the old file.
bool EncryptTextToFile(
    const QString& keyText, const QString& ivText, const QString& fileName, const QString& text);
bool EncryptTextToFileWithHeader(const QString& keyText, const QString& ivText, const QString& fileName,
    const QString& header, const QString& text);
// The caller has checked that the file exists; an unreadable file gives the empty text.
QString DecryptFileToText(const QString& keyText, const QString& ivText, const QString& fileName);
// A list file as the program writes it: a text of CR LF-ended lines. The
// format has no check, so what was damaged (random or overwritten bytes, cut
// short, emptied) or enciphered under another key shows as a text that is no
// such list: control characters other than TAB, CR and LF, or no line end
// at its end. False for those and for a file that cannot be read.
bool DecryptListFile(const QString& keyText, const QString& ivText, const QString& fileName, QString* text);

// Two upper-case hex digits per cipher byte. The empty text when the string
// would not decipher to text exactly (bytes 0 to 8, "{cr}" or "{lf}" in it),
// for an empty text, and on any failure.
QString EncryptTextToHex(const QString& keyText, const QString& ivText, const QString& text);
// "{cr}" and "{lf}" in the deciphered text become CR and LF. The empty text
// when a pair of the hex text is not a hexadecimal number.
QString DecryptHexToText(const QString& keyText, const QString& ivText, const QString& hex);

// The customer name in a customer file's name: 'C:\Temp\Client_Acme AB.enc' gives 'Acme'.
QString ClientNameFromFileName(const QString& path);

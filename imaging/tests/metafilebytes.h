#pragma once
// Tiny metafiles written byte by byte: a filled rectangle on a blank page,
// so the readers' output can be checked pixel by pixel.
#include <QByteArray>
#include <QtEndian>

namespace metafilebytes {

inline void Put16(QByteArray* b, int v)
{
    char c[2];
    qToLittleEndian<quint16>(quint16(v), c);
    b->append(c, 2);
}

inline void Put32(QByteArray* b, qint64 v)
{
    char c[4];
    qToLittleEndian<quint32>(quint32(v), c);
    b->append(c, 4);
}

// A placeable WMF of width x height logical units (96 per inch) with the
// whole page filled with `colour` (0x00BBGGRR).
inline QByteArray Wmf(int width, int height, quint32 colour)
{
    QByteArray records;
    auto record = [&](int function, std::initializer_list<int> words, std::initializer_list<qint64> tail = {}) {
        QByteArray params;
        for (int w : words)
            Put16(&params, w);
        for (qint64 t : tail)
            Put32(&params, t);
        Put32(&records, 3 + params.size() / 2);
        Put16(&records, function);
        records += params;
    };
    record(0x020B, {0, 0});                 // window origin
    record(0x020C, {height, width});        // window extent
    {                                       // solid brush of the colour
        QByteArray params;
        Put16(&params, 0);
        Put32(&params, colour);
        Put16(&params, 0);
        Put32(&records, 3 + params.size() / 2);
        Put16(&records, 0x02FC);
        records += params;
    }
    record(0x012D, {0});                    // select it
    {                                       // null pen: style 5
        QByteArray params;
        Put16(&params, 5);
        Put32(&params, 0);
        Put32(&params, 0);
        Put32(&records, 3 + params.size() / 2);
        Put16(&records, 0x02FA);
        records += params;
    }
    record(0x012D, {1});
    record(0x041B, {height, width, 0, 0});  // rectangle bottom, right, top, left
    record(0x0000, {});                     // end

    QByteArray header;
    Put16(&header, 1);
    Put16(&header, 9);
    Put16(&header, 0x0300);
    Put32(&header, (18 + records.size()) / 2);
    Put16(&header, 2);
    Put32(&header, 7);
    Put16(&header, 0);

    QByteArray placeable;
    Put32(&placeable, 0x9AC6CDD7);
    Put16(&placeable, 0);
    Put16(&placeable, 0);
    Put16(&placeable, 0);
    Put16(&placeable, width);
    Put16(&placeable, height);
    Put16(&placeable, 96);
    Put32(&placeable, 0);
    quint16 sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= quint16(quint8(placeable[i]) | (quint8(placeable[i + 1]) << 8));
    Put16(&placeable, sum);
    return placeable + header + records;
}

// An EMF of width x height device pixels whose page is filled with `colour`.
inline QByteArray Emf(int width, int height, quint32 colour)
{
    QByteArray body;
    // brush, select, rectangle, end
    Put32(&body, 39);
    Put32(&body, 24);
    Put32(&body, 1);
    Put32(&body, 0);
    Put32(&body, colour);
    Put32(&body, 0);
    Put32(&body, 37);
    Put32(&body, 12);
    Put32(&body, 1);
    Put32(&body, 37);                       // null pen (stock object 8)
    Put32(&body, 12);
    Put32(&body, 0x80000008);
    Put32(&body, 43);
    Put32(&body, 24);
    Put32(&body, 0);
    Put32(&body, 0);
    Put32(&body, width);
    Put32(&body, height);
    Put32(&body, 14);
    Put32(&body, 20);
    Put32(&body, 0);
    Put32(&body, 16);
    Put32(&body, 20);

    QByteArray header;
    Put32(&header, 1);
    Put32(&header, 88);
    for (int v : {0, 0, width - 1, height - 1})     // bounds
        Put32(&header, v);
    for (int v : {0, 0, width * 2540 / 96, height * 2540 / 96}) // frame, 0.01 mm
        Put32(&header, v);
    Put32(&header, 0x464D4520);
    Put32(&header, 0x10000);
    Put32(&header, 88 + body.size());
    Put32(&header, 6);
    Put16(&header, 2);
    Put16(&header, 0);
    Put32(&header, 0);
    Put32(&header, 0);
    Put32(&header, 0);
    Put32(&header, 1920);
    Put32(&header, 1080);
    Put32(&header, 508);
    Put32(&header, 286);
    return header + body;
}

} // namespace metafilebytes

/*
 * Builds the text lines that carry stripe data to a card printer's encoder and draws them on the
 * card page. MagEncoderInputsOf turns a button's settings into start and stop sequences, filling
 * gaps from a named preset. MagTracksPending decides, before or after the card's objects, whether
 * AddMagData is due. The job's tracksDrawn flag links those two: drawing a track sets it, and once
 * set it prevents a second drawing.
 */
#include "magtracks.h"

#include "engine.h"
#include "geometry.h"
#include "layoutreader.h"
#include "printvalues.h"

#include "foundation/paths.h"
#include "foundation/records.h"

#include <QFileInfo>
#include <QPainter>

// An empty startStopList means there is no active encoder. A missing SendOrder counts as First, so
// the tracks then come before the objects.
bool MagTracksPending(const PrintJob& job, bool last)
{
    const MagEncoderInputs& inputs = job.magEncoder;
    if (job.tracksDrawn || inputs.startStopList.isEmpty())
        return false;
    const QString order = RecordValueNoCase(QStringLiteral("SendOrder"), inputs.record);
    const bool sendLast = order.compare(QLatin1String("Last"), Qt::CaseInsensitive) == 0;
    const bool sendFirst = order.isEmpty() || order.compare(QLatin1String("First"), Qt::CaseInsensitive) == 0;
    return last ? sendLast : sendFirst;
}

int HexColorValue(const QString& text)
{
    const QString hex = text.startsWith(QLatin1Char('$')) ? text.mid(1) : text;
    if (hex.size() != 6)
        return -1;
    bool ok = false;
    const int red = hex.mid(0, 2).toInt(&ok, 16);
    bool okGreen = false;
    const int green = hex.mid(2, 2).toInt(&okGreen, 16);
    bool okBlue = false;
    const int blue = hex.mid(4, 2).toInt(&okBlue, 16);
    if (!ok || !okGreen || !okBlue)
        throw LayoutError(QStringLiteral("\"%1\" är ingen giltig färg").arg(text));
    // Red ends up in the lowest byte: "FF8000" gives 255 + 256 * 128 + 0 = 33023.
    return red + 256 * green + 65536 * blue;
}

void AddMagData(const LayoutLine& header, QPainter& canvas, double xMm, double yMm, PrintJob& job)
{
    const MagEncoderInputs& inputs = job.magEncoder;
    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    QFont font(QStringLiteral("Arial"));
    int points = 12;
    QColor colour(Qt::white);
    const QString fontName = RecordValueNoCase(QStringLiteral("FontName"), inputs.record);
    if (!fontName.isEmpty())
        font.setFamily(fontName);
    if (!RecordValueNoCase(QStringLiteral("FontSize"), inputs.record).isEmpty())
        points = GetRecordInt(QStringLiteral("FontSize"), inputs.record, 12);
    const QString fontColour = RecordValueNoCase(QStringLiteral("FontColor"), inputs.record);
    if (!fontColour.isEmpty()) {
        // A text of the wrong length comes back as -1, whose bits are all set, so the masks give
        // 255 for each part and the colour stays white.
        const int value = HexColorValue(fontColour);
        colour = QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    }
    if (QFileInfo::exists(ResolvePath(EngineFolder() + QStringLiteral("MagPrintRed.txt"))))
        colour = Qt::red;
    // Points become device pixels, so the text keeps its physical size: 12 points at 300 dpi are
    // 50 pixels. Qt does not accept a pixel size of zero, hence the lower bound.
    font.setPixelSize(qMax(1, RoundPx(points * job.deviceDpiY / 72.0)));
    canvas.setFont(font);
    canvas.setPen(colour);
    const QString stop = TabItem(3, inputs.startStopList);
    for (int n = 1; n <= 3; ++n) {
        const QString value = header.value(QStringLiteral("mt%1").arg(n));
        if (value.isEmpty())
            continue;
        job.tracksDrawn = true;
        const QString fixed = TabItem(n - 1, inputs.fixedTracks);
        // A fixed track text replaces the header's text but still gets the start and stop
        // sequences around it.
        QString text = TabItem(n - 1, inputs.startStopList) + (fixed.isEmpty() ? ExpandSpecialText(value, job.record.values) : fixed);
        if (!stop.isEmpty())
            text += stop;
        const int x = RoundPx((xMm + 1) * job.pixelsPerMmX);
        const int y = RoundPx((yMm + (n - 1) * 4) * job.pixelsPerMmY);
        // drawText places the baseline, so the ascent is added to put the top of the line at y.
        // Tracks 1 to 3 start 0, 4 and 8 mm below yMm.
        canvas.drawText(QPoint(x, y + QFontMetrics(font, canvas.device()).ascent()), text);
    }
    canvas.restore();
}

QString MagEncoderPreset(const QString& choice)
{
    const auto record = [](std::initializer_list<std::pair<const char*, const char*>> entries) {
        QString out;
        for (const auto& [key, value] : entries)
            out = SetRecordValue(QLatin1String(key), QString::fromUtf8(value), out);
        return out;
    };
    const QString c = choice.toLower();
    if (c == QLatin1String("datacard"))
        return record({ { "Start1", "~1%" }, { "Start2", "~2;" }, { "Start3", "~3;" }, { "Stop", "?" }, { "Type", "DataCard" } });
    if (c == QLatin1String("fargo"))
        return record({ { "Start1", "~1%" }, { "Start2", "~2;" }, { "Start3", "~3;" }, { "Stop", "?" }, { "Type", "Fargo" } });
    if (c == QLatin1String("zebra"))
        return record({ { "Start1", "~C0&B 1 " }, { "Start2", "~C0&B 2 " }, { "Start3", "~C0&B 3 " }, { "Type", "Zebra" } });
    if (c == QLatin1String("prima 4"))
        return record({ { "Start1", "~?1" }, { "Start2", "~?2" }, { "Start3", "~?3" }, { "Type", "Prima4" } });
    if (c == QLatin1String("magicard"))
        return record({ { "Start1", "~1,BPI210,MPC7,COEH,%" }, { "Start2", "~2,BPI75,MPC5,COEH,;" },
            { "Start3", "~3,BPI210,MPC5,COEH,;" }, { "Stop", "?" }, { "Type", "MagiCard" }, { "SendOrder", "Last" } });
    if (c == QLatin1String("evolis"))
        return record({ { "Start1", "|1" }, { "Start2", "|2" }, { "Start3", "|3" }, { "Stop", "|" }, { "Type", "Evolis" } });
    return {};
}

QString MagEncoderPresetValue(const QString& choice, const QString& key)
{
    const QString preset = MagEncoderPreset(choice);
    const QString value = GetRecordValue(key, preset);
    // A preset holds one Stop for all its tracks: asking "fargo" for Stop1 finds nothing and falls
    // back to "?".
    if (value.isEmpty() && key.left(4).compare(QLatin1String("Stop"), Qt::CaseInsensitive) == 0)
        return GetRecordValue(QStringLiteral("Stop"), preset);
    return value;
}

MagEncoderInputs MagEncoderInputsOf(const QString& settings)
{
    MagEncoderInputs inputs;
    if (GetRecordValue(QStringLiteral("Active"), settings) != QLatin1String("1"))
        return inputs;
    const QString type = GetRecordValue(QStringLiteral("Type"), settings);
    const bool own = type.isEmpty() || type.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0;
    const auto value = [&](const QString& key) {
        const QString mine = GetRecordValue(key, settings);
        // The button's own value wins key by key; an empty or Custom type takes nothing from a
        // preset.
        return own || !mine.isEmpty() ? mine : MagEncoderPresetValue(type, key);
    };
    QString stop = GetRecordValue(QStringLiteral("Stop"), settings);
    if (stop.isEmpty())
        stop = value(QStringLiteral("Stop1"));
    // AddMagData reads items 0 to 2 as start sequences and item 3 as the stop, so the order is
    // fixed. Type Fargo with nothing else set gives "~1%", "~2;", "~3;", "?". The tabs keep the
    // list non-empty even when every sequence is blank, so the encoder still counts as active.
    inputs.startStopList = value(QStringLiteral("Start1")) + QLatin1Char('\t') + value(QStringLiteral("Start2")) + QLatin1Char('\t')
        + value(QStringLiteral("Start3")) + QLatin1Char('\t') + stop + QLatin1Char('\t');
    inputs.record = settings;
    // MagTracksPending reads the order from this record, so the preset's must be copied in;
    // otherwise MagiCard's Last would be taken as First.
    if (GetRecordValue(QStringLiteral("SendOrder"), settings).isEmpty() && !own)
        inputs.record = SetRecordValue(QStringLiteral("SendOrder"), GetRecordValue(QStringLiteral("SendOrder"), MagEncoderPreset(type)), inputs.record);
    return inputs;
}

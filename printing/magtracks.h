#pragma once
// Magnetic-stripe tracks: card printers with an encoder take the track data
// as white text on the card page, each line the encoder's start sequence, the
// track text and its stop sequence. The card's header names the track texts
// (mt1 to mt3, composite texts). Track data opens doors: it is drawn on the
// page and written nowhere else, not to any log.
#include <QString>

class LayoutLine;
class QPainter;

// The engine's encoder inputs; empty start/stop list means no tracks.
struct MagEncoderInputs {
    QString record;        // MagEncoderSettings: FontName, FontSize, FontColor, SendOrder
    QString startStopList; // start 1, start 2, start 3, stop (TAB list)
    QString fixedTracks;   // three fixed track texts replacing the layout's (TAB list)
    bool tracksDrawn = false;
};
MagEncoderInputs& MagEncoder();

// Whether the tracks are still to be drawn for this card, at this point
// ("First" before the objects, "Last" after them).
bool MagTracksPending(bool last);
void AddMagData(const LayoutLine& header, QPainter& canvas, double xMm, double yMm);

QString MagEncoderPreset(const QString& choice);
QString MagEncoderPresetValue(const QString& choice, const QString& key);
// RRGGBB (an optional leading "$") as a Windows colour; -1 when not six
// characters long. Non-hex digits throw LayoutError.
int HexColorValue(const QString& text);
// The encoder inputs for a printer button's MagEncode settings (own
// sequences, or the preset's when none are given); empty when not active.
MagEncoderInputs MagEncoderInputsOf(const QString& settings);

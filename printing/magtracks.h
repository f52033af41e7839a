#pragma once
// Magnetic-stripe tracks: card printers with an encoder take the track data
// as white text on the card page, each line the encoder's start sequence, the
// track text and its stop sequence. The card's header names the track texts
// (mt1 to mt3, composite texts). Track data opens doors: it is drawn on the
// page and written nowhere else, not to any log.
#include "engine.h"

#include <QString>

class LayoutLine;
class QPainter;

// Whether the job's tracks are still to be drawn for this card, at this
// point ("First" before the objects, "Last" after them).
bool MagTracksPending(const PrintJob& job, bool last);
// Draws the tracks the header names with the job's encoder inputs.
void AddMagData(const LayoutLine& header, QPainter& canvas, double xMm, double yMm, PrintJob& job);

QString MagEncoderPreset(const QString& choice);
QString MagEncoderPresetValue(const QString& choice, const QString& key);
// RRGGBB (an optional leading "$") as a Windows colour; -1 when not six
// characters long. Non-hex digits throw LayoutError.
int HexColorValue(const QString& text);
// The encoder inputs for a printer button's MagEncode settings (own
// sequences, or the preset's when none are given); empty when not active.
MagEncoderInputs MagEncoderInputsOf(const QString& settings);

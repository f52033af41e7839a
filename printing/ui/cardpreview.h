#pragma once
// The live picture of the card in the visit dialog: the layout is read once
// when the dialog picks it, and every typed value, date part and picture is
// drawn into it by the print engine's one renderer as it arrives.
#include "records/ui/visitdialoghooks.h"

#include <memory>

// The preview the visit dialog asks for; the desk calls this once at start-up.
void InstallVisitCardPreview();

// A preview of its own, for callers that hold one per window.
std::unique_ptr<CardPreview> NewPanelCardPreview();

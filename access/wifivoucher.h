#pragma once
// The guest Wi-Fi voucher through the print engine: the card layout of the
// settings filled with the visit's values and the five Wlan fields, on the
// named printer (an absolute path ending in ".pdf" writes that PDF file
// instead), or in the preview when Printer is empty. Left and Top are
// millimetres (decimal comma or point); Orientation 1 portrait, 2 landscape,
// anything else the printer's own.
#include "access/wifi.h"

// The print hooks of the Wi-Fi commands; runs on the user-interface thread.
WifiPrintHooks WifiVoucherPrintHooks(const QString& layoutFolder);

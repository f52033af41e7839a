#pragma once
// The package constants and chip layout password of the chip layout tests.
#include "foundation/package.h"
#include "layout/chiplayout.h"

inline void UseChipTestSettings()
{
    PackageSettings s;
    s.PackageKey = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    s.PackageIv = QStringLiteral("0123456789abcdef");
    s.DigestKey = QStringLiteral("0123456789").repeated(5) + QStringLiteral("uvwxyz");
    s.DigestIv = QStringLiteral("fedcba9876543210");
    s.CheckText = QStringLiteral("ZzCheck1");
    SetPackageSettings(s);
    SetChipLayoutPackagePassword(QStringLiteral("ChipPaket-2026!x"));
}

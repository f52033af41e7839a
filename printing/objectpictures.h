#pragma once
// Pictures, photos, signatures and barcodes of a layout: how each reaches the
// object's rectangle on the device.
#include <QImage>
#include <QString>
#include <QStringList>

#include "imaging/imagefiles.h"

class Layout;
struct ObjectContext;

void DrawLayoutPicture(ObjectContext& object);
// Draws a picture the object holds; fileName names its file (empty for
// the record's photo and signature).
void DrawLayoutImage(ObjectContext& object, Picture picture, const QString& fileName);
void DrawLayoutBarcode(ObjectContext& object, int type, const QString& text, int angle);
QString PlesseyCheckCharacters(const QString& text);
// Whether a picture of the layout blends with what lies under it.
bool LayoutNeedsShadowPage(const Layout& layout);

/*
 * Fills colour combo boxes and converts between their items and colour numbers. The item position
 * gives a standard colour, while the box's tooltip holds the current colour as hex text, which the
 * swatch of the choose item is painted from. Choosing a colour goes through one shared chooser
 * function if set, otherwise through Qt's dialog.
 */
#include "editor/ui/colourboxes.h"

#include "editor/propertypages.h"

#include <QColorDialog>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>

namespace {

ColourChooser& chooser()
{
    static ColourChooser c;
    return c;
}

QColor qcolour(int colour)
{
    // Red is the lowest byte, then green, then blue, so 255 is pure red. ChooseColour packs its
    // result in the same order.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QIcon swatch(std::optional<int> colour)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(colour ? QBrush(qcolour(*colour)) : QBrush(Qt::NoBrush));
    // With a pen one pixel wide, a rectangle of size 11 covers all 12 pixels of the pixmap.
    p.drawRect(0, 0, 11, 11);
    return QIcon(pixmap);
}

int firstNamed(const QComboBox* box)
{
    for (int i = 0; i < box->count(); ++i) {
        const QString text = box->itemText(i);
        // Items starting with one of these marks are not colours. Extra items need such a mark, or
        // they would be taken for the first named colour and shift every index.
        if (!text.startsWith(QLatin1Char('(')) && !text.startsWith(QLatin1Char('#')) && !text.startsWith(QLatin1Char('_')))
            return i;
    }
    return 0;
}

int customItem(const QComboBox* box)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).contains(QLatin1String("...")))
            return i;
    }
    return -1;
}

} // namespace

QStringList NamedColourItems()
{
    // The order is fixed: position i here is coloured by StandardColourValue(i) and turned back
    // into a colour by position.
    return { QStringLiteral("Svart"), QStringLiteral("Rödgul"), QStringLiteral("Grön"), QStringLiteral("Olivgrön"),
        QStringLiteral("Marinblå"), QStringLiteral("Lila"), QStringLiteral("Blågrön"), QStringLiteral("Grå"),
        QStringLiteral("Ljusgrå"), QStringLiteral("Röd"), QStringLiteral("Gröngul"), QStringLiteral("Gul"),
        QStringLiteral("Blå"), QStringLiteral("Magenta"), QStringLiteral("Turkos"), QStringLiteral("Vit") };
}

void FillColourBox(QComboBox* box, bool withNone, const QStringList& extraItems)
{
    box->clear();
    if (withNone)
        box->addItem(swatch(std::nullopt), QStringLiteral("(Ingen)"));
    for (const QString& item : extraItems)
        box->addItem(item);
    const QStringList named = NamedColourItems();
    for (int i = 0; i < named.size(); ++i)
        box->addItem(swatch(StandardColourValue(i)), named[i]);
    box->addItem(swatch(0), QStringLiteral("Välj..."));
    // A tooltip already set is kept, so refilling a box does not lose its colour.
    if (box->toolTip().isEmpty())
        box->setToolTip(QStringLiteral("000000"));
}

void SetColourChooser(ColourChooser c)
{
    chooser() = std::move(c);
}

std::optional<int> ChooseColour(int current, QWidget* parent)
{
    // A chooser that has been set replaces the dialog completely, including its answer for a
    // cancelled choice.
    if (chooser())
        return chooser()(current, parent);
    QColorDialog dialog(qcolour(current == kNoColour ? 0 : current), parent);
    QColorDialog::setCustomColor(0, qcolour(current == kNoColour ? 0 : current));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QColor c = dialog.selectedColor();
    // Red 255, green 128 and blue 0 give 255 + 128 x 256 = 33023.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// Reading the colour can open a dialog: with the choose item selected, the user is asked, and
// cancelling returns the current colour.
int ComboColour(QComboBox* box, int current)
{
    const int index = box->currentIndex();
    const QString text = box->itemText(index);
    if (index < 0 || text.startsWith(QLatin1Char('(')) || text.startsWith(QLatin1Char('#')) || text.startsWith(QLatin1Char('_')))
        return kNoColour;
    if (text.contains(QLatin1String("..."))) {
        const std::optional<int> chosen = ChooseColour(current, box);
        if (!chosen)
            return current;
        // The tooltip must be set before the swatch is refreshed, since the swatch is painted from
        // it.
        box->setToolTip(ColourHex(*chosen));
        RefreshCustomSwatch(box);
        return *chosen;
    }
    // In a box with (Ingen) on top the first named item is 1, so Röd at index 10 gives standard
    // colour 9.
    return StandardColourValue(index - firstNamed(box));
}

QString ComboColourHex(QComboBox* box, int current)
{
    const int colour = ComboColour(box, current);
    return colour == kNoColour ? QStringLiteral("FFFFFF") : ColourHex(colour);
}

int ColourItemIndex(int colour, const QComboBox* box)
{
    if (colour == kNoColour) {
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemText(i).startsWith(QLatin1Char('(')))
                return i;
        }
        return 0;
    }
    const int standard = StandardColourIndex(colour);
    if (standard >= 0)
        return firstNamed(box) + standard;
    const int custom = customItem(box);
    // A colour outside the standard ones selects the choose item, or the first item if the box has
    // none.
    return custom < 0 ? 0 : custom;
}

void SelectColourItem(QComboBox* box, int colour)
{
    // Set before the index changes, so that slots run by that change already find the new tooltip.
    box->setToolTip(ColourHex(colour));
    box->setCurrentIndex(ColourItemIndex(colour, box));
    RefreshCustomSwatch(box);
}

void SelectColourItemHex(QComboBox* box, const QString& rrggbb)
{
    // A text that cannot be read as a colour selects black.
    SelectColourItem(box, ColourOfHex(rrggbb).value_or(0));
}

bool IsNoColourItem(const QComboBox* box)
{
    // Narrower than the test in ComboColour, which also returns no colour for items starting with
    // # or _.
    return box->currentText().startsWith(QLatin1Char('('));
}

void RefreshCustomSwatch(QComboBox* box)
{
    const int custom = customItem(box);
    if (custom >= 0)
        box->setItemIcon(custom, swatch(ColourOfHex(box->toolTip()).value_or(0)));
}

/*
 * Builds an entry form from a layout file. BuildFormFromLayoutFile reads the file and hands the
 * layout to Builder, which takes its lines in order and makes labels, edit boxes, pictures and
 * shapes as children of the given area. The first line that cannot be used ends the work: its
 * reason is left in fault_, the widgets made so far are deleted and the caller gets the line's
 * number with the reason. Field numbers travel with the widgets as control tags and field names as
 * object names.
 */
#include "records/ui/interfaceform.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>

#include "foundation/records.h"
#include "foundation/text.h"
#include "layout/layout.h"
#include "layout/layoutfile.h"
#include "layout/layoutline.h"
#include "layout/layoutunits.h"
#include "records/ui/fieldproperties.h"

namespace {

// The shapes of the entry form: rectangle, ellipse and the four lines.
class EntryShape : public QWidget {
public:
    EntryShape(QWidget* parent, int figure, QColor fill, QColor pen, int penWidth)
        : QWidget(parent)
        , figure_(figure)
        , fill_(fill)
        , pen_(pen)
        , penWidth_(penWidth)
    {
        // Clicks pass through to what lies beneath, so a frame drawn over a box does not block it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(pen_.isValid() ? QPen(pen_, penWidth_) : QPen(Qt::NoPen));
        p.setBrush(fill_.isValid() ? QBrush(fill_) : QBrush(Qt::NoBrush));
        // Keeps the drawing inside the widget: Qt puts the pen on both sides of the edge, so the
        // rectangle shrinks by the pen's width. In a widget 20 wide with a pen of 3, left goes
        // from 0 to 1 and right from 19 to 17, and the outline covers 0 to 19.
        const QRect r = rect().adjusted(penWidth_ / 2, penWidth_ / 2, -(penWidth_ + 1) / 2, -(penWidth_ + 1) / 2);
        switch (figure_) {
        case 1: p.drawEllipse(r); break;
        case 2: p.drawLine(r.left(), r.center().y(), r.right(), r.center().y()); break;
        case 3: p.drawLine(r.center().x(), r.top(), r.center().x(), r.bottom()); break;
        case 4: p.drawLine(r.topLeft(), r.bottomRight()); break;
        case 5: p.drawLine(r.bottomLeft(), r.topRight()); break;
        default: p.drawRect(r); break;
        }
    }

private:
    int figure_;
    QColor fill_, pen_;
    int penWidth_;
};

// Windows colour value: red in the lowest byte.
QColor colourOf(int value)
{
    // A negative value gives an invalid colour, which EntryShape paints as nothing. Otherwise 255
    // is pure red and 16711680 pure blue; bits above the lowest 24 are ignored.
    if (value < 0)
        return QColor();
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Good for one build: made_ and names_ are not emptied between runs. The area owns the widgets, so
// they outlive the Builder.
class Builder {
public:
    Builder(QWidget* area, const QString& captions, QMenu* popup)
        : area_(area)
        , captions_(captions)
        , popup_(popup)
    {
    }

    bool build(const Layout& layout, QString* error)
    {
        int index = 0;
        for (const LayoutObject& object : layout.lines()) {
            if (!line(object, index++, layout)) {
                for (const QPointer<QWidget>& w : made_)
                    delete w.data();
                if (error)
                    *error = QStringLiteral("Rad %1: %2").arg(index).arg(fault_);
                return false;
            }
        }
        return true;
    }

private:
    QString v(const LayoutLine& line, const char* key) const { return line.value(QLatin1String(key)).left(255); }

    bool px(const LayoutLine& line, const char* key, int& pixels)
    {
        if (LayoutTextToPixels(v(line, key), pixels))
            return true;
        fault_ = QStringLiteral("\"%1\" är inget tal i %2").arg(v(line, key), QLatin1String(key));
        return false;
    }

    // Unlike px, where an empty text is 0, an empty number fails unless emptyAllowed is set;
    // emptyValue then takes its place.
    bool integer(const LayoutLine& line, const char* key, int& value, bool emptyAllowed, int emptyValue = 0)
    {
        const QString text = v(line, key).trimmed();
        if (text.isEmpty() && emptyAllowed) {
            value = emptyValue;
            return true;
        }
        bool ok = false;
        value = text.toInt(&ok);
        if (!ok)
            fault_ = QStringLiteral("\"%1\" är inget heltal i %2").arg(text, QLatin1String(key));
        return ok;
    }

    bool font(const LayoutLine& line, QWidget* w, bool styleRequired)
    {
        QFont f = w->font();
        if (!v(line, "fnm").isEmpty())
            f.setFamily(v(line, "fnm"));
        if (!v(line, "fsz").isEmpty()) {
            int height = 0;
            if (!px(line, "fsz", height))
                return false;
            // Qt takes only pixel sizes above 0, so an empty or zero size keeps the widget's own.
            if (height > 0)
                f.setPixelSize(height);
        }
        int style = 0;
        if (!integer(line, "fst", style, !styleRequired))
            return false;
        // Style 1 is bold, 2 italic and 3 both; other numbers give plain text.
        f.setBold(style == 1 || style == 3);
        f.setItalic(style == 2 || style == 3);
        w->setFont(f);
        int colour = 0;
        if (!integer(line, "col", colour, true, 0))
            return false;
        QPalette palette = w->palette();
        // Labels draw with WindowText and edit boxes with Text, so both are set to serve either
        // kind of widget.
        palette.setColor(QPalette::WindowText, colourOf(colour));
        palette.setColor(QPalette::Text, colourOf(colour));
        w->setPalette(palette);
        return true;
    }

    template <class W> W* make()
    {
        auto* w = new W(area_);
        // Listed before anything can fail, so that build can delete a half-finished widget.
        made_ << w;
        return w;
    }

    // Names are compared without regard to case. The la and ed prefixes keep a field's label and
    // box apart, so a clash means that two data fields share a name.
    bool uniqueName(QWidget* w, const QString& name)
    {
        if (names_.contains(name.toLower())) {
            fault_ = QStringLiteral("två fält heter %1").arg(name);
            return false;
        }
        names_.insert(name.toLower());
        w->setObjectName(name);
        return true;
    }

    bool line(const LayoutObject& object, int index, const Layout& layout)
    {
        const LayoutLine& l = object.line();
        const QString typ = l.typ();
        if (typ == QStringLiteral("csz")) {
            int w = 0, h = 0;
            if (!px(l, "wid", w) || !px(l, "hei", h))
                return false;
            area_->resize(w, h);
            return true;
        }
        // Other line types make no widget and are not an error, but they still count in index.
        if (typ != QStringLiteral("ftx") && typ != QStringLiteral("dfl") && typ != QStringLiteral("fim")
            && typ != QStringLiteral("shp"))
            return true;
        int left = 0, top = 0;
        if (!px(l, "lft", left) || !px(l, "top", top))
            return false;
        if (typ == QStringLiteral("ftx"))
            return fixedText(l, left, top);
        if (typ == QStringLiteral("dfl"))
            return dataField(l, left, top, index);
        int width = 0, height = 0;
        if (!px(l, "wid", width) || !px(l, "hei", height))
            return false;
        if (typ == QStringLiteral("fim"))
            return picture(l, QRect(left, top, width, height), layout);
        return shape(l, QRect(left, top, width, height));
    }

    bool fixedText(const LayoutLine& l, int left, int top)
    {
        const QString dat = v(l, "dat");
        if (dat.left(10).compare(QStringLiteral("!!Tabinfo:"), Qt::CaseInsensitive) == 0)
            return true;
        auto* label = make<QLabel>();
        label->move(left, top);
        if (!font(l, label, true))
            return false;
        const QString align = v(l, "ali").toLower();
        label->setAlignment(align == QStringLiteral("center") ? Qt::AlignHCenter
                : align == QStringLiteral("right")            ? Qt::AlignRight
                                                              : Qt::AlignLeft);
        int number = -1;
        QString caption = dat;
        const qsizetype colon = dat.indexOf(QLatin1Char(':'));
        // A number before the first colon is the field number: 12:Namn gives tag 12 and the text
        // Namn. A doubled colon is a literal one, so 12::30 shows 12:30 with tag -1. A bare 12:
        // takes the twelfth of captions_.
        if (colon >= 0 && IsIntegerText(dat.left(colon)) && dat.mid(colon, 2) != QStringLiteral("::")) {
            number = dat.left(colon).toInt();
            caption = dat.mid(colon + 1);
            if (caption.isEmpty() && !captions_.isEmpty())
                caption = TabField(number - 1, captions_);
        }
        label->setText(caption.replace(QStringLiteral("::"), QStringLiteral(":")));
        label->adjustSize();
        SetControlTag(label, number);
        label->show();
        return true;
    }

    bool dataField(const LayoutLine& l, int left, int top, int index)
    {
        QString field = v(l, "dat");
        // The text from [DB] on is dropped. What is left, a number before a colon included, is the
        // key into captions_ and the base of the object names.
        const qsizetype db = field.indexOf(QStringLiteral("[DB]"), 0, Qt::CaseInsensitive);
        if (db >= 0)
            field = field.left(db);
        const QString numberText = field.contains(QLatin1Char(':')) ? field.left(field.indexOf(QLatin1Char(':'))) : field;
        // The number comes from the text before the first colon, or from the whole text: 3:Namn
        // and 3 both give 3. Without one the line's position counted from 0 is used, so Namn on
        // the fifth line gets 4.
        int number = IsIntegerText(numberText) ? numberText.toInt() : -1;
        if (number == -1 && index >= 0)
            number = index;
        int width = 0, height = 0;
        if (!px(l, "wid", width) || !px(l, "hei", height))
            return false;
        int offset = 0;
        QLabel* label = nullptr;
        if (v(l, "lon") == QStringLiteral("1")) {
            label = make<QLabel>();
            label->move(left, top);
            if (!font(l, label, false))
                return false;
            // The caption is sought in three places: the line's lfx, then captions_ under the
            // field's name, then captions_ by position, where number 3 takes the item at index 2.
            QString caption = v(l, "lfx");
            if (caption.isEmpty())
                caption = GetRecordValue(field, captions_);
            if (caption.isEmpty() && number > 0)
                caption = TabField(number - 1, captions_);
            label->setText(caption);
            label->adjustSize();
            SetControlTag(label, number);
            if (!field.isEmpty() && !uniqueName(label, QStringLiteral("la") + EncodeIdentifierChars(field)))
                return false;
            label->show();
            offset = label->height() + 2;
        }
        QWidget* box = nullptr;
        if (v(l, "mul") == QStringLiteral("1")) {
            auto* memo = make<QPlainTextEdit>();
            // The label takes its room from the memo: with a height of 60 and a label 16 high,
            // offset is 18 and 42 remain. The memo never gets lower than 10.
            memo->setGeometry(left, top + offset, width, qMax(10, height - offset));
            box = memo;
        } else {
            auto* edit = make<QLineEdit>();
            edit->move(left, top + offset);
            edit->resize(width, edit->sizeHint().height());
            box = edit;
        }
        if (!font(l, box, false))
            return false;
        int background = 0;
        if (!integer(l, "bcl", background, true, -1))
            return false;
        if (background >= 0) {
            QPalette palette = box->palette();
            palette.setColor(QPalette::Base, colourOf(background));
            box->setPalette(palette);
        }
        SetControlTag(box, number);
        if (popup_) {
            box->setContextMenuPolicy(Qt::CustomContextMenu);
            // The Builder is gone when the menu is asked for, so the handler captures the pointer
            // itself and not this. The menu stays the caller's and must live as long as the boxes.
            QMenu* popup = popup_;
            QObject::connect(box, &QWidget::customContextMenuRequested, box,
                [popup, box](const QPoint& at) { popup->popup(box->mapToGlobal(at)); });
        }
        if (!field.isEmpty() && !uniqueName(box, QStringLiteral("ed") + EncodeIdentifierChars(field)))
            return false;
        if (label)
            label->setBuddy(box);
        box->show();
        return true;
    }

    bool picture(const LayoutLine& l, const QRect& r, const Layout& layout)
    {
        int angle = 0;
        if (!integer(l, "ang", angle, true, 0))
            return false;
        auto* image = make<QLabel>();
        image->setGeometry(r);
        image->setScaledContents(true);
        const QString dat = v(l, "dat");
        const QString ext = FileExtNoDotLower(dat);
        QImage picture;
        // Other file types, and data that does not load, leave an empty label in place without
        // failing the line.
        if (ext == QStringLiteral("jpg") || ext == QStringLiteral("jpeg") || ext == QStringLiteral("bmp"))
            picture.loadFromData(layout.picture(dat));
        // Turned before it is stretched to fill the frame: 40 by 20 turned by 90 becomes 20 by 40,
        // and is then scaled without keeping its proportions. Other angles are ignored.
        if (!picture.isNull() && (angle == 90 || angle == 180 || angle == 270))
            picture = picture.transformed(QTransform().rotate(angle));
        if (!picture.isNull())
            image->setPixmap(QPixmap::fromImage(picture));
        SetControlTag(image, -1);
        image->show();
        return true;
    }

    bool shape(const LayoutLine& l, const QRect& r)
    {
        int figure = 0, fill = 0, pen = 0, penWidth = 1;
        // Both colours must be given, -1 meaning none; the figure may be left out and is then a
        // rectangle.
        if (!integer(l, "knd", figure, true, 0) || !integer(l, "bcl", fill, false) || !integer(l, "pcl", pen, false))
            return false;
        if (!v(l, "psz").isEmpty() && !px(l, "psz", penWidth))
            return false;
        auto* w = new EntryShape(area_, figure >= 2 && figure <= 5 ? figure : figure == 1 ? 1 : 0,
            fill == -1 ? QColor() : colourOf(fill), pen == -1 ? QColor() : colourOf(pen), qMax(1, penWidth));
        made_ << w;
        w->setGeometry(r);
        SetControlTag(w, -1);
        w->show();
        return true;
    }

    static QString FileExtNoDotLower(const QString& name)
    {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return dot < 0 ? QString() : name.mid(dot + 1).toLower();
    }

    QWidget* area_;
    QString captions_;
    QMenu* popup_;
    QList<QPointer<QWidget>> made_;
    QSet<QString> names_;
    QString fault_;
};

} // namespace

bool LayoutTextToPixels(const QString& text, int& pixels)
{
    // Blank text counts as 0. On a text that does not parse, pixels is left untouched.
    if (text.trimmed().isEmpty()) {
        pixels = 0;
        return true;
    }
    const std::optional<Length> length = Length::parse(text);
    if (!length)
        return false;
    pixels = length->editorPixels();
    return true;
}

bool BuildFormFromLayoutFile(const QString& fileName, QWidget* area, const QString& captions, QMenu* popup,
    QString* error)
{
    Layout layout;
    QList<LayoutIssue> issues;
    if (!ReadLayoutFile(fileName, &layout, &issues, error))
        return false;
    // The entry form reads fewer keys than a card does (a fixed text sizes
    // itself, so it needs no width): its own rules decide about each line,
    // the file as a whole must have read.
    for (const LayoutIssue& issue : issues) {
        if (issue.line == 0) {
            if (error)
                *error = issue.message;
            return false;
        }
    }
    Builder builder(area, captions, popup);
    return builder.build(layout, error);
}

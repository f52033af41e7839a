#pragma once
// VryLabel reports the mouse entering and leaving it (link-like labels that
// change colour under the mouse); VryPanel does the same and can be
// transparent, showing what lies under it on its parent.
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>

class VryLabel : public QLabel {
    Q_OBJECT
public:
    explicit VryLabel(QWidget* parent = nullptr);
    explicit VryLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void mouseEnter(VryLabel* sender);
    void mouseLeave(VryLabel* sender);
    void clicked(VryLabel* sender);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// An ordinary panel paints its colour, a raised bevel and its caption centred;
// a transparent one paints nothing of its own, so the parent and the widgets
// under it show through (its children still draw themselves).
class VryPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool transparent READ transparent WRITE setTransparent)
public:
    explicit VryPanel(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    bool transparent() const { return transparent_; }
    void setTransparent(bool on);

signals:
    void mouseEnter(VryPanel* sender);
    void mouseLeave(VryPanel* sender);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
    bool transparent_ = false;
};

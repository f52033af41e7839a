#pragma once
// "Inställningar för magnetkodare": a printer button's encoder type, its own
// start and stop sequences per track, and whether encoding is on. The preset
// page only shows a preset's sequences; the record is always written from the
// own-sequence fields and the type name.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStackedWidget;

class MagEncoderDialog : public QDialog {
    Q_OBJECT

public:
    explicit MagEncoderDialog(const QString& record, QWidget* parent = nullptr);
    // The record as OK writes it.
    QString record() const;
    // The preset page's start and stop fields of track n (1..3).
    QString presetStart(int track) const;
    QString presetStop(int track) const;

    // The dialog's own widgets; tests reach them through this accessor and
    // nothing else does.
    struct Testing;

private:
    void typeChanged(int index);

    QString original_;
    QComboBox* cbType_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLineEdit* start_[3] = {};
    QLineEdit* stop_[3] = {};
    QLineEdit* presetStart_[3] = {};
    QLineEdit* presetStop_[3] = {};
    QCheckBox* ckActive_ = nullptr;
};

// True when the user confirmed; the record is then rewritten.
bool EditMagEncoderSettings(QString& record);

#pragma once
// The person status dialog "Personstatus": normal or blocked.
#include <QString>

#include "foundation/ui/gendialogs.h"

class QComboBox;
class QPushButton;

class TdlgPersonAlert : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgPersonAlert(QWidget* parent = nullptr);

    void setBlocked(bool blocked);
    bool blocked() const;

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QComboBox* cbStatus = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// True on OK, the record then replaced: empty for "Normal", a new block by
// the given user at the present time for "Spärrad". Cancel leaves it as it was.
bool EditPersonStatus(QString& record, const QString& userId, const QString& userName);

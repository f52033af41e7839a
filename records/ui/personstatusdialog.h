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
    QComboBox* cbStatus;
    QPushButton* btOK;
    QPushButton* btCancel;
};

// True on OK, the record then replaced: empty for "Normal", a new block by
// the given user at the present time for "Spärrad". Cancel leaves it as it was.
bool EditPersonStatus(QString& record, const QString& userId, const QString& userName);

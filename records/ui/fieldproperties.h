#pragma once
// The field property context of one dialog: it reads the dialog's property
// file when the dialog opens, turns chosen field edits into typed fields
// (person number, drop-down list, date, counter, multiple choice, default
// text, random number, check box, note) by a companion control beside or
// over the edit, checks required and unique fields on OK, and writes the file
// when the dialog closes.
//
// Each dialog owns its own context, so a recipient dialog opened from the
// visit dialog has its own rules and leaves the visit dialog's alone. The
// edit always keeps the field's value as text; companions only show and
// change that text. The context follows every field edit's changes itself.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "records/propertyfile.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class TdlgProperty;

// The legacy number a control carries (its "Tag" property); -1 for none.
int ControlTag(const QObject* control);
void SetControlTag(QObject* control, int tag);

class FieldPropertyContext : public QObject {
    Q_OBJECT
public:
    explicit FieldPropertyContext(QWidget* form);
    ~FieldPropertyContext() override;

    // Closes an open context first; a missing file opens an empty context.
    void open(const QString& path, const QList<QWidget*>& containers);
    bool isOpen() const { return open_; }
    QString path() const { return file_.path(); }
    QWidget* form() const { return form_; }

    // The field edits of the context, in component order.
    QList<QLineEdit*> fields() const;
    bool isField(const QObject* control) const;
    QString fieldKey(const QLineEdit* edit) const;
    QString fieldName(const QLineEdit* edit) const; // the name part; empty when the number decides
    QLabel* fieldLabel(const QLineEdit* edit) const;

    QString header() const { return header_; }
    void setHeader(const QString& header) { header_ = header; }
    QString findPropertyLine(const QLineEdit* edit) const;

    void applyAll();
    void applyProperty(const QString& propertyText, QLineEdit* edit);
    // Removes the typed behaviour: the edit is a plain field again.
    void resetField(QLineEdit* edit);
    void applyNewRecordDefaults();
    void syncCompanions();
    void syncCompanion(QLineEdit* edit);
    void alignCompanion(QLineEdit* edit);

    QWidget* companion(const QLineEdit* edit) const;
    QLineEdit* editOf(const QObject* control) const; // FieldEditOf
    QString propertyText(const QLineEdit* edit) const; // empty when untyped
    void setPropertyText(QLineEdit* edit, const QString& text);
    int propertyType(const QObject* editOrCompanion) const;
    QString flags(const QObject* editOrCompanion) const;

    void editChanged(QLineEdit* edit); // FieldEditChanged
    void exitOf(QWidget* control); // FieldExitOf
    // The property editor on the control's field; true on OK.
    bool editFieldProperty(QWidget* control);

    // The first enabled, visible, empty required field stops OK.
    bool checkRequiredFields(bool quiet);
    // Every date field without its own format holds a date the check
    // accepts, or nothing; else the first that does not stops OK, named.
    bool checkDateFields();
    // Fields marked unique and unique counters: inUse(field key, value)
    // tells whether another record holds the value. The first taken value
    // stops OK with a message naming the field.
    bool checkUniqueFields(const std::function<bool(const QString&, const QString&)>& inUse, bool quiet);
    // The counters whose numbers this record took: to advance once saved.
    QList<CounterUse> counterUses() const;

    // Writes the file when it changed and ends the context. False with the
    // reason when it could not be written (the dialog goes on).
    bool close(QString* error = nullptr);

    QComboBox* comboOf(const QLineEdit* edit) const;
    int markerImage(const QLineEdit* edit) const; // person-number marker shown

private:
    struct Companion {
        QPointer<QWidget> widget;
        QString text; // the property text as applied (flags included)
        int type = -1;
        int marker = 0;
        QString proposedCounter; // the counter value a new record was given
    };

    bool eventFilter(QObject* watched, QEvent* event) override;
    void watch(QLineEdit* edit);
    void freeCompanion(QLineEdit* edit);
    void buildCompanion(QLineEdit* edit, Companion& c);
    void setMarker(QLineEdit* edit, int image);
    void comboChanged(QLineEdit* edit, bool typed);
    void choiceClicked(QLineEdit* edit);
    void markerClicked(QLineEdit* edit, Qt::MouseButton button);
    void doubleClicked(QLineEdit* edit);
    bool keyDown(QLineEdit* edit, int key, const QString& typed);
    void fieldExit(QLineEdit* edit);
    void fieldEnter(QLineEdit* edit);
    void setEditState(QLineEdit* edit, bool readOnly);
    void applyCaseMode(QLineEdit* edit);
    QString serialized(const QLineEdit* edit) const;
    QStringList comboValues(const QLineEdit* edit) const;

    QPointer<QWidget> form_;
    QList<QPointer<QWidget>> containers_;
    PropertyFile file_;
    QString header_;
    bool open_ = false;
    bool writing_ = false; // the context writes an edit itself
    QHash<const QLineEdit*, Companion> companions_;
    QHash<const QObject*, QLineEdit*> editOfCompanion_;
    QList<QPointer<QLineEdit>> watched_;
    TdlgProperty* editor_ = nullptr;
};

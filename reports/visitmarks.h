#pragma once
// The marking of rows in the current and period visit lists: plain, Shift
// and Ctrl clicks mark rows (1-based row numbers), a double-click selects
// every row whose value of the clicked column matches (check-in and
// check-out times by their date), and the status column shows a picture and
// a text per visit state. Pure logic; the form draws what it says.
#include <QList>
#include <QString>

class Dataset;

struct VisitListStatusLook {
    int picture = 0;
    QString text;
};
// The picture and text of a visit's status; gilttom and now are visit time texts.
VisitListStatusLook VisitStatusLookOf(const QString& status, const QString& giltTom, const QString& now);

// Whether a row's value matches the same-value selection of the field.
bool SameValueMatches(const QString& field, const QString& selected, const QString& value);

class VisitMarks {
public:
    // Returns whether the grid must be redrawn.
    bool click(int row, bool shift, bool ctrl);
    void clear();
    bool isMarked(int row) const { return marks_.contains(row); }
    const QList<int>& marks() const { return marks_; }
    int anchor() const { return anchor_; }

    // The same-value selection of the field on the current row's value.
    void selectSameValue(const QString& field, const QString& value, const Dataset& rows);
    bool hasSameValue() const { return !sameField_.isEmpty(); }
    bool matchesSameValue(const Dataset& rows, int row) const; // row 0-based
    int sameValueCount() const { return sameCount_; }
    QString sameField() const { return sameField_; }

    // "%d markerade av %d": the marks plus the same-value rows (1 when none).
    QString countText(int rowCount) const;

private:
    QList<int> marks_;
    int anchor_ = 1;
    QString sameField_;
    QString sameValue_;
    int sameCount_ = 0;
};

#pragma once
// "Autentisiera besök": the areas and, for the current one, its
// responsible recipients with their relation properties.
#include <QDialog>

#include <functional>

class QTableWidget;
class QToolButton;

class TdlgArea : public QDialog {
    Q_OBJECT

public:
    explicit TdlgArea(QWidget* parent = nullptr);
    void LoadAreas(int areaId);
    void LoadResponsibles(int areaId);
    int currentAreaId() const;
    QString currentResponsible() const;

    void newArea();
    void renameArea();
    void deleteArea();
    void addResponsible();
    void removeResponsible();
    void removeAllResponsibles();
    void editProperties();

private:
    void UpdateButtons();
    bool hasProperties_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTableWidget *DBGrid1, *DBGrid2;
        QToolButton *btNew, *btEdit, *btDelete, *btAdd, *btRemove, *btProperty;
    } ui_;
};

void EditAreas(QWidget* parent = nullptr);
// ";"-separated properties record in and out; true on OK.
bool EditAreaRelationProperties(QString& properties, QWidget* parent = nullptr);

#pragma once
// The capture settings dialog "Importera bild" (the method and source of the
// photo and of the signature, the rotation, the picture size, whether one
// scan is split into both, the image folder) and the image size dialog
// "Bildstorlek" it opens for the proportion text.
//
// The device lists come from the scanner connection and, for the live and
// plug-in sources, from CaptureSources(). A stored device that is not
// connected now stays listed, marked "(inte ansluten)", so confirming the
// dialog keeps it rather than changing the method.
#include "imaging/capture.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class SplitSample;

// The lists the dialog offers; the defaults ask the installed sources.
struct CaptureDeviceLists {
    QStringList dsSources;
    QStringList videoDrivers;
    QStringList scanners;
};
CaptureDeviceLists ConnectedCaptureDevices();

// Whether a plug-in's version text is above the given one, compared as
// numbers ("10.1" is above "2.00").
bool PluginVersionAbove(const QString& version, const QString& than);

// The marking of a stored device that is not connected now.
QString NotConnectedSuffix();

class TdlgImportImageSettings : public QDialog {
    Q_OBJECT
public:
    TdlgImportImageSettings(const CaptureSettings& settings, const CaptureDeviceLists& devices, QWidget* parent = nullptr);

    // The settings as confirmed (the dialog's state on OK).
    CaptureSettings confirmed() const;
    // The method code of an entry of the method lists.
    static int MethodOfEntry(int index, const QString& text);

    SplitSample* horzSample;
    SplitSample* vertSample;

    // The proportion editor the "..." buttons run (tests replace it).
    std::function<QString(const QString& current, int kind)> editProportion;

    void methodChanged();
    void setSplitPosition(int position);
    int splitPosition() const;

private:
    QWidget* buildKindPage(bool signature);
    void fillMethods(const CaptureSettings& s, const CaptureDeviceLists& devices);
    void updateSplitPage();
    void showProportion(bool signature);
    void splitButton(QToolButton* pressed);

    CaptureSettings start_;
    bool splitVisible_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTabWidget* pcPage = nullptr;
        QWidget* TabSheet1 = nullptr;
        QWidget* TabSheet2 = nullptr;
        QWidget* tsSplit = nullptr;
        QWidget* tsImageDir = nullptr;
        QComboBox* cbFotoMetod = nullptr;
        QComboBox* cbSignMetod = nullptr;
        QComboBox* cbFotoAng = nullptr;
        QComboBox* cbSignAng = nullptr;
        QLineEdit* edImScalePhoto = nullptr;
        QLineEdit* edImScaleSign = nullptr;
        QPushButton* btScalePhoto = nullptr;
        QPushButton* btScaleSign = nullptr;
        QStackedWidget* nbPhoto = nullptr;
        QStackedWidget* nbSign = nullptr;
        QCheckBox* ckFotoHideUI = nullptr;
        QCheckBox* ckSignHideUI = nullptr;
        QComboBox* cbDsFormatPhoto = nullptr;
        QComboBox* cbDsFormatSign = nullptr;
        QPushButton* btEpad = nullptr;
        QPushButton* btEpadInfo = nullptr;
        QToolButton* btNoSplit = nullptr;
        QToolButton* btHorz = nullptr;
        QToolButton* btVert = nullptr;
        QStackedWidget* nbSplit = nullptr;
        QLabel* laSplit = nullptr;
        QLineEdit* edImageDir = nullptr;
        QPushButton* btOk = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// True when the user confirmed; *settings then holds the new values.
bool EditImageSettings(CaptureSettings* settings, QWidget* parent = nullptr);

class TdlgImageProp : public QDialog {
    Q_OBJECT
public:
    TdlgImageProp(const QString& current, int kind, QWidget* parent = nullptr);
    // The proportion text of the dialog's values; empty for the kind's default.
    QString result() const;

    void unitChanged(int index);
    void valuesChanged();

private:
    int kind_ = 0;
    int unit_ = 0;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLineEdit* Edit1 = nullptr;
        QLineEdit* Edit2 = nullptr;
        QComboBox* cbType = nullptr;
        QSpinBox* seDpi = nullptr;
        QLabel* laDpi = nullptr;
        QWidget* Panel1 = nullptr;
        QWidget* Shape1 = nullptr;
        QPushButton* btOk = nullptr;
    } ui_;
};

// The new proportion text, empty when it is the kind's default (0 photo,
// 1 signature), "-1" when cancelled.
QString EditImageProportion(const QString& current, int kind, QWidget* parent = nullptr);

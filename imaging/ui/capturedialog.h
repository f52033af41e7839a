#pragma once
// The capture dialog "Hämta bild": where a photo or a signature comes from
// (a picture file, a scanner, and, once their rooms install them, live video,
// cameras and the signature pad), the frame the user moves and zooms the
// picture behind, the cut tools, rotation and colour touch-up, and the
// acceptance that hands the framed part to the caller.
//
// The geometry is CaptureFrame's (imaging/captureframe.h), the touch-up
// values those of imaging/captureadjust.h; this class only shows them and
// turns events into their calls.
//
// Live sources and picture-delivering plug-ins come in through
// CaptureSources(): a method whose source is not installed answers
// "... finns inte i denna version" and the dialog does not open.
//
// User-interface thread only; a scan runs on a worker thread while the
// dialog waits with a cancel button.
#include "imaging/capture.h"
#include "imaging/captureadjust.h"
#include "imaging/captureframe.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QMenu;
class QSlider;
class QStatusBar;
class QToolButton;
class QPushButton;
class QAction;
class CaptureView;

// A live picture (video driver, camera device): started into a panel of the
// dialog, asked for the frame to freeze, stopped when the dialog is done.
class LiveCaptureSource {
public:
    virtual ~LiveCaptureSource() = default;
    // The live picture shown in the panel; false with the reason.
    virtual bool start(QWidget* panel, QString* error) = 0;
    // The size of the live picture in pixels.
    virtual QSize videoSize() const = 0;
    // The size the live picture is shown at in the panel (the panel is two
    // pixels larger); the frame of a capture is sized from its height.
    virtual QSize previewSize() const { return videoSize(); }
    // The capture frame in preview pixels, centred in the live picture
    // (empty: none), and the number shown in it (below 0: none): what lies
    // outside the frame is shown darkened.
    virtual void setCaptureFrame(const QSize& frame, int countdown)
    {
        Q_UNUSED(frame)
        Q_UNUSED(countdown)
    }
    // The frame showing now at the preview size (empty when none arrived).
    virtual QImage grabFrame() = 0;
    virtual void stop() = 0;
};

// A plug-in's picture (cameras 41, 42, 43, signature pad 51).
struct PluginPicture {
    QImage picture;         // the pad's picture, or the camera file loaded
    QString fileName;       // a camera's file (loaded when picture is empty)
    bool hasAngle = false;  // the rotation follows the camera's angle
    int cameraAngle = 0;    // (normalised against the configured one)
};

struct CaptureSourceHooks {
    // Methods 1 and 61: the live source of the device and format.
    std::function<std::unique_ptr<LiveCaptureSource>(int method, const QString& source, const QString& format)> live;
    // Methods 41, 42, 43 and 51: false with the reason (empty: cancelled).
    std::function<bool(int method, PluginPicture* picture, QString* error)> plugin;
    // The settings dialog's lists and buttons (empty lists and no buttons
    // while a room is not installed).
    std::function<QStringList()> dsSourceNames;
    std::function<QStringList()> videoDriverNames;
    std::function<QStringList(const QString& device)> dsFormats;
    std::function<void(const QString& device)> dsSettings;
    // The plug-in's own settings (42, 43, 51) and the pad's version record.
    std::function<void(int method)> pluginSettings;
    std::function<QString(bool showOnScreen)> ePadVersionInfo;
};
CaptureSourceHooks& CaptureSources();

// The display settings the main window keeps: the review frame's record, the
// adjust controls style (0 standard, 1 simple, 2 classic) and whether either
// changed since it was saved.
struct CaptureDisplaySettings {
    QString previewFrame;
    int adjustStyle = 0;
    bool changed = false;
};
CaptureDisplaySettings& CaptureDisplay();

class TdlgCapture : public QDialog {
    Q_OBJECT
public:
    explicit TdlgCapture(QWidget* parent = nullptr);
    ~TdlgCapture() override;

    // The picture file chooser (the open dialog or the folder browser); tests
    // replace it. Empty: cancelled.
    using FileChooser = std::function<QString(TdlgCapture* dialog, bool useOpenDialog, const QString& start)>;
    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    // The chooser every new dialog starts with (empty: the real dialogs).
    static void setDefaultFileChooser(FileChooser chooser);
    // Whether a scan shows our option dialog first is the request's showUI;
    // tests answer it here (false: cancelled).
    using ScanOptionsRunner = std::function<bool(TdlgCapture* dialog)>;
    void setScanOptionsRunner(ScanOptionsRunner runner) { scanOptions_ = std::move(runner); }

    // Set up for one capture and fetch what comes before the dialog shows;
    // false (the dialog not to be shown) when that failed or was cancelled.
    bool prepareCapture(const CaptureRequestArgs& args, QString* error);
    // Adjust mode on a stored picture.
    bool prepareAdjust(int kind, const QImage& picture, double printWidthMm, const QString& caption,
        const QString& options, QString* error);
    // The accepted picture (after OK).
    QImage accepted() const { return accepted_; }

    CaptureFrame& frame() { return frame_; }
    const CaptureFrame& frame() const { return frame_; }
    int method() const { return method_; }
    int kind() const { return kind_; }
    QString statusText(int panel) const;

    // The commands, as the buttons and tests call them.
    void captureCommand();
    void zoomStep(int direction, bool fine);
    void zoomToMarked(const QRect& mark);
    void resetZoom();
    void setMark(const QRect& mark);
    void cutMarked(bool inverse);
    void undoCut();
    void setAngle(int angle);
    int angle() const { return angle_; }
    void stepStandard(int tag, bool fine);
    void setStandardValues(const StandardValues& values);
    StandardValues standardValues() const { return standard_; }
    void setClassicText(int field, const QString& text);
    ClassicValues classicValues() const { return classic_; }
    void hoverIcon(int tag, bool entering);
    void clickIcon(int tag);
    void greyscale();
    void histogramContrast();
    void restoreColour();
    void setReviewPreset(const QString& half);
    // The review frame moved or sized by the user: stored for the next dialogs.
    void reviewMoved(const QRect& rect);
    // "Justera som Hedenhös": the adjust dialog on the framed part.
    void adjustInDialog();
    void setAdjustControlsStyle(int style);
    bool acceptImage();

    const QImage& displayed() const { return displayed_; }
    const QImage& reviewPreview() const { return reviewPreview_; }
    QRect reviewFrame() const { return review_; }

    // The live video's menu (method 1): the driver's dialogs, one entry per
    // camera and the connection kind. Filled each time it opens.
    QMenu* videoMenu();
    // Switches the live video to the camera at the position of the menu's
    // list; false when it could not be started.
    bool selectVideoDriver(int index);

    // Closing the dialog stops a live source.
    void done(int result) override;
    // Only the picture: no button column and no bottom row; Enter then
    // freezes the live picture and accepts it at once.
    void hideControls();

    // The dialog's own widgets; tests reach them through this accessor
    // (imaging/ui/tests/capturetesting.h) and nothing else does.
    struct Testing;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CaptureView;
    void buildWindow();
    QWidget* buildButtonColumn();
    QWidget* buildStandardPanel();
    QWidget* buildClassicPanel();
    void setFrameSizeFor(int kind);
    bool openSource(QString* error);
    bool openPictureFile();
    bool loadPictureFile(const QString& fileName, int angle);
    bool scanIntoDialog();
    bool fetchPluginPicture(QString* error);
    void showCaptured(const QImage& picture, bool fit);
    void pictureShown();
    void updateCaptureButtons();
    void updateCaptureStatus(int what);
    void countImageColours();
    void applyValues();
    void renderReview(const Adjustment& adjustment);
    void refreshReviewSource();
    void geometryChanged();
    void layoutFrame();
    void startLive();
    void freezeLive();
    Adjustment currentAdjustment() const;
    bool liveShowing() const;
    // The picture area "pIm" the frame is moved and zoomed in.
    QWidget* pictureView() const;

    CaptureFrame frame_;
    CaptureView* view_ = nullptr;
    int method_ = CaptureMethod::File;
    int kind_ = ImageKind::Photo;
    int angle_ = 0;
    int configuredAngle_ = 0;
    bool showUI_ = true;
    bool useOpenDialog_ = true;
    bool adjustMode_ = false;
    QString sourceName_;
    QString dsFormat_;
    QString fileName_;
    QString extraCaption_;
    double printWidthMm_ = 30.0;
    bool colourCountGivenUp_ = false;
    int colourCount_ = 0;
    bool valuesFromStandard_ = true;
    ClassicValues classic_;
    StandardValues standard_;
    std::optional<QImage> colourBackup_;
    QImage displayed_;
    QImage reviewSource_;
    QImage reviewPreview_;
    QRect review_;
    bool reviewShown_ = false;
    bool reviewStale_ = true;
    bool shift_ = false;
    QImage accepted_;
    QImage adjustSource_;
    std::unique_ptr<LiveCaptureSource> live_;
    FileChooser chooser_;
    ScanOptionsRunner scanOptions_;

    QWidget* pMain = nullptr;
    QFrame* pImRam = nullptr;
    QWidget* pVideo = nullptr;
    QWidget* pDS = nullptr;
    QWidget* pButtons = nullptr;
    QWidget* Panel4 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* statusPanels_[5] = {};
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
    QToolButton* spCap = nullptr;
    QToolButton* btZoomMode = nullptr;
    QToolButton* btZoomUndo = nullptr;
    QToolButton* btCutMode = nullptr;
    QWidget* paCut = nullptr;
    QToolButton* spMarkCut = nullptr;
    QToolButton* spMarkUndo = nullptr;
    QToolButton* spMarkCutNot = nullptr;
    QWidget* toolPanel_ = nullptr;
    QWidget* standardPanel_ = nullptr;
    QWidget* classicPanel_ = nullptr;
    QLabel* laAng = nullptr;
    QSlider* sliders_[6] = {};
    QLabel* valueLabels_[6] = {};
    QToolButton* restoreColour_ = nullptr;
    QMenu* pmButtons = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* Driver1 = nullptr; // the video menu's cameras
    QMenu* connectAs_ = nullptr;
    int driverIndex_ = -1; // the menu's camera; -1: the one the settings name
    QAction* showReview_ = nullptr;
};

// The entries. Each creates nothing of its own but the dialog where it says
// so; the caller keeps the dialog for a photo call followed by a signature
// call, so that keep mode 100 finds the kept picture.
// True when the user accepted; *target then holds the picture.
bool CaptureImageEx(TdlgCapture* dialog, const CaptureRequestArgs& args, QImage* target);
// The touch-up of a stored picture; options: "Contrast", "Brightness",
// "Red", "Green", "Blue", "Proportion".
bool AdjustImage(QWidget* parent, int kind, QImage* image, const QString& options);
// Without the dialog: methods 2 (the scanner), 3 (a file), 51 and 61 (when
// installed); cropKind 1 crops to 3:4, 2 to 4:1 or the options' "Proportion"
// ("all": the whole picture).
bool AcquireImageNoDialog(int method, const QString& options, QImage* bitmap, int cropKind, QString* error);
// One frame of a camera without the dialog's controls (method 61 of
// AcquireImageNoDialog): options "ds-source" and "ds-format"; the frame of
// the dialog's own size, taken by Enter.
bool GrabDirectShowFrame(const QString& options, QImage* bitmap, QString* error);
// The crop of AcquireImageNoDialog.
QImage CropAcquired(const QImage& picture, const QString& proportion, int cropKind);

// The capture settings the entries below use: the main window hands its
// stored values in (the angles and file-dialog flags are not stored and
// live only here).
CaptureSettings& CaptureSettingsNow();
// One capture of a kind (1 photo, 2 signature) with the settings. keepMode
// as in CaptureRequestArgs: a split capture keeps its dialog for the
// following call with 100, which frames the rest of the same picture; any
// other call drops what was kept. Method 4 captures nothing.
bool CaptureWithSettings(QWidget* parent, const CaptureSettings& settings, int kind, int keepMode,
    const QString& caption, QImage* picture);
// The keep mode of a kind: when both pictures are taken one after the other
// and one scan serves both ("Split" with the scanner for both), the photo
// frames the split position and the signature the rest.
int CaptureKeepModeOf(const CaptureSettings& settings, int kind, bool both);

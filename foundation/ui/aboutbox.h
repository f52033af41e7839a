#pragma once
// The About box: version, a picture, the web and e-mail links, an information
// line and the workstation's memory; a click on the small hidden picture shows
// who and where the program runs (user, domain, machine, local address).
#include <QDialog>
#include <QPixmap>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class VryLabel;

class TdlgImAbout : public QDialog {
    Q_OBJECT
public:
    explicit TdlgImAbout(QWidget* parent = nullptr);

    void VryLabel1Click();
    void VryLabel2Click();
    void Image1Click();
    void LinkMouseEnter(VryLabel* sender);
    void LinkMouseLeave(VryLabel* sender);

    // Puts the values into the form as ShowAbout does, without showing it.
    void prepare(const QString& webText, const QString& mailText, const QString& version,
        const QString& infoText, bool showFileDate, const QPixmap& picture);

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* laVersion = nullptr;
        QLabel* Label1 = nullptr; // "Websida:"
        VryLabel* VryLabel1 = nullptr;
        QLabel* Label2 = nullptr; // "E-post:"
        VryLabel* VryLabel2 = nullptr;
        QLabel* laInfo = nullptr;
        VryLabel* Image1 = nullptr; // the small hidden picture; a click shows WhoAmIText
        QFrame* Panel1 = nullptr;
        QLabel* Image2 = nullptr;
        QFrame* Panel2 = nullptr;
        QLabel* Label3 = nullptr; // "Fysiskt minne tillgängligt:"
        QLabel* laMem = nullptr;
        QPushButton* btOK = nullptr;
    } ui_;
};

// Shows the box modally; true once it is closed. Empty link texts keep the
// default captions, a null picture keeps the built-in one.
bool ShowAbout(const QString& webText, const QString& mailText, const QString& version,
    const QString& infoText, bool showFileDate, const QPixmap& picture = QPixmap());

// The maker's web and e-mail addresses that the links show by default.
void SetAboutDefaultLinks(const QString& webText, const QString& mailText);

// Total physical memory in bytes (0 when the system does not tell).
qint64 PhysicalMemoryBytes();
// "8 192 MB": megabytes (bytes / 1048576, rounded) with the regional thousand separator.
QString MemoryText(qint64 bytes);
// The last non-loopback IPv4 address of the interfaces that are up; empty when none.
QString LocalIpAddress();
// The four lines of the hidden picture's information box.
QString WhoAmIText();
// The opener of "http://" and "mailto:" targets; tests replace it.
void SetAboutUrlOpener(std::function<bool(const QString& url)> opener);

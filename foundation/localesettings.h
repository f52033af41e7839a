#pragma once
// The workstation's regional settings as the date, number and text routines
// read them. Swedish by default; tests pin their own with LocaleSettings::Scope.
#include <QString>
#include <QStringList>

struct LocaleSettings {
    QString shortDateFormat; // date pattern language of DelphiFormat, e.g. "yyyy-mm-dd"
    QString longDateFormat;
    QString shortTimeFormat;
    QString longTimeFormat;
    QChar dateSeparator;
    QChar timeSeparator;
    QChar decimalSeparator;
    QChar thousandSeparator;
    QString timeAMString;
    QString timePMString;
    QStringList shortMonthNames; // 12, January first
    QStringList longMonthNames;
    QStringList shortDayNames; // 7, Sunday first
    QStringList longDayNames;

    static LocaleSettings swedish();
    static LocaleSettings english(); // US-style, for tests that need another locale

    // The settings in force for the process (a copy; cheap, the lists are shared).
    static LocaleSettings current();
    static void setCurrent(const LocaleSettings& settings);

    // Pins settings for the lifetime of the object and restores the old ones.
    class Scope;
};

class LocaleSettings::Scope {
public:
    explicit Scope(const LocaleSettings& settings);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    LocaleSettings saved_;
};

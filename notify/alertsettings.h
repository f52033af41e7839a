#pragma once
// What the alert engine needs to know: the mail server and the SMS gateway,
// the senders, the fields that hold addresses and mobile numbers, and one
// message (subject and body) per event and channel with an on/off flag.
//
// The alert record is the system-wide stored setting "Alert.Settings" (a
// key=value record written with ";" for TAB), cached in memory after the
// first read once the database is open (before, the record is empty and
// nothing is cached); while it is empty the server and three e-mail messages
// are taken over from "MailSettings.cfg" into the database. Message texts are the stored settings
// "Alert.<channel>.<event>.Subject" and ".Body", read on every use.
// The cache is safe on any thread; the database reads belong to the
// user-interface thread (the data module's connection).
#include "foundation/templates.h" // TranslatePlaceholders

#include <QString>
#include <QStringList>

// Channels.
inline constexpr const char* kAlertEmail = "Email";
inline constexpr const char* kAlertSms = "SMS";

// The events in the dialog's order (the area events only with areas in use).
QStringList AlertEvents(bool areasInUse);
// "CheckedIn=Incheckning" ... for recipient and visitor events alike.
QString AlertEventCaption(const QString& event);
bool IsVisitorAlertEvent(const QString& event);

QString LoadAlertSettings();
// Replaces the cached record without storing it.
void SetCachedAlertSettings(const QString& record);
// Forgets the cache, so that the next LoadAlertSettings reads again.
void ClearAlertSettingsCache();
// Stores the cached record with "LastChange" set (the dialog's save); error
// receives what the user should be told when it cannot be stored.
bool SaveAlertSettings(QString* error = nullptr);

QString AlertVisitorEmailField();
QString AlertVisitorSmsNumberField();
QString AlertRecipientEmailField();
QString AlertRecipientSmsNumberField();

bool AlertMessageDisabled(const QString& event, const QString& channel);
void SetAlertMessageDisabled(const QString& event, const QString& channel, bool disabled);
// The area events' built-in texts fill an empty subject or body.
bool ReadAlertMessageTexts(const QString& event, const QString& channel, QString* subject, QString* body);
// True when both texts are stored; error as for SaveAlertSettings.
bool WriteAlertMessageTexts(const QString& event, const QString& channel, const QString& subject, const QString& body,
                            QString* error = nullptr);
bool GetAlertMessage(const QString& event, const QString& channel, QString* subject, bool* disabled, QString* body);
// The flag goes into the cached record (SaveAlertSettings stores it); true
// when the texts are stored.
bool SetAlertMessage(const QString& event, const QString& channel, const QString& subject, bool disabled,
                     const QString& body, QString* error = nullptr);
// Not disabled and a body is stored (built-in texts do not count).
bool AlertMessageEnabled(const QString& event, const QString& channel);

// The record taken from "MailSettings.cfg", its messages stored as message
// settings and the record as "Alert.Settings"; a take-over that could not be
// stored whole says so. Empty without the file.
QString ImportLegacyMailSettings();


#pragma once
// Areas of the site that a visitor enters only after a responsible person has
// approved the visit, and the recipients responsible for them.
//
// The tables Area and AreaRelation and the five area columns of the visit
// tables belong here: the schema check and its repair, and the lookups the
// visit dialog, the recipient dialog, the main window and the alert engine
// make. Every value is bound; area ids are integers, recipient ids texts (a
// quote in an id is data like any other character).
//
// Lookups answer empty (or false) when their query fails; nothing is shown.
// User-interface thread only: the routines use the data module's connection
// unless a connection is given.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Whether areas are in use (the tables exist). The start-up sets it from
// AreaTablesExist; CreateAreaSchema sets it.
bool AreasInUse();
void SetAreasInUse(bool inUse);

// AreaName=AreaID entries in name order; two areas of one name give one
// entry, with the id of the last of them.
QString GetAreaList(const QSqlDatabase& db = QSqlDatabase());
QString GetAreaName(int areaId, const QSqlDatabase& db = QSqlDatabase());
bool AreaHasResponsible(int areaId, const QSqlDatabase& db = QSqlDatabase());

// The areas the recipient is responsible for: with "AreaNameID=1" in the
// options a record AreaName=AreaID, otherwise a TAB list of area ids.
QString GetRecipientAreas(const QString& recipientId, const QString& options, const QSqlDatabase& db = QSqlDatabase());
// Makes the recipient's relations match the TAB list of area ids: relations
// to other areas go, missing ones are added. False when the table cannot be
// read or a change fails.
bool SetRecipientAreas(const QString& recipientId, const QString& areaIds, const QSqlDatabase& db = QSqlDatabase());

// The responsibles of an area. Options:
//   "idOnly=1"   TAB list of their recipient ids;
//   "MotNames=1" TAB list of their display names, in query order;
//   none         one entry per responsible: key the recipient id, value the
//                recipient row as a record with ";" for TAB. A relation with
//                "OnlyApproveSelf=1" or "NoApproveRequest=1" drops the
//                responsible's "Email".
QString GetAreaResponsibles(int areaId, const QString& options, const QSqlDatabase& db = QSqlDatabase());

// The relation properties record (";" for TAB) of one responsibility.
inline constexpr const char* kOnlyApproveSelf = "OnlyApproveSelf";
inline constexpr const char* kNoApproveRequest = "NoApproveRequest";

// The schema. A report of "nores" asks for the quiet form: false at the first
// failure. Otherwise every table is examined and the report gets, per table,
// "*" (missing), "-" (cannot be opened) or its missing columns separated by
// ";"; true when the report stays empty.
bool CheckAreaSchema(QString& report, const QSqlDatabase& db = QSqlDatabase());
bool AreaTablesExist(const QSqlDatabase& db = QSqlDatabase());
// Adds the missing area columns to Besokare, BesArc and BesOld (column by
// column), creates Area and AreaRelation when missing and sets AreasInUse.
// The visitor database only. False at the first failure; columns already
// added stay. Why a column could not be added is appended to messages.
bool CreateAreaSchema(QStringList* messages = nullptr);

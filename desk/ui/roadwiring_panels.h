#pragma once
// The road's services of the main window's panels on the rooms beside the
// desk: the group action dialog of the visitor records, the printer-button
// editors of the printing and the reader list editor of the notifications.
#include "desk/roadservices.h"

class PanelRoadServices : public RoadServices {
public:
    bool SelectGroupVisits(const QString& caption, const QString& groupRows, int action, const QString& currentVisit,
        bool checkInPrinter, QString* ids, QString* choices, QString* error) override;
    bool EditGroup(int groupId, qint64 currentVisitId, bool* newGroup, QString* error) override;
    bool ShowGroupVisits(const QString& groupRows, const QString& currentId, QString* error) override;
    bool EditPrinterButtons(PrinterButtonLists* lists, const QString& layoutFolder, QString* error) override;
    int EditPrinterButton(int index, PrinterButtonLists* lists, const QString& layoutFolder, QString* error) override;
    bool EditReaderSettings(const QString& fields, bool adamOffered, QString* readerList, QString* error) override;
};

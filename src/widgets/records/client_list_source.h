#pragma once

#include "base/records/list_export.h"

#include <QObject>

#include <memory>

class GridBrowseView;

// The clients window's list as the exports read it. The clients window
// makes one over its list and hands it to AppContext::shared while it is
// open; the exports take the rows the list holds from it, never from the
// table again, so every format written at one moment holds the same rows.
class ClientListSource : public QObject {
    Q_OBJECT
public:
    ClientListSource(GridBrowseView& list, QObject* parent);

    // The rows as the list shows them (after its filter): its headings and
    // the text of every cell, read from the list as they are written.
    std::unique_ptr<ExportRows> shownRows() const;
    // Whether the list holds any client, whatever its filter.
    bool holdsClients() const;
    // Hands every client the list holds to visit, in its order, whatever
    // its filter.
    void visitClients(const XmlClientVisitor& visit) const;

private:
    GridBrowseView& m_list;
};

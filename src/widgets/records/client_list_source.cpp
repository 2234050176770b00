#include "widgets/records/client_list_source.h"

#include "base/browse/rowset.h"
#include "widgets/browse/grid_browse_view.h"

ClientListSource::ClientListSource(GridBrowseView& list, QObject* parent) : QObject(parent), m_list(list) {}

ExportTable ClientListSource::shownRows() const
{
    return TableOfModel(*m_list.model());
}

std::vector<XmlClient> ClientListSource::clients() const
{
    std::vector<XmlClient> clients;
    const std::vector<QVariantList> rows = m_list.rowSet().heldRows(
        {QStringLiteral("Pname"), QStringLiteral("Ptel"), QStringLiteral("PGroup")});
    clients.reserve(rows.size());
    for (const QVariantList& row : rows)
        clients.push_back(XmlClient{row[0].toString(), row[1].toString(), row[2].toString()});
    return clients;
}

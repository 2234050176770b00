#include "widgets/records/client_list_source.h"

#include "base/browse/rowset.h"
#include "base/contacts/clients_table.h"
#include "widgets/browse/grid_browse_view.h"

ClientListSource::ClientListSource(GridBrowseView& list, QObject* parent) : QObject(parent), m_list(list) {}

std::unique_ptr<ExportRows> ClientListSource::shownRows() const
{
    return std::make_unique<ModelRows>(*m_list.model());
}

bool ClientListSource::holdsClients() const
{
    return m_list.rowSet().totalRowCount() > 0;
}

void ClientListSource::visitClients(const XmlClientVisitor& visit) const
{
    m_list.rowSet().visitHeldRows({ClientsTable::Name, ClientsTable::Phone, ClientsTable::Group},
                                  [&visit](const QVariantList& row) {
                                      visit(XmlClient{row[0].toString(), row[1].toString(), row[2].toString()});
                                  });
}

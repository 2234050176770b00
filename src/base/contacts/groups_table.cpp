#include "base/contacts/groups_table.h"

namespace GroupsTable {

ListedTable List()
{
    return {QStringLiteral("GroupF"), Key, {}};
}

} // namespace GroupsTable

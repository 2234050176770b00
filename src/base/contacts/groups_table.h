#pragma once

#include "base/data/listed_table.h"

#include <QString>

// GroupF, the table of groups: the names of its columns and how its lists
// show it.
namespace GroupsTable {

inline const QString Key = QStringLiteral("gid");
inline const QString Name = QStringLiteral("gname");
inline const QString Remark = QStringLiteral("ginfo");

// How a list shows the groups: GroupF by gid.
ListedTable List();

} // namespace GroupsTable

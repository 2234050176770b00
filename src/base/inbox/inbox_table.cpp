#include "base/inbox/inbox_table.h"

namespace InboxTable {

ListedTable List()
{
    return {QStringLiteral("InBoxSMS"), Key, {ReceivedAt}};
}

QString FromSenderCondition()
{
    return Phone + QStringLiteral(" = ? COLLATE BINARY");
}

} // namespace InboxTable

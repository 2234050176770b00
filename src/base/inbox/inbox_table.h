#pragma once

#include "base/data/listed_table.h"

#include <QString>

// InBoxSMS, the messages read from the device: the names of its columns
// and how its lists show it.
namespace InboxTable {

inline const QString Key = QStringLiteral("InID");
inline const QString Phone = QStringLiteral("InPhone");     // the sender
inline const QString Message = QStringLiteral("InMsg");     // the text
inline const QString ReceivedAt = QStringLiteral("InDate"); // the time the device gave it

// How a list shows the inbox: InBoxSMS by InID, InDate shown as a date and
// time.
ListedTable List();

// The condition of the messages of one sender (InPhone, bound), the phone
// compared exactly as the device reported it, letter case too.
QString FromSenderCondition();

} // namespace InboxTable

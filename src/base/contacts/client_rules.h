#pragma once

#include "base/app/notice.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class DbConnection;

// The values of a client that the clients window checks.
struct ClientFields {
    QString name;
    QString phone;
    QString group;
};

// The checks and guards of the clients window, without widgets. Lookups run
// on the shared connection with the values as bound parameters; the database
// compares text without regard to letter case. A failed lookup throws
// AppError.
namespace ClientRules {

// Whether the name, the phone and the group are each filled after trimming.
bool RequiredFilled(const ClientFields& fields);

// The save checks of a new client, in order: the three required fields, a
// client with the same name (as typed, blanks kept), one with the same phone.
std::optional<Notice> SaveCheck(const DbConnection& db, const ClientFields& fields);

// The check run when an edited row is left or Close Edit is pressed.
std::optional<Notice> CloseEditCheck(const ClientFields& fields);

// Whether the outbox holds messages queued under this client name.
bool HasOutboxMessages(const DbConnection& db, const QString& name);

// The name the client with this key has in the table now (empty when the
// row is gone or has none).
QString StoredName(const DbConnection& db, const QVariant& clientKey);

// Every group name in table order, for the group drop-down.
QStringList GroupNames(const DbConnection& db);

Notice NoGroupsNotice();
Notice HasOutboxNotice();
Notice SaveFailureNotice();
// The failed-update question's text (Yes drops the refused change).
QString FailedUpdateQuestion();

} // namespace ClientRules

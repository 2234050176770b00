#pragma once

#include "base/app/notice.h"

#include <QString>
#include <QVariant>

#include <optional>

class DbConnection;

// The checks and guards of the groups window, without widgets. Lookups run
// on the shared connection with the name as a bound parameter; the database
// compares text without regard to letter case. A failed lookup throws
// AppError.
namespace GroupRules {

// The name must hold something once its blanks are trimmed, as a client's
// name must: a group named only by blanks could never be given a client.
// The check of a new group's save and of an edited group's write.
std::optional<Notice> NameCheck(const QString& name);

// The save checks of a new group, in order: NameCheck, and no group may
// already have the name as typed.
std::optional<Notice> SaveCheck(const DbConnection& db, const QString& name);

// Whether any client has this group name.
bool InUse(const DbConnection& db, const QString& name);

// The name the group with this key has in the table now (empty when the row
// is gone); the in-use guards look at this, not at the field being edited.
QString StoredName(const DbConnection& db, const QVariant& groupKey);

// Whether the stored group behind this key is used by clients: the guard
// before an edit, a delete and a write of an edited row. A key that is not
// in the table yet (a new row) is not in use.
bool StoredInUse(const DbConnection& db, const QVariant& groupKey);

Notice CantDeleteNotice();
Notice CantEditNotice();
// The save-failure box of the groups window.
Notice SaveFailureNotice();

} // namespace GroupRules

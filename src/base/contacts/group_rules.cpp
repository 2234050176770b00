#include "base/contacts/group_rules.h"

#include "base/app/error_record.h"
#include "base/app/notice.h"
#include "base/data/db_connection.h"

namespace GroupRules {

std::optional<Notice> NameCheck(const QString& name)
{
    if (name.trimmed().isEmpty())
        return Notice{AppTitle(), QStringLiteral("Please Complete Data First"), DialogIcon::Information};
    return std::nullopt;
}

std::optional<Notice> SaveCheck(const DbConnection& db, const QString& name)
{
    if (auto notice = NameCheck(name))
        return notice;
    if (db.exists(QStringLiteral("SELECT 1 FROM GroupF WHERE gname = ? LIMIT 1"), {name}))
        return Notice{AppTitle(), QStringLiteral("Duplicate (Group Name) ,Please Try Again"), DialogIcon::Information};
    return std::nullopt;
}

bool InUse(const DbConnection& db, const QString& name)
{
    return db.exists(QStringLiteral("SELECT 1 FROM Person WHERE PGroup = ? LIMIT 1"), {name});
}

QString StoredName(const DbConnection& db, const QVariant& groupKey)
{
    if (!groupKey.isValid() || groupKey.isNull())
        return QString();
    return db.scalar(QStringLiteral("SELECT gname FROM GroupF WHERE gid = ?"), {groupKey}).toString();
}

bool StoredInUse(const DbConnection& db, const QVariant& groupKey)
{
    if (!groupKey.isValid() || groupKey.isNull())
        return false;
    // The join starts from the name in the table: a group stored as "Staff" and being retyped as
    // "Crew" is still looked up as "Staff". A key whose row is gone joins nothing and gives false.
    return db.exists(QStringLiteral("SELECT 1 FROM GroupF g JOIN Person p ON p.PGroup = g.gname "
                                    "WHERE g.gid = ? LIMIT 1"),
                     {groupKey});
}

Notice CantDeleteNotice()
{
    return {AppTitle(), QStringLiteral("Group Name Already Used ,Can't Delete"), DialogIcon::Information};
}

Notice CantEditNotice()
{
    return {AppTitle(), QStringLiteral("Group Name Already Used ,Can't Edit"), DialogIcon::Information};
}

Notice SaveFailureNotice()
{
    return {AppTitle(),
            QStringLiteral("Data Wrong Check And Try Again\r\nNote : No Duplicates Allowed for Group Name "),
            DialogIcon::Critical};
}

} // namespace GroupRules

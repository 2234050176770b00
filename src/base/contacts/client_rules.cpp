/*
 * Decides whether a client may be saved or left after an edit, and looks up what guards its
 * deletion. The checks return a Notice when they refuse and nullopt when the action may go on; the
 * lookups return plain values, and the caller picks the notice that fits.
 */
#include "base/contacts/client_rules.h"

#include "base/app/error_record.h"
#include "base/app/notice.h"
#include "base/data/db_connection.h"

namespace ClientRules {

bool RequiredFilled(const ClientFields& fields)
{
    return !fields.name.trimmed().isEmpty() && !fields.phone.trimmed().isEmpty() && !fields.group.trimmed().isEmpty();
}

std::optional<Notice> SaveCheck(const DbConnection& db, const ClientFields& fields)
{
    if (!RequiredFilled(fields))
        return Notice{QStringLiteral("Data Not Complete"), QStringLiteral("Please Complete Data First Before Save"),
                      DialogIcon::Information};
    // The untrimmed name is compared, so "Ann " passes even when "Ann" is stored. A client already
    // in Person would match itself here, which is why this check suits new clients only.
    if (db.exists(QStringLiteral("SELECT 1 FROM Person WHERE Pname = ? LIMIT 1"), {fields.name}))
        return Notice{AppTitle(), QStringLiteral("Duplicate (Client Name) ,Please Try Again"), DialogIcon::Information};
    if (db.exists(QStringLiteral("SELECT 1 FROM Person WHERE Ptel = ? LIMIT 1"), {fields.phone}))
        return Notice{AppTitle(), QStringLiteral("Duplicate (Phone No) ,Please Try Again"), DialogIcon::Information};
    return std::nullopt;
}

std::optional<Notice> CloseEditCheck(const ClientFields& fields)
{
    // No duplicate lookup is made, because the edited row would find itself in Person.
    if (RequiredFilled(fields))
        return std::nullopt;
    return Notice{QStringLiteral("Data Not Complete"), QStringLiteral("Please Complete Data First Before Close Edit"),
                  DialogIcon::Information};
}

// Messages are matched by name, not by key, so a name still being edited could miss those queued
// under the old one; StoredName supplies the name to ask with.
bool HasOutboxMessages(const DbConnection& db, const QString& name)
{
    return db.exists(QStringLiteral("SELECT 1 FROM OutBoxSMS WHERE OutName = ? LIMIT 1"), {name});
}

QString StoredName(const DbConnection& db, const QVariant& clientKey)
{
    // A row not stored yet has no key and gets an empty name without a query; a key whose row is
    // gone ends the same way, through the invalid QVariant from scalar().
    if (!clientKey.isValid() || clientKey.isNull())
        return QString();
    return db.scalar(QStringLiteral("SELECT Pname FROM Person WHERE PID = ?"), {clientKey}).toString();
}

QStringList GroupNames(const DbConnection& db)
{
    QSqlQuery query = db.exec(QStringLiteral("SELECT gname FROM GroupF ORDER BY gid"));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

Notice NoGroupsNotice()
{
    return {QStringLiteral("No Groups Gound"), QStringLiteral("No Groups Found Please Add At Least One Group"),
            DialogIcon::Information};
}

Notice HasOutboxNotice()
{
    return {AppTitle(), QStringLiteral("Cant't Delete This Client ,Client Have OutBox Message"),
            DialogIcon::Information};
}

Notice SaveFailureNotice()
{
    return {AppTitle(), QStringLiteral("Data Wrong Check And Try Again"), DialogIcon::Critical};
}

// Returns text alone, since this is a question and its answer is handled by the caller.
QString FailedUpdateQuestion()
{
    return QStringLiteral("Data Wrong Or Duplicated Value, Please Check And Try Again\r\n"
                          "Do You Want To Cancel Last Update");
}

} // namespace ClientRules

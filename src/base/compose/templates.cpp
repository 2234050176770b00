#include "base/compose/templates.h"

#include "base/data/db_connection.h"

#include <QSqlQuery>

namespace TemplateStore {

ListedTable List()
{
    return {QStringLiteral("NoteTemplate"), Key, {}};
}

qint64 Append(const DbConnection& db, const QString& name, const QString& body)
{
    QSqlQuery query = db.exec(QStringLiteral("INSERT INTO NoteTemplate (Tname, Tnote) VALUES (?, ?)"), {name, body});
    return query.lastInsertId().toLongLong();
}

QString SaveFailureText(const QString& description)
{
    return QStringLiteral("Data Wrong Check And Try Again\r\nNote : ") + description;
}

} // namespace TemplateStore

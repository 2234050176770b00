#include "base/inbox/keyword_table.h"

#include "base/app/error_record.h"
#include "base/data/db_connection.h"
#include "base/data/db_values.h"
#include "base/outbox/quick_send.h" // TrimSpaces

#include <QSqlQuery>

KeywordEntry KeywordEntryOf(const QString& keyword, const QString& reply, const QString& group,
                            const MessageToggles& toggles)
{
    return KeywordEntry{TrimSpaces(keyword), TrimSpaces(reply), TrimSpaces(group), toggles};
}

bool KeywordEntryComplete(const KeywordEntry& entry)
{
    // Tests length only, so an untrimmed field holding one space would count as filled.
    return !entry.KeyWord.isEmpty() && !entry.KeyMsg.isEmpty() && !entry.KeyGroup.isEmpty();
}

namespace KeywordTable {

namespace {

// The placeholders are positional: this order must match the column order in both SQL texts below.
QVariantList Values(const KeywordEntry& entry)
{
    return {entry.KeyWord,
            entry.KeyMsg,
            entry.KeyGroup,
            DbFlag(entry.toggles.flash),
            DbFlag(entry.toggles.longSms),
            DbFlag(entry.toggles.unicode)};
}

} // namespace

ListedTable List()
{
    return {QStringLiteral("ResKey"), Key, {}};
}

qint64 Insert(const DbConnection& db, const KeywordEntry& entry)
{
    QSqlQuery query = db.exec(
        QStringLiteral("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup, KeyFlash, KeyLong, KeyUnicode) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        Values(entry));
    return query.lastInsertId().toLongLong();
}

void Update(const DbConnection& db, qint64 keyId, const KeywordEntry& entry)
{
    QVariantList values = Values(entry);
    // KeyID fills the seventh placeholder, the one in the WHERE clause, so it goes last.
    values.append(keyId);
    QSqlQuery query = db.exec(
        QStringLiteral("UPDATE ResKey SET KeyWord = ?, KeyMsg = ?, KeyGroup = ?, KeyFlash = ?, KeyLong = ?, "
                       "KeyUnicode = ? WHERE KeyID = ?"),
        values);
    if (query.numRowsAffected() != 1)
        throw AppError(ErrorNumber::RowNotFound, QStringLiteral("The keyword row is no longer in the table"),
                       QStringLiteral("ResKey"));
}

} // namespace KeywordTable

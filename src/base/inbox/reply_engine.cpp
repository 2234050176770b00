#include "base/inbox/reply_engine.h"

#include "base/compose/placeholders.h"
#include "base/data/db_connection.h"
#include "base/data/db_transaction.h"
#include "base/data/db_values.h"

#include <QSqlQuery>

namespace {

struct Client {
    QString name;
    QString phone;
    QString fields[5];
};

// Several clients may share a number; ordering by PID makes the choice repeatable, the lowest PID
// winning.
std::optional<Client> FindClient(const DbConnection& db, const QString& phone)
{
    QSqlQuery query = db.exec(
        QStringLiteral("SELECT Pname, Ptel, PField1, PField2, PField3, PField4, PField5 FROM Person "
                       "WHERE Ptel = ? ORDER BY PID LIMIT 1"),
        {phone});
    if (!query.next())
        return std::nullopt;
    Client client;
    client.name = DbText(query.value(0));
    client.phone = DbText(query.value(1));
    // Result columns 2 to 6 are PField1 to PField5, so fields[0] holds PField1.
    for (int i = 0; i < 5; ++i)
        client.fields[i] = DbText(query.value(2 + i));
    return client;
}

} // namespace

QList<KeywordRow> ReadKeywords(const DbConnection& db)
{
    QList<KeywordRow> rows;
    QSqlQuery query = db.exec(
        QStringLiteral("SELECT KeyID, KeyWord, KeyMsg, KeyGroup, KeyFlash, KeyLong, KeyUnicode FROM ResKey "
                       "ORDER BY KeyID"));
    while (query.next()) {
        KeywordRow row;
        row.KeyID = query.value(0).toLongLong();
        row.KeyWord = DbText(query.value(1));
        row.KeyMsg = DbText(query.value(2));
        row.KeyGroup = DbText(query.value(3));
        // The flags stay raw variants here; DbNumber is applied to them when the reply row is
        // built.
        row.KeyFlash = query.value(4);
        row.KeyLong = query.value(5);
        row.KeyUnicode = query.value(6);
        rows.append(row);
    }
    return rows;
}

ReplyOutcome ModifyDataBase(const DbConnection& db, const ReplyEngineOptions& options, const ReceivedMessage& message)
{
    ReplyOutcome outcome;
    if (options.useBlackList
        && db.exists(QStringLiteral("SELECT 1 FROM BlackListp WHERE BLPhone = ?"), {message.Sender})) {
        outcome.blackListed = true;
        return outcome;
    }

    // A name cannot be answered, nor be a client's phone.
    if (message.SenderIsName)
        return outcome;
    const QStringList runs = message.TextRuns.isEmpty() ? QStringList{message.Text} : message.TextRuns;
    const std::optional<KeywordRow> keyword = FirstMatchingKeyword(ReadKeywords(db), runs, message.PartsMissing,
                                                                   options.match);
    if (!keyword)
        return outcome;
    if (message.beforeReply && !message.beforeReply()) {
        outcome.held = true;
        return outcome;
    }

    ReplyRow row;
    row.resTel = message.Sender;
    row.resMsg = message.Text;
    row.resDate = message.TimeText;
    row.resFlash = DbNumber(keyword->KeyFlash);
    row.resLong = DbNumber(keyword->KeyLong);
    row.resUnicode = DbNumber(keyword->KeyUnicode);

    const std::optional<Client> client = FindClient(db, message.Sender);
    if (client) {
        row.resName = client->name;
        row.resKnown = 1;
        row.sendMsg = ClientMsgConvert(keyword->KeyMsg, client->name, client->phone, client->fields[0],
                                       client->fields[1], client->fields[2], client->fields[3], client->fields[4]);
    } else {
        row.resKnown = 0;
        row.sendMsg = ClientMsgConvert(keyword->KeyMsg, QString(), message.Sender, QString(), QString(), QString(),
                                       QString(), QString());
    }

    DbTransaction transaction(db);
    if (!client && options.addNonContacts) {
        db.exec(QStringLiteral("INSERT INTO Person (Ptel, PGroup) VALUES (?, ?)"),
                {message.Sender, keyword->KeyGroup.isNull() ? QVariant() : QVariant(keyword->KeyGroup)});
        outcome.clientAdded = true;
    }
    row.resId = ReplyQueue::Insert(db, {row}).value(0);
    transaction.commit();

    outcome.ReplyQueued = true;
    outcome.row = row;
    return outcome;
}

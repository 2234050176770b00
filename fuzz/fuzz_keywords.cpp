// The keyword engine for one received message, over a real database: the
// input is UTF-8 text, one item a line.
//
//   line 1  the options: any of the letters c (case sensitive), a (keyword
//           anywhere in the text), b (use the black list), n (add non
//           contacts to the group)
//   line 2  the sender
//   line 3  the message text
//   then    k<keyword>\t<reply>\t<group>\t<flash>\t<long>\t<unicode>   a ResKey row
//           c<name>\t<phone>\t<field 1>\t...\t<field 5>                a client
//           b<phone>                                                   a black-listed phone
//
// Every input runs in a transaction that is rolled back, so the database
// starts empty each time. The engine may refuse nothing a device can send:
// a message with a matching keyword is queued.

#include "base/app/error_record.h"
#include "base/data/db_transaction.h"
#include "base/inbox/reply_engine.h"
#include "fuzz_database.h"
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Fixture rows may break the tables' own rules (a phone twice): those are
// left out, as the editors would refuse them.
void Seed(const DbConnection& db, const QString& sql, const QVariantList& values)
{
    try {
        db.exec(sql, values);
    } catch (const AppError&) {
    }
}

QVariant Column(const QStringList& fields, int index)
{
    return index < fields.size() ? QVariant(fields.at(index)) : QVariant();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    FuzzDatabase::Shared();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines = QString::fromUtf8(FuzzBytes(data, size)).split(u'\n');
    const QString flags = lines.value(0);
    ReplyEngineOptions options;
    options.match.caseSensitive = flags.contains(u'c');
    options.match.anywhere = flags.contains(u'a');
    options.useBlackList = flags.contains(u'b');
    options.addNonContacts = flags.contains(u'n');
    const ReceivedMessage message{lines.value(1), lines.value(2), QStringLiteral("1/2/2024 10:00:00")};

    const DbConnection& db = FuzzDatabase::Shared().db;
    DbTransaction scratch(db);
    for (qsizetype i = 3; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const QStringList fields = line.mid(1).split(u'\t');
        if (line.startsWith(u'k')) {
            Seed(db,
                 QStringLiteral("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup, KeyFlash, KeyLong, KeyUnicode) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                 {Column(fields, 0), Column(fields, 1), Column(fields, 2), Column(fields, 3), Column(fields, 4),
                  Column(fields, 5)});
        } else if (line.startsWith(u'c')) {
            Seed(db,
                 QStringLiteral("INSERT INTO Person (Pname, Ptel, PField1, PField2, PField3, PField4, PField5) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {Column(fields, 0), Column(fields, 1), Column(fields, 2), Column(fields, 3), Column(fields, 4),
                  Column(fields, 5), Column(fields, 6)});
        } else if (line.startsWith(u'b')) {
            Seed(db, QStringLiteral("INSERT INTO BlackListp (BLPhone) VALUES (?)"), {line.mid(1)});
        }
    }

    const bool anyKeyword = FirstMatchingKeyword(ReadKeywords(db), message.Text, options.match).has_value();
    ReplyOutcome outcome;
    try {
        outcome = ModifyDataBase(db, options, message);
    } catch (const AppError& error) {
        std::fprintf(stderr, "Refused: %s\n", error.what());
        FuzzExpect(false, "the engine stores every message it answers");
    }
    if (!outcome.blackListed)
        FuzzExpect(outcome.ReplyQueued == anyKeyword, "a message a keyword answers gets its reply queued");
    return 0;
}

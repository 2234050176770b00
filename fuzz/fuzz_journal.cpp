// The send journal's reading of its file, whatever stands in it (a file
// damaged by a disk, cut, overwritten): the input is the journal file of a
// database. Reading it never fails for what it holds; what it read is
// written anew so that the next start reads the same without a word, and a
// damage it found stays until it is resolved.

#include "base/data/db_values.h"
#include "base/outbox/send_journal.h"
#include "fuzz_database.h"
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

// What a journal holds, as text to compare.
QString Holding(const SendJournal& journal)
{
    QStringList out;
    for (const QString& queue : SendJournal::Queues()) {
        for (const SendJournal::Entry& e : journal.entries(queue))
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg(queue)
                       .arg(e.key)
                       .arg(e.digest)
                       .arg(int(e.state))
                       .arg(DbDateTime(e.at))
                       .arg(e.sentLength)
                       .arg(e.boot)
                       .arg(e.state == SendJournal::State::Sent ? 0 : e.handed)
                       .arg(e.partsSent);
        if (const std::optional<SendJournal::Damage> damage = journal.damage(queue))
            out << QStringLiteral("damage %1 %2").arg(queue).arg(damage->bound);
    }
    for (const QString& memory : {QStringLiteral("SM"), QStringLiteral("ME")}) {
        for (const ReceivedIdentity& m : journal.answeredIn(memory))
            out << QStringLiteral("answered %1 %2 %3 %4").arg(m.memory).arg(m.index).arg(m.sender, m.time);
    }
    out.sort();
    return out.join(u'\n');
}

// The files beside the database but the database itself: the journal and
// what it set aside.
void Clear(const FuzzDatabase& database)
{
    QDir folder(database.folder.path());
    for (const QString& name : folder.entryList({QStringLiteral("sms.mdb-send-journal.txt*")}, QDir::Files))
        folder.remove(name);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    SendJournal::SetBootIdForTesting(QStringLiteral("fuzz-boot"));
    FuzzDatabase::Shared();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzDatabase& database = FuzzDatabase::Shared();
    Clear(database);
    {
        QFile file(SendJournal::PathFor(database.path));
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            return 0;
    }
    QString first;
    QString why;
    {
        SendJournal journal(database.db);
        FuzzExpect(journal.load(&why), "a journal file of its own is always read");
        const QString notice = journal.takeNotice();
        const bool damaged = !QDir(database.folder.path())
                                  .entryList({QStringLiteral("sms.mdb-send-journal.txt.damaged-*")}, QDir::Files)
                                  .isEmpty();
        FuzzExpect(notice.isEmpty() != damaged, "a damaged journal is set aside, and said");
        first = Holding(journal);
    }
    SendJournal again(database.db);
    FuzzExpect(again.load(&why), "the journal written anew is read");
    FuzzExpect(again.takeNotice().isEmpty(), "the journal written anew is not damaged");
    FuzzExpect(Holding(again) == first, "the next start reads what the first kept");
    return 0;
}

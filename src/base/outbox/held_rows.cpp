#include "base/outbox/held_rows.h"

#include "base/app/dialogs.h"
#include "base/app/product.h"
#include "base/outbox/send_journal.h"

#include <QDir>
#include <QStringList>

QString HeldRowsText(int held)
{
    if (held <= 0)
        return QString();
    return held == 1 ? QStringLiteral("1 Message May Have Been Sent And Waits For Your Decision")
                     : QStringLiteral("%1 Messages May Have Been Sent And Wait For Your Decision").arg(held);
}

QStringList HeldRowsAnswers()
{
    return {QStringLiteral("Send Again"), QStringLiteral("Count As Sent"), QStringLiteral("Decide Later")};
}

namespace {

// "Client 1 (+4470...)"; the phone alone without a name.
QString Recipient(const HeldMessage& message)
{
    if (message.name.isEmpty())
        return message.phone;
    return message.name + QStringLiteral(" (") + message.phone + QLatin1Char(')');
}

// The recipients named in the question before the count of the others.
constexpr int NamedRecipients = 3;

} // namespace

QString HeldRowsQuestion(const QList<HeldMessage>& held, const std::optional<SendJournal::Damage>& damage)
{
    const int count = int(held.size());
    QString text = count == 1 ? QStringLiteral("1 message may have been sent already, and Pellora cannot tell "
                                               "whether the phone has it:")
                              : QStringLiteral("%1 messages may have been sent already, and Pellora cannot tell "
                                               "whether the phones have them:")
                                    .arg(count);
    int why[5] = {0, 0, 0, 0, 0};
    for (const HeldMessage& message : held)
        ++why[int(message.why)];
    if (why[int(HeldMessage::Why::NoAnswer)] > 0)
        text += QStringLiteral("\r\n- %1 handed to the device without an answer (or the program stopped then)")
                    .arg(why[int(HeldMessage::Why::NoAnswer)]);
    if (why[int(HeldMessage::Why::MachineStopped)] > 0)
        text += QStringLiteral("\r\n- %1 on the way to the device when the computer stopped")
                    .arg(why[int(HeldMessage::Why::MachineStopped)]);
    if (why[int(HeldMessage::Why::PartlySent)] > 0)
        text += QStringLiteral("\r\n- %1 sent in part: the first parts went out, the device refused the rest")
                    .arg(why[int(HeldMessage::Why::PartlySent)]);
    const int damaged = why[int(HeldMessage::Why::JournalDamaged)];
    const int since = why[int(HeldMessage::Why::QueuedSinceDamage)];
    if (damaged > 0 || since > 0) {
        const QString line = !damage ? QString()
            : damage->line > 0       ? QStringLiteral(" (line %1)").arg(damage->line)
                                     : QStringLiteral(" (too large)");
        if (damaged > 0)
            text += QStringLiteral("\r\n- %1 queued when the send journal was found damaged%2, which may have named "
                                   "them")
                        .arg(damaged)
                        .arg(line);
        if (since > 0)
            text += QStringLiteral("\r\n- %1 queued since the send journal was found damaged%2: the messages they "
                                   "answer may have been answered already")
                        .arg(since)
                        .arg(line);
        if (damage && !damage->aside.isEmpty())
            text += QStringLiteral("; it was set aside as ") + QDir::toNativeSeparators(damage->aside);
    }
    QStringList names;
    for (int i = 0; i < count && i < NamedRecipients; ++i)
        names.append(Recipient(held.at(i)));
    text += QStringLiteral("\r\nTo: ") + names.join(QStringLiteral(", "));
    if (count > NamedRecipients)
        text += QStringLiteral(" and %1 more").arg(count - NamedRecipients);
    text += QStringLiteral(".\r\n\r\n");
    text += count == 1 ? QStringLiteral("Send Again sends it again: if the phone has it, it gets it twice.\r\n"
                                        "Count As Sent moves it to the history without sending it.\r\n"
                                        "Decide Later leaves it queued and held, and asks again next time.")
                       : QStringLiteral("Send Again sends them again: a phone that has one gets it twice.\r\n"
                                        "Count As Sent moves them to the history without sending them.\r\n"
                                        "Decide Later leaves them queued and held, and asks again next time.");
    return text;
}

namespace {

// The message as the journal says it went out (a text Truncate cut, as cut).
QueuedMessage AsSent(QueuedMessage message, const SendJournal::Entry& entry)
{
    if (entry.sentLength >= 0)
        message.text.truncate(entry.sentLength);
    return message;
}

HeldMessage::Why WhyHeld(SendJournal::Held held)
{
    switch (held) {
    case SendJournal::Held::MachineStopped: return HeldMessage::Why::MachineStopped;
    case SendJournal::Held::PartlySent: return HeldMessage::Why::PartlySent;
    case SendJournal::Held::No:
    case SendJournal::Held::NoAnswer: break;
    }
    return HeldMessage::Why::NoAnswer;
}

} // namespace

QString JournalDigest(const QueuedMessage& message)
{
    const QString content = message.kind == QueuedMessage::Kind::WapPush ? message.text + QChar(0x1f) + message.url
                                                                         : message.text;
    return SendJournal::Digest(message.phone, content);
}

JournalSettlement SettleJournal(SendJournal& journal, SendQueue& queue)
{
    JournalSettlement settlement;
    const QString name = queue.journalName();
    if (const std::optional<SendJournal::Damage> damage = journal.damage(name); damage && damage->bound < 0) {
        // Found at the load: every row queued now may be one it named.
        QString why;
        if (!journal.boundDamage(name, queue.lastKey(), &why))
            throw AppError(ErrorNumber::DatabaseFailure, why, QStringLiteral("SendJournal"));
    }
    for (const SendJournal::Entry& entry : journal.entries(name)) {
        const std::optional<QueuedMessage> message = queue.read(entry.key);
        if (!message || JournalDigest(*message) != entry.digest) {
            // Moved or deleted meanwhile, or another database's row under
            // the same key: nothing of this database to hold.
            journal.recorded(name, entry.key);
            continue;
        }
        if (entry.state == SendJournal::State::InFlight) {
            settlement.held.append(entry.key);
            continue;
        }
        try {
            queue.moveToHistory(AsSent(*message, entry), entry.at);
        } catch (const AppError& error) {
            settlement.unrecorded.append(entry.key);
            if (settlement.error.number == 0)
                settlement.error = error.record();
            continue;
        }
        journal.recorded(name, entry.key);
        settlement.completed.append(entry.key);
    }
    return settlement;
}

bool HeldByDamage(const SendJournal& journal, const QString& queue, qint64 key)
{
    const std::optional<SendJournal::Damage> damage = journal.damage(queue);
    if (!damage || journal.entry(queue, key))
        return false;
    // Not bounded yet (its bound could not be written): every row. One that
    // holds later rows too: every row, those queued since it was found.
    return damage->bound < 0 || key <= damage->bound || damage->later;
}

QList<HeldMessage> HeldMessages(SendJournal& journal, SendQueue& queue, const QList<QVariant>& listed,
                                const std::function<void(const QVariant&)>& rowLeft)
{
    QString why;
    if (!journal.load(&why))
        return {};
    const JournalSettlement settled = SettleJournal(journal, queue);
    for (const QVariant& key : settled.completed)
        rowLeft(key);
    const QString name = queue.journalName();
    QList<HeldMessage> held;
    for (const QVariant& key : listed) {
        HeldMessage message;
        message.key = key;
        if (settled.held.contains(key)) {
            const std::optional<SendJournal::Entry> entry = journal.entry(name, key.toLongLong());
            message.why = WhyHeld(journal.heldFor(*entry));
            message.partsSent = entry->partsSent;
            message.parts = entry->parts;
        } else if (HeldByDamage(journal, name, key.toLongLong())) {
            const qint64 bound = journal.damage(name)->bound;
            message.why = bound >= 0 && key.toLongLong() > bound ? HeldMessage::Why::QueuedSinceDamage
                                                                 : HeldMessage::Why::JournalDamaged;
        } else {
            continue;
        }
        const std::optional<QueuedMessage> row = queue.read(key);
        if (!row)
            continue;
        message.name = row->name;
        message.phone = row->phone;
        held.append(message);
    }
    return held;
}

QList<QVariant> HeldRows(SendJournal& journal, SendQueue& queue, const QList<QVariant>& listed,
                         const std::function<void(const QVariant&)>& rowLeft)
{
    QList<QVariant> keys;
    for (const HeldMessage& message : HeldMessages(journal, queue, listed, rowLeft))
        keys.append(message.key);
    return keys;
}

HeldAnswer AskAboutHeldRows(Dialogs& dialogs, SendJournal& journal, SendQueue& queue, const QList<QVariant>& listed,
                            const QDateTime& now, const std::function<void(const QVariant&)>& rowLeft)
{
    const QList<HeldMessage> held = HeldMessages(journal, queue, listed, rowLeft);
    if (held.isEmpty())
        return HeldAnswer::DecideLater;
    // Enter, Escape and the close box decide nothing.
    const int later = int(HeldAnswer::DecideLater);
    const int chosen = dialogs.choice(AppTitle(), HeldRowsQuestion(held, journal.damage(queue.journalName())),
                                      DialogIcon::Question, HeldRowsAnswers(), later, later);
    if (chosen != int(HeldAnswer::SendAgain) && chosen != int(HeldAnswer::CountAsSent))
        return HeldAnswer::DecideLater;
    QList<QVariant> keys;
    for (const HeldMessage& message : held)
        keys.append(message.key);
    const bool sendAgain = chosen == int(HeldAnswer::SendAgain);
    for (const QVariant& key : ResolveHeldRows(journal, queue, keys, sendAgain, now))
        rowLeft(key);
    return sendAgain ? HeldAnswer::SendAgain : HeldAnswer::CountAsSent;
}

QList<QVariant> ResolveHeldRows(SendJournal& journal, SendQueue& queue, const QList<QVariant>& keys, bool sendAgain,
                                const QDateTime& now)
{
    const QString name = queue.journalName();
    QList<QVariant> moved;
    for (const QVariant& key : keys) {
        const std::optional<SendJournal::Entry> entry = journal.entry(name, key.toLongLong());
        const bool damaged = !entry && HeldByDamage(journal, name, key.toLongLong());
        if (!damaged && (!entry || entry->state != SendJournal::State::InFlight))
            continue;
        if (sendAgain) {
            if (entry)
                journal.withdraw(name, entry->key);
            continue;
        }
        const std::optional<QueuedMessage> message = queue.read(key);
        if (message)
            queue.moveToHistory(entry ? AsSent(*message, *entry) : *message, entry ? entry->at : now);
        if (entry)
            journal.recorded(name, entry->key);
        if (message)
            moved.append(key);
    }
    // The operator has decided about the rows a damaged journal held.
    journal.resolveDamage(name);
    journal.compact();
    return moved;
}

#pragma once

// The rows of a queue that the send journal holds: known as sent but not yet
// moved (moved at the next settlement), or waiting for the operator because
// their outcome is unknown, they went out in part, or a damaged journal may
// have named them (every reply, while a damage holds later rows too: it may
// have taken the note that a message was answered). No session sends such a
// row (the session settles the journal with these functions); the operator
// decides (AskAboutHeldRows) before a session they start.

#include "base/app/error_record.h"
#include "base/outbox/send_journal.h"
#include "base/outbox/send_session.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class Dialogs;

// "n Messages May Have Been Sent And Wait For Your Decision"; empty for 0.
QString HeldRowsText(int held);

// A listed row that waits for the operator, and why.
struct HeldMessage {
    enum class Why {
        NoAnswer,          // handed to the device without an answer (or the program stopped then)
        MachineStopped,    // in flight when the machine stopped
        PartlySent,        // its first parts went out, the device refused the rest
        JournalDamaged,    // queued when a damaged journal was found
        QueuedSinceDamage, // a reply queued since: its message may have been answered before
    };
    QVariant key;
    QString name;
    QString phone;
    Why why = Why::NoAnswer;
    int partsSent = 0;
    int parts = 0;
};

// The operator's answers to the question about held rows, in the order of
// their buttons. Decide Later (also Escape and the close box) decides
// nothing: the rows stay held.
enum class HeldAnswer { SendAgain, CountAsSent, DecideLater };
QStringList HeldRowsAnswers(); // "Send Again", "Count As Sent", "Decide Later"
// The question before a session the operator starts when rows wait for a
// decision: how many, why, to whom (the first few and how many more), what
// each answer does; damage is the journal's damage that holds some of them.
QString HeldRowsQuestion(const QList<HeldMessage>& held, const std::optional<SendJournal::Damage>& damage);

// The digest the journal keeps of a queued message.
QString JournalDigest(const QueuedMessage& message);

// What the journal holds of a queue, once the moves of the messages it
// knows as sent were completed.
struct JournalSettlement {
    QList<QVariant> completed;  // moved to the history now
    QList<QVariant> held;       // outcome unknown: waiting for the operator
    QList<QVariant> unrecorded; // sent, and the move failed again
    ErrorRecord error;          // of the first move that failed
};
// Completes the journal's sent moves of queue, drops its entries that name
// no row of this database, and bounds a damage found before the queue's
// rows were known. Throws AppError when the queue cannot be read or the
// journal cannot be written.
JournalSettlement SettleJournal(SendJournal& journal, SendQueue& queue);
// Whether a row without an entry of its own waits for the operator because a
// damaged journal may have named it (or, for a damage that holds later rows
// too, was queued since).
bool HeldByDamage(const SendJournal& journal, const QString& queue, qint64 key);
// The listed rows whose outcome is unknown (or that went out in part, or that
// a damaged journal may have named), in list order, once the journal's sent
// moves were made (rowLeft for each row moved now); none when the journal
// cannot be read (the session then says why). Throws AppError as
// SettleJournal.
QList<HeldMessage> HeldMessages(SendJournal& journal, SendQueue& queue, const QList<QVariant>& listed,
                                const std::function<void(const QVariant&)>& rowLeft);
// Their keys.
QList<QVariant> HeldRows(SendJournal& journal, SendQueue& queue, const QList<QVariant>& listed,
                         const std::function<void(const QVariant&)>& rowLeft);
// Before a session the operator starts: when listed rows are held, asks
// (HeldRowsQuestion, three answers) and does what the operator chose
// (rowLeft for each row moved); now is the time a row counted as sent
// without a hand-over time gets. Returns the answer (DecideLater when
// nothing was asked). Throws AppError when a move fails.
HeldAnswer AskAboutHeldRows(Dialogs& dialogs, SendJournal& journal, SendQueue& queue, const QList<QVariant>& listed,
                            const QDateTime& now, const std::function<void(const QVariant&)>& rowLeft);
// The operator's answer for held rows: sendAgain lets the next session send
// them; otherwise they count as sent and move to the history with the time
// they were handed over (now for a row a damaged journal held). Either way
// the damage of the queue is resolved. Returns the keys moved. Throws
// AppError when a move fails; the rows not moved stay held.
QList<QVariant> ResolveHeldRows(SendJournal& journal, SendQueue& queue, const QList<QVariant>& keys, bool sendAgain,
                                const QDateTime& now = QDateTime::currentDateTime());

#pragma once

// The send journal: a small text file beside the database that lets no
// message reach the device twice without the operator's say.
//
// Before a queued message is handed to the device its queue, key, a digest
// of its phone and text and the machine's boot are written and synced to
// disk ("in flight"). As the device is about to get each part of it, a
// "handed over" mark is written; its confirmation writes the "sent" mark at
// once; the move to the history ends it. Those marks are plain writes: a
// program that stops leaves them to the system, and only a machine that
// stops can lose them. What a later session or start finds there:
//   - sent: the message went out, its move to the history is still to do;
//   - in flight, never handed over, in this same boot: the program stopped
//     before the device had it: it is sent as usual;
//   - in flight and handed over (or sent in part: the device refused a
//     later part after it had sent the first ones), or left by an earlier
//     boot of the machine: it may have gone out, and it waits for the
//     operator.
// Received messages the interactive poll answered are noted the same way
// until the device has deleted them, so that a later poll does not answer
// them again.
//
// The journal knows its database by its entries: each names its queue, the
// row's key (keys are never given twice in one database) and the digest of
// the row's phone and text, so an entry applies only where the same message
// stands under the same key. Entries that match no row are ignored.
//
// The file: a header line, then one line per change, fields separated by tabs
// and percent-encoded, each line ending with a check field; blank lines
// after them are room kept for the next lines. Every line whose check holds
// is read, whatever another line says. A damaged line (a full line whose
// check fails, a fragment, zeros) is set aside with the file and covers its
// queue (every queue when it cannot tell which): until the operator has
// decided, no row of that queue queued before the damage was found goes out,
// and no reply at all while the replies are covered (their answered notes
// may be lost).
// Lines of entries that ended are dropped when the file is written anew
// (compact), after the database has made its moves lasting.
//
// The file is only ever opened as a regular file of Pellora's own (never
// through a link), readable by its owner alone.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class DbConnection;

// A received message as the device listed it.
struct ReceivedIdentity {
    QString memory; // "SM" or "ME"
    int index = 0;  // its number on the device
    QString sender;
    QString time;   // its time stamp, "yyyy-MM-ddTHH:mm:ss"
    QString digest; // SendJournal::Digest(sender, text)

    bool operator==(const ReceivedIdentity&) const = default;
};

class SendJournal {
public:
    enum class State { InFlight, Sent };
    struct Entry {
        QString queue;
        qint64 key = 0;
        QString digest;
        State state = State::InFlight;
        QDateTime at;        // handed over (in flight) or confirmed (sent)
        int sentLength = -1; // the characters of the text that went out; -1: all
        QString boot;        // the machine's boot at the hand-over; empty: not known
        int handed = 0;      // the parts handed to the device so far
        int parts = 0;       // the parts of the message, once known
        int partsSent = 0;   // with a refusal: the parts the device sent before it
    };
    // Why an entry waits for the operator.
    enum class Held {
        No,             // sent, or never handed over (sent as usual)
        NoAnswer,       // handed over without an answer, or the program stopped then
        MachineStopped, // the machine stopped while it was in flight
        PartlySent,     // its first parts went out, the device refused the rest
    };
    // A damaged journal found at a load, as it covers one queue: no row of
    // that queue whose key is at most bound goes out before the operator has
    // decided, and with later no row queued after it was found either. bound
    // is -1 until the queue's rows are known (SettleJournal).
    struct Damage {
        QString queue;
        qint64 bound = -1;
        int line = 0;  // the first damaged line; 0: the file was too large
        QString aside; // where the damaged file was set aside
        // A damage of the replies may have taken the note that a received
        // message was answered: the poll then answers it again, and that new
        // reply must wait for the operator like the rows queued before.
        bool later = false;
    };

    // The journal of the database db has open; the file is read at load().
    explicit SendJournal(const DbConnection& db);
    ~SendJournal();
    SendJournal(const SendJournal&) = delete;
    SendJournal& operator=(const SendJournal&) = delete;

    // "<database file>-send-journal.txt" beside it, so that whatever takes
    // the database's files by its name (a copy, a backup, starting again with
    // `rm sms.mdb*`) takes the journal too.
    static QString PathFor(const QString& databasePath);
    // Where earlier versions kept it ("<name>-send-journal.txt"): read once
    // and taken into the journal at PathFor.
    static QString EarlierPathFor(const QString& databasePath);
    // The digest the entries keep of a message (never its text).
    static QString Digest(const QString& phone, const QString& text);
    // The queues that write to the journal: a damaged line that does not
    // tell its queue covers them all.
    static QStringList Queues();
    // The id of this boot of the machine (/proc/sys/kernel/random/boot_id);
    // empty when the system does not tell it (then every entry in flight
    // waits for the operator after a stop).
    static QString BootId();
    static void SetBootIdForTesting(const QString& id);
    // A journal larger than this is no journal Pellora wrote: only this much
    // of it is read, and it is set aside as damaged.
    static constexpr qint64 MaxBytes = 4 * 1024 * 1024;

    // Reads the file, once for each database opened. A damaged file is set
    // aside (renamed, its readable entries kept) and takeNotice() tells of
    // it. False with why when the journal cannot be read or set aside, or
    // something else than a file of its own stands at its name (a link):
    // nothing may be sent then.
    bool load(QString* why);
    // What the operator should be told of the last load, once; empty when
    // nothing.
    QString takeNotice();
    QString path() const { return m_path; }

    // --- queued messages -------------------------------------------------
    // Before the hand-over: the entry in flight, synced to disk. False with
    // why when it cannot be written; the message must not be sent then.
    bool beginSend(const QString& queue, qint64 key, const QString& digest, const QDateTime& at, int sentLength,
                   QString* why);
    // A part of it is about to be written to the device. False when the mark
    // cannot be written: the part must not be handed over then.
    bool handedOver(const QString& queue, qint64 key, int part, int parts);
    // The device confirmed it: the mark is written at once.
    void confirmSent(const QString& queue, qint64 key, const QDateTime& at);
    // The device sent partsSent of its parts and refused the next: it stays
    // in flight, held for the operator.
    void partlySent(const QString& queue, qint64 key, int partsSent, int parts);
    // It did not go out (the device refused it), or the operator has it sent
    // again: the entry ends.
    void withdraw(const QString& queue, qint64 key);
    // Moved to the history (or its row is gone): the entry ends.
    void recorded(const QString& queue, qint64 key);

    std::optional<Entry> entry(const QString& queue, qint64 key) const;
    // The entries of a queue, in key order.
    QList<Entry> entries(const QString& queue) const;
    // Whether and why an entry waits for the operator.
    Held heldFor(const Entry& entry) const;

    // --- damage -----------------------------------------------------------
    std::optional<Damage> damage(const QString& queue) const;
    // The largest key the queue holds now, for a damage found before its
    // rows were known; synced. False with why when it cannot be written.
    bool boundDamage(const QString& queue, qint64 bound, QString* why);
    // The operator decided about the rows the damage of queue covers.
    void resolveDamage(const QString& queue);

    // --- received messages answered --------------------------------------
    // Before the delete on the device: false with why when it cannot be
    // written.
    bool noteAnswered(const ReceivedIdentity& message, QString* why);
    bool answered(const ReceivedIdentity& message) const;
    // Deleted on the device, or no longer listed there.
    void noteDeleted(const ReceivedIdentity& message);
    QList<ReceivedIdentity> answeredIn(const QString& memory) const;

    // Writes the file anew without the lines of ended entries once enough
    // of them have gathered (always with force), after the database has made
    // its moves lasting. Never throws; a file that cannot be written anew
    // stays as it is.
    void compact(bool force = false);

    // Why the last write failed; empty when it did not.
    QString writeProblem() const { return m_writeProblem; }

private:
    struct ParseOutcome;
    // Writes whole lines (each with its check field); syncs them with sync.
    // False with why when they cannot be written.
    bool append(const QByteArray& lines, bool sync, QString* why);
    bool openFile(QString* why);
    void closeFile();
    // Reads every line of content into the journal; says what was damaged.
    ParseOutcome parse(const QByteArray& content);
    // One line: false when its check fails or it is no line of a journal.
    bool parseLine(QByteArrayView line);
    // The queues a damaged line may have named.
    static QStringList CoveredBy(QByteArrayView line, bool firstLine);
    // The line with its check field (a checksum of the rest) and its end.
    static QByteArray Checked(QByteArray line);
    bool writeAnew(QString* why);
    bool databaseDurable() const;
    QByteArray liveContent() const;
    qsizetype liveLines() const;
    static QString KeyOf(const ReceivedIdentity& message);

    const DbConnection& m_db;
    QString m_path;
    QString m_loadedFor;
    QString m_notice;
    QString m_writeProblem;
    int m_fd = -1;
    qint64 m_end = 0;                                   // where the next line goes
    qint64 m_size = 0;                                  // the file's size, the blank lines kept ready included
    qsizetype m_lines = 0;                              // lines in the file after its header
    QHash<std::pair<QString, qint64>, Entry> m_entries; // by queue and key
    QHash<QString, ReceivedIdentity> m_answered;
    QHash<QString, Damage> m_damage; // by queue
};

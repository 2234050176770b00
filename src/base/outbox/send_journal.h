#pragma once

// The send journal: a small text file beside the database that lets no
// message reach the device twice without the operator's say.
//
// Before a queued message is handed to the device its queue, key and a
// digest of its phone and text are written and synced to disk ("in flight");
// the device's confirmation marks it sent; the move to the history ends it.
// What a later session or start finds there:
//   - sent: the message went out, its move to the history is still to do;
//   - in flight: the device never said what became of it (no answer, or the
//     program or the machine stopped meanwhile): it may have gone out, and
//     it waits for the operator.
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
// after them are room kept for the next lines. Lines of entries that ended
// are dropped when the file is written anew (compact), after the database
// has made its moves lasting.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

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
    };

    // The journal of the database db has open; the file is read at load().
    explicit SendJournal(const DbConnection& db);
    ~SendJournal();
    SendJournal(const SendJournal&) = delete;
    SendJournal& operator=(const SendJournal&) = delete;

    // "<name>-send-journal.txt" in the database file's folder.
    static QString PathFor(const QString& databasePath);
    // The digest the entries keep of a message (never its text).
    static QString Digest(const QString& phone, const QString& text);

    // Reads the file, once for each database opened. A damaged file is set
    // aside (renamed, its readable entries kept) and takeNotice() tells of
    // it. False with why when the journal cannot be read or set aside:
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
    // The device confirmed it. The mark is kept back and written with the
    // next line (synced with it), by compact(true) or when the journal ends:
    // it saves the operator a question after a stop, so it need not cost a
    // write of its own.
    void confirmSent(const QString& queue, qint64 key, const QDateTime& at);
    // It did not go out (the device refused it), or the operator has it sent
    // again: the entry ends.
    void withdraw(const QString& queue, qint64 key);
    // Moved to the history (or its row is gone): the entry ends.
    void recorded(const QString& queue, qint64 key);

    std::optional<Entry> entry(const QString& queue, qint64 key) const;
    // The entries of a queue, in key order.
    QList<Entry> entries(const QString& queue) const;

    // --- received messages answered --------------------------------------
    // Before the delete on the device: false with why when it cannot be
    // written.
    bool noteAnswered(const ReceivedIdentity& message, QString* why);
    bool answered(const ReceivedIdentity& message) const;
    // Deleted on the device, or no longer listed there.
    void noteDeleted(const ReceivedIdentity& message);
    QList<ReceivedIdentity> answeredIn(const QString& memory) const;

    // Writes the file anew without the lines of ended entries once enough
    // of them have gathered (always with force, which also writes the marks
    // kept back), after the database has made its moves lasting. Never
    // throws; a file that cannot be written anew stays as it is.
    void compact(bool force = false);

    // Why the last write failed; empty when it did not.
    QString writeProblem() const { return m_writeProblem; }

private:
    // Writes whole lines (each with its check field), after the marks kept
    // back; syncs them with sync. False with why when they cannot be written.
    bool append(const QByteArray& lines, bool sync, QString* why);
    void writeKeptBack();
    bool openFile(QString* why);
    void closeFile();
    // Reads every line; false (badLine set) when a line before the last is
    // damaged; torn when the last one was left unfinished.
    bool parse(const QByteArray& content, int* badLine, bool* torn);
    bool parseLine(const QByteArray& line);
    // The line with its check field (a checksum of the rest) and its end.
    static QByteArray Checked(QByteArray line);
    bool writeAnew(QString* why);
    bool databaseDurable() const;
    QByteArray liveContent() const;
    static QString KeyOf(const ReceivedIdentity& message);

    const DbConnection& m_db;
    QString m_path;
    QString m_loadedFor;
    QString m_notice;
    QString m_writeProblem;
    int m_fd = -1;
    qint64 m_end = 0;  // where the next line goes
    qint64 m_size = 0; // the file's size, the blank lines kept ready included
    bool m_regularFile = true;
    int m_deadLines = 0;
    QByteArray m_keptBack;                              // lines written with the next one
    QHash<std::pair<QString, qint64>, Entry> m_entries; // by queue and key
    QHash<QString, ReceivedIdentity> m_answered;
};

#include "base/outbox/send_journal.h"

#include "base/data/db_connection.h"
#include "base/data/db_values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Header = "Pellora send journal 2";
// The header of the journals of earlier versions: their lines are read the
// same way.
const QByteArray EarlierHeader = "Pellora send journal 1";
// Ended entries that make a long session's file worth writing anew.
constexpr int CompactAfterLines = 512;
// Blank lines kept ready at the end of the file for the lines to come.
constexpr qsizetype ReserveBytes = 16384;
// Room a synced line leaves behind it for the plain marks that follow it
// (handed over, sent), so that they overwrite blocks the file has already.
constexpr qsizetype MarkRoom = 1024;

const QString OutboxQueueName = QStringLiteral("outbox");
const QString RepliesQueueName = QStringLiteral("replies");

QString& BootOverride()
{
    static QString id;
    return id;
}

QString ErrnoText(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A field as written: tabs, line ends and anything not plain ASCII
// percent-encoded, so that a line stays one line of text.
void AppendField(QByteArray& line, const QString& text)
{
    // The fields of the lines written for every message (queue names,
    // digests, times) hold nothing to encode: copied as they are.
    const qsizetype start = line.size();
    line.resize(start + text.size());
    char* out = line.data() + start;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'
            || u == '.' || u == '_' || u == '~' || u == ':' || u == '+';
        if (!plain) {
            line.truncate(start);
            line += QUrl::toPercentEncoding(text, ":+");
            return;
        }
        *out++ = char(u);
    }
}

void AppendNumber(QByteArray& line, qint64 number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    line.append(digits, end - digits);
}

QString Unfield(QByteArrayView field)
{
    return QUrl::fromPercentEncoding(field.toByteArray());
}

template <class Number>
bool ToNumber(QByteArrayView field, Number* number)
{
    if (field.isEmpty())
        return false;
    const char* end = field.data() + field.size();
    const auto [at, error] = std::from_chars(field.data(), end, *number);
    return error == std::errc() && at == end;
}

using Fields = QVarLengthArray<QByteArrayView, 8>;

Fields SplitFields(QByteArrayView line)
{
    Fields fields;
    qsizetype start = 0;
    for (;;) {
        const qsizetype tab = line.indexOf('\t', start);
        if (tab < 0) {
            fields.append(line.sliced(start));
            return fields;
        }
        fields.append(line.sliced(start, tab - start));
        start = tab + 1;
    }
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether a line ends as every line written ends: a tab and four hex digits.
// A shorter one was left unfinished; a full one whose check fails is damage.
bool FullLength(QByteArrayView line)
{
    const qsizetype n = line.size();
    return n >= 5 && line.at(n - 5) == '\t' && IsHex(line.at(n - 4)) && IsHex(line.at(n - 3)) && IsHex(line.at(n - 2))
        && IsHex(line.at(n - 1));
}

bool PutAll(int fd, const QByteArray& bytes, qint64 at)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done),
                                   off_t(at + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

void AppendValue(QByteArray& line, const QString& text)
{
    AppendField(line, text);
}

void AppendValue(QByteArray& line, qint64 number)
{
    AppendNumber(line, number);
}

// A line of the journal without its check field: its kind, then each value
// after a tab.
template <class... Values>
QByteArray JournalLine(const char* kind, const Values&... values)
{
    QByteArray line;
    line.reserve(128);
    line += kind;
    ((line += '\t', AppendValue(line, values)), ...);
    return line;
}

QByteArray EntryLine(const char* kind, const SendJournal::Entry& e)
{
    return JournalLine(kind, e.queue, e.key, e.digest, DbDateTime(e.at), qint64(e.sentLength));
}

QByteArray InFlightLine(const SendJournal::Entry& e)
{
    return JournalLine("inflight", e.queue, e.key, e.digest, DbDateTime(e.at), qint64(e.sentLength), e.boot);
}

// "handed" (the parts handed over) and "partly" (the parts sent before a
// refusal) marks.
QByteArray PartsLine(const char* kind, const QString& queue, qint64 key, int part, int parts)
{
    return JournalLine(kind, queue, key, qint64(part), qint64(parts));
}

QByteArray ReceivedLine(const char* kind, const ReceivedIdentity& m)
{
    return JournalLine(kind, m.memory, qint64(m.index), m.sender, m.time, m.digest);
}

QByteArray WithdrawnLine(const QString& queue, qint64 key)
{
    return JournalLine("withdrawn", queue, key);
}

QByteArray DamagedLine(const SendJournal::Damage& d)
{
    return JournalLine("damaged", d.queue, d.bound, qint64(d.line), d.aside);
}

QByteArray ResolvedLine(const QString& queue)
{
    return JournalLine("resolved", queue);
}

// Makes a new or renamed entry of the folder lasting.
void SyncFolder(const QString& file)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString NotOwnText(const QString& path)
{
    return QStringLiteral("%1 is not a file of Pellora's own (a link, a folder or another user's file stands "
                          "there); remove it or put the journal back there")
        .arg(Native(path));
}

// A file of this user's own, opened without following a link: a regular
// file that this user owns. Its mode is tightened to the owner's alone.
// -1 (with why) when it is anything else or cannot be opened; -1 with why
// empty when there is none.
int OpenOwnFile(const QString& path, int flags, QString* why)
{
    why->clear();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return -1;
        *why = errno == ELOOP ? NotOwnText(path) : QStringLiteral("%1: %2").arg(Native(path), ErrnoText());
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        *why = NotOwnText(path);
        return -1;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    return fd;
}

// Reads at most SendJournal::MaxBytes of a file of its own; cut tells that
// there was more. False with why when it cannot be read.
bool ReadOwnFile(const QString& path, QByteArray* content, bool* exists, bool* cut, QString* why)
{
    content->clear();
    *cut = false;
    const int fd = OpenOwnFile(path, O_RDONLY, why);
    *exists = fd >= 0 || !why->isEmpty();
    if (fd < 0)
        return why->isEmpty();
    const qint64 limit = SendJournal::MaxBytes + 1;
    char buffer[65536];
    bool ok = true;
    while (content->size() < limit) {
        const ssize_t n = ::read(fd, buffer, size_t(std::min<qint64>(sizeof buffer, limit - content->size())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *why = QStringLiteral("%1 cannot be read: %2").arg(Native(path), ErrnoText());
            ok = false;
            break;
        }
        if (n == 0)
            break;
        content->append(buffer, n);
    }
    ::close(fd);
    if (content->size() > SendJournal::MaxBytes) {
        content->truncate(SendJournal::MaxBytes);
        *cut = true;
    }
    return ok;
}

QString QueueWords(const QStringList& queues)
{
    QStringList words;
    if (queues.contains(OutboxQueueName))
        words << QStringLiteral("the outbox");
    if (queues.contains(RepliesQueueName))
        words << QStringLiteral("the keyword replies");
    for (const QString& queue : queues) {
        if (queue != OutboxQueueName && queue != RepliesQueueName)
            words << queue;
    }
    return words.join(QStringLiteral(" and "));
}

} // namespace

struct SendJournal::ParseOutcome {
    int badLine = 0;     // the first damaged line (from 1); 0: none
    bool torn = false;   // its end was left unfinished by a stop
    QStringList covered; // the queues the damaged lines may have named
    qsizetype lines = 0; // lines read after the header
    qint64 end = 0;      // where the next line goes
};

SendJournal::SendJournal(const DbConnection& db) : m_db(db) {}

SendJournal::~SendJournal()
{
    closeFile();
}

QString SendJournal::PathFor(const QString& databasePath)
{
    return databasePath + QStringLiteral("-send-journal.txt");
}

QString SendJournal::EarlierPathFor(const QString& databasePath)
{
    const QFileInfo database(databasePath);
    return database.dir().filePath(database.completeBaseName() + QStringLiteral("-send-journal.txt"));
}

QStringList SendJournal::Queues()
{
    return {OutboxQueueName, RepliesQueueName};
}

QString SendJournal::BootId()
{
    if (!BootOverride().isEmpty())
        return BootOverride();
    static const QString id = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QString();
    }();
    return id;
}

void SendJournal::SetBootIdForTesting(const QString& id)
{
    BootOverride() = id;
}

QString SendJournal::Digest(const QString& phone, const QString& text)
{
    // SHA-256 of the UTF-8 of phone, 0x1f and text: its first 16 bytes in hex.
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    const auto add = [&state](const QString& part) {
        char buffer[512];
        QStringEncoder encoder(QStringEncoder::Utf8);
        for (qsizetype at = 0; at < part.size();) {
            // A UTF-16 unit takes at most 3 bytes; a pair is never split.
            qsizetype take = std::min<qsizetype>(part.size() - at, qsizetype(sizeof buffer / 3));
            if (at + take < part.size() && part.at(at + take - 1).isHighSurrogate())
                --take;
            char* end = encoder.appendToBuffer(buffer, QStringView(part).mid(at, take));
            crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer),
                                      static_cast<unsigned long long>(end - buffer));
            at += take;
        }
    };
    add(phone);
    const unsigned char separator = 0x1f;
    crypto_hash_sha256_update(&state, &separator, 1);
    add(text);
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, hash);
    static const char hex[] = "0123456789abcdef";
    QString digest(32, Qt::Uninitialized);
    QChar* out = digest.data();
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = QLatin1Char(hex[hash[i] >> 4]);
        out[2 * i + 1] = QLatin1Char(hex[hash[i] & 0xf]);
    }
    return digest;
}

QString SendJournal::KeyOf(const ReceivedIdentity& message)
{
    return message.memory + QLatin1Char(' ') + QString::number(message.index) + QLatin1Char(' ') + message.sender
        + QLatin1Char(' ') + message.time + QLatin1Char(' ') + message.digest;
}

QString SendJournal::takeNotice()
{
    QString notice;
    notice.swap(m_notice);
    return notice;
}

bool SendJournal::load(QString* why)
{
    const QString database = m_db.path();
    if (database.isEmpty()) {
        *why = QStringLiteral("no database is open");
        return false;
    }
    if (m_loadedFor == database)
        return true;
    closeFile();
    m_entries.clear();
    m_answered.clear();
    m_damage.clear();
    m_lines = 0;
    m_end = 0;
    m_size = 0;
    m_writeProblem.clear();
    m_path = PathFor(database);

    // The journal of an earlier version (under its earlier name) is read
    // first and taken into this one, which then holds the last word.
    const QString earlier = EarlierPathFor(database);
    struct DamagedFile {
        QString path;
        int line = 0;
    };
    QList<DamagedFile> damaged;
    QStringList covered;
    bool rewrite = false;
    bool earlierRead = false;
    QStringList files{m_path};
    if (earlier != m_path)
        files.prepend(earlier);
    for (const QString& file : files) {
        QByteArray content;
        bool exists = false;
        bool cut = false;
        if (!ReadOwnFile(file, &content, &exists, &cut, why))
            return false;
        if (!exists)
            continue;
        const ParseOutcome outcome = parse(content);
        if (file == earlier) {
            earlierRead = true;
            rewrite = true;
        }
        if (cut) {
            // No journal grows so large: what is beyond the limit is not
            // read, and it may have named a message of any queue.
            damaged.append({file, 0});
            covered += Queues();
            rewrite = true;
        } else if (outcome.badLine > 0) {
            damaged.append({file, outcome.badLine});
            covered += outcome.covered;
            rewrite = true;
        } else if (outcome.torn) {
            // The last line was being written when the machine stopped: its
            // sync never returned, so nothing was handed over after it. The
            // file is written anew without it.
            rewrite = true;
        } else if (file == m_path) {
            m_size = content.size();
            m_end = outcome.end;
            m_lines = outcome.lines;
        }
    }

    // A message in flight that was never handed over, left by a program that
    // stopped in this same boot, never reached the device: it goes as usual.
    // Its lines go when the file is written anew, so that a later boot does
    // not take them for messages the machine stopped on.
    const QString boot = BootId();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const Entry& e = *it;
        if (!boot.isEmpty() && e.boot == boot && e.state == State::InFlight && e.handed == 0 && e.partsSent == 0) {
            it = m_entries.erase(it);
            rewrite = true;
        } else {
            ++it;
        }
    }

    // A damaged file is set aside as it is: under a name of its own beside
    // the journal, linked first so that its old name keeps it until the new
    // journal stands there.
    bool earlierSetAside = false;
    QString firstAside;
    for (const DamagedFile& file : damaged) {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString aside = m_path + QStringLiteral(".damaged-") + stamp;
        for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
            aside = m_path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
        const QByteArray from = QFile::encodeName(file.path);
        const QByteArray to = QFile::encodeName(aside);
        if (::link(from.constData(), to.constData()) != 0) {
            // A file system without links: renamed, and the journal is
            // written anew at once from what was read.
            if (::rename(from.constData(), to.constData()) != 0) {
                *why = QStringLiteral("%1 is damaged (line %2) and cannot be set aside: %3")
                           .arg(Native(file.path))
                           .arg(file.line)
                           .arg(ErrnoText());
                return false;
            }
            earlierSetAside = earlierSetAside || file.path == earlier;
        }
        SyncFolder(aside);
        if (firstAside.isEmpty()) {
            firstAside = aside;
            const QString what = file.line == 0 ? QStringLiteral("was damaged (larger than any journal Pellora writes)")
                                                : QStringLiteral("was damaged (line %1)").arg(file.line);
            covered.removeDuplicates();
            QString held = covered.isEmpty()
                ? QStringLiteral("Every message it names stays as it was.")
                : QStringLiteral("Every message it names stays held, and the messages queued in %1 wait for "
                                 "your decision before any is sent: \"Manual Send\" (or \"Start Responce\") asks.")
                      .arg(QueueWords(covered));
            if (covered.contains(RepliesQueueName))
                held += QStringLiteral(" Until then the replies queued later wait as well: it may have noted "
                                       "received messages as answered, which may be answered again.");
            m_notice = QStringLiteral("The send journal %1 %2. It was set aside as %3. %4")
                           .arg(Native(m_path), what, Native(aside), held);
        }
        for (const QString& queue : covered)
            m_damage.insert(queue, Damage{queue, -1, file.line, aside, queue == RepliesQueueName});
    }

    if (rewrite) {
        QString problem;
        if (!writeAnew(&problem)) {
            *why = QStringLiteral("%1 cannot be written: %2").arg(Native(m_path), problem);
            return false;
        }
    }
    if (earlierRead && !earlierSetAside) {
        // What it held stands in the journal now.
        ::unlink(QFile::encodeName(earlier).constData());
        SyncFolder(earlier);
    }
    m_loadedFor = database;
    return true;
}

QByteArray SendJournal::Checked(QByteArray line)
{
    // "\t", the checksum as four hex digits, the line end.
    static const char hex[] = "0123456789abcdef";
    const quint16 sum = qChecksum(QByteArrayView(line));
    const char check[] = {'\t', hex[sum >> 12], hex[(sum >> 8) & 0xf], hex[(sum >> 4) & 0xf], hex[sum & 0xf], '\n'};
    line.append(check, sizeof check);
    return line;
}

SendJournal::ParseOutcome SendJournal::parse(const QByteArray& content)
{
    ParseOutcome out;
    // The last byte that is neither a line end nor zero: what follows it is
    // room kept for lines, or zeros a machine that stopped left there.
    qsizetype last = content.size() - 1;
    while (last >= 0 && (content.at(last) == '\n' || content.at(last) == '\0'))
        --last;
    if (last < 0) {
        out.torn = content.contains('\0');
        return out;
    }
    qsizetype lastEnd = content.indexOf('\n', last);
    if (lastEnd < 0) {
        out.torn = true; // no line end after it: left unfinished
        lastEnd = content.size();
    }
    if (content.indexOf('\0', lastEnd) >= 0)
        out.torn = true;
    out.end = std::min<qint64>(lastEnd + 1, content.size());

    int number = 0;
    for (qsizetype start = 0; start <= last;) {
        qsizetype stop = content.indexOf('\n', start);
        if (stop < 0)
            stop = content.size();
        QByteArrayView line(content.constData() + start, stop - start);
        const bool isLast = stop >= last;
        start = stop + 1;
        ++number;
        if (line.isEmpty())
            continue;
        if (isLast) {
            // Zeros after the last line's text are what a stop left there.
            const qsizetype zero = line.indexOf('\0');
            if (zero >= 0 && line.sliced(zero).count('\0') == line.size() - zero) {
                line = line.first(zero);
                out.torn = true;
            }
        }
        if (number == 1 && (line == Header || line == EarlierHeader))
            continue;
        if (number == 1 && isLast && Header.startsWith(line)) {
            out.torn = true; // made, and stopped within its header
            continue;
        }
        const bool zeros = line.contains('\0');
        if (!zeros && number > 1 && parseLine(line)) {
            ++out.lines;
            continue;
        }
        if (!zeros && number == 1 && line.contains('\t') && parseLine(line)) {
            // The file's start is missing (its header and maybe more): what
            // stood before may have named any message.
            ++out.lines;
        } else if (isLast && !zeros && !FullLength(line)) {
            // The last line, left unfinished when the machine stopped.
            out.torn = true;
            continue;
        }
        if (out.badLine == 0)
            out.badLine = number;
        for (const QString& queue : CoveredBy(line, number == 1)) {
            if (!out.covered.contains(queue))
                out.covered.append(queue);
        }
    }
    return out;
}

QStringList SendJournal::CoveredBy(QByteArrayView line, bool firstLine)
{
    if (firstLine && !line.contains('\t') && !line.contains('\0'))
        return {}; // the header itself
    if (firstLine && line.contains('\t'))
        return Queues(); // a cut start: what was cut away is not known
    const Fields f = SplitFields(line);
    const QByteArrayView kind = f.first();
    if (kind == "answered" || kind == "deleted")
        return {RepliesQueueName};
    static const QByteArrayView queued[] = {"inflight", "sent", "handed", "partly", "withdrawn", "damaged", "resolved"};
    if (f.size() > 1 && std::find(std::begin(queued), std::end(queued), kind) != std::end(queued)) {
        const QString queue = Unfield(f.at(1));
        if (Queues().contains(queue))
            return {queue};
    }
    return Queues();
}

bool SendJournal::parseLine(QByteArrayView line)
{
    const qsizetype tab = line.lastIndexOf('\t');
    if (tab < 0 || line.size() - tab - 1 < 1 || line.size() - tab - 1 > 4)
        return false;
    uint check = 0;
    const QByteArrayView checkField = line.sliced(tab + 1);
    const auto [at, error] = std::from_chars(checkField.data(), checkField.data() + checkField.size(), check, 16);
    if (error != std::errc() || at != checkField.data() + checkField.size() || check != qChecksum(line.first(tab)))
        return false;
    const Fields f = SplitFields(line.first(tab));
    const QByteArrayView kind = f.first();
    if ((kind == "inflight" && (f.size() == 6 || f.size() == 7)) || (kind == "sent" && f.size() == 6)) {
        Entry e;
        e.queue = Unfield(f.at(1));
        e.digest = Unfield(f.at(3));
        e.state = kind == "sent" ? State::Sent : State::InFlight;
        e.at = QDateTime::fromString(Unfield(f.at(4)), Qt::ISODate);
        if (!ToNumber(f.at(2), &e.key) || !ToNumber(f.at(5), &e.sentLength) || !e.at.isValid() || e.queue.isEmpty())
            return false;
        if (f.size() == 7)
            e.boot = Unfield(f.at(6));
        auto it = m_entries.find({e.queue, e.key});
        if (e.state == State::Sent && it != m_entries.end()) {
            // The hand-over's marks stay with it.
            e.boot = it->boot;
            e.handed = it->handed;
            e.parts = it->parts;
        }
        m_entries.insert({e.queue, e.key}, e);
        return true;
    }
    if ((kind == "handed" || kind == "partly") && f.size() == 5) {
        qint64 key = 0;
        int part = 0;
        int parts = 0;
        if (!ToNumber(f.at(2), &key) || !ToNumber(f.at(3), &part) || !ToNumber(f.at(4), &parts))
            return false;
        auto it = m_entries.find({Unfield(f.at(1)), key});
        if (it != m_entries.end()) {
            if (kind == "handed")
                it->handed = std::max(it->handed, part);
            else
                it->partsSent = part;
            it->parts = parts;
        }
        return true;
    }
    if (kind == "withdrawn" && f.size() == 3) {
        qint64 key = 0;
        if (!ToNumber(f.at(2), &key))
            return false;
        m_entries.remove({Unfield(f.at(1)), key});
        return true;
    }
    if ((kind == "answered" || kind == "deleted") && f.size() == 6) {
        ReceivedIdentity m;
        m.memory = Unfield(f.at(1));
        m.sender = Unfield(f.at(3));
        m.time = Unfield(f.at(4));
        m.digest = Unfield(f.at(5));
        if (!ToNumber(f.at(2), &m.index))
            return false;
        if (kind == "answered")
            m_answered.insert(KeyOf(m), m);
        else
            m_answered.remove(KeyOf(m));
        return true;
    }
    if (kind == "damaged" && f.size() == 5) {
        Damage d;
        d.queue = Unfield(f.at(1));
        d.aside = Unfield(f.at(4));
        d.later = d.queue == RepliesQueueName;
        if (!ToNumber(f.at(2), &d.bound) || !ToNumber(f.at(3), &d.line) || d.queue.isEmpty())
            return false;
        m_damage.insert(d.queue, d);
        return true;
    }
    if (kind == "resolved" && f.size() == 2) {
        m_damage.remove(Unfield(f.at(1)));
        return true;
    }
    return false;
}

void SendJournal::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool SendJournal::openFile(QString* why)
{
    if (m_fd >= 0)
        return true;
    m_fd = OpenOwnFile(m_path, O_RDWR, why);
    if (m_fd >= 0)
        return true;
    if (!why->isEmpty())
        return false;
    // None there: made anew, for this user alone, never through a link.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  S_IRUSR | S_IWUSR);
    if (m_fd < 0) {
        *why = errno == EEXIST ? NotOwnText(m_path) : QStringLiteral("%1: %2").arg(Native(m_path), ErrnoText());
        return false;
    }
    ::fchmod(m_fd, S_IRUSR | S_IWUSR);
    m_end = 0;
    m_size = 0;
    m_lines = 0;
    SyncFolder(m_path);
    return true;
}

bool SendJournal::append(const QByteArray& lines, bool sync, QString* why)
{
    // Lines are written over blank lines kept ready at the end of the file:
    // a sync then writes the line alone, not the file's size as well.
    QString problem;
    bool ok = openFile(&problem);
    QByteArray bytes;
    if (ok && m_end == 0)
        bytes = Header + '\n';
    bytes += lines;
    if (ok && m_end + bytes.size() + MarkRoom > m_size) {
        const QByteArray blank(qMax<qsizetype>(ReserveBytes, bytes.size() + MarkRoom), '\n');
        ok = PutAll(m_fd, blank, m_size);
        if (ok)
            m_size += blank.size();
    }
    if (ok)
        ok = PutAll(m_fd, bytes, m_end);
    if (ok && sync)
        ok = ::fdatasync(m_fd) == 0;
    if (!ok) {
        if (problem.isEmpty())
            problem = QStringLiteral("%1: %2").arg(Native(m_path), ErrnoText());
        // A part of the line may stand in the file now: blank it again, so
        // the next line starts clean.
        if (m_fd >= 0 && m_end < m_size)
            (void)PutAll(m_fd, QByteArray(qMin<qsizetype>(bytes.size(), m_size - m_end), '\n'), m_end);
        closeFile();
        m_writeProblem = problem;
        if (why)
            *why = problem;
        return false;
    }
    m_end += bytes.size();
    m_lines += lines.count('\n');
    m_writeProblem.clear();
    return true;
}

bool SendJournal::beginSend(const QString& queue, qint64 key, const QString& digest, const QDateTime& at,
                            int sentLength, QString* why)
{
    Entry entry{queue, key, digest, State::InFlight, at, sentLength, BootId()};
    if (!append(Checked(InFlightLine(entry)), true, why))
        return false;
    m_entries.insert({queue, key}, entry);
    return true;
}

bool SendJournal::handedOver(const QString& queue, qint64 key, int part, int parts)
{
    auto it = m_entries.find({queue, key});
    if (it == m_entries.end())
        return false;
    if (part <= it->handed)
        return true; // a part tried again
    if (!append(Checked(PartsLine("handed", queue, key, part, parts)), false, nullptr))
        return false;
    it->handed = part;
    it->parts = parts;
    return true;
}

void SendJournal::confirmSent(const QString& queue, qint64 key, const QDateTime& at)
{
    auto it = m_entries.find({queue, key});
    if (it == m_entries.end())
        return;
    it->state = State::Sent;
    it->at = at;
    // Written at once: a program that stops now leaves it to the system, so
    // the next start completes the move without asking.
    append(Checked(EntryLine("sent", *it)), false, nullptr);
}

void SendJournal::partlySent(const QString& queue, qint64 key, int partsSent, int parts)
{
    auto it = m_entries.find({queue, key});
    if (it == m_entries.end())
        return;
    it->partsSent = partsSent;
    it->parts = parts;
    append(Checked(PartsLine("partly", queue, key, partsSent, parts)), false, nullptr);
}

void SendJournal::withdraw(const QString& queue, qint64 key)
{
    if (m_entries.remove({queue, key}) == 0)
        return;
    append(Checked(WithdrawnLine(queue, key)), false, nullptr);
}

void SendJournal::recorded(const QString& queue, qint64 key)
{
    // No line: the move is not lasting before the database says so, and
    // the next reading finds the row gone. compact() drops the entry's lines.
    m_entries.remove({queue, key});
}

std::optional<SendJournal::Entry> SendJournal::entry(const QString& queue, qint64 key) const
{
    const auto it = m_entries.constFind({queue, key});
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

QList<SendJournal::Entry> SendJournal::entries(const QString& queue) const
{
    QList<Entry> out;
    for (const Entry& e : m_entries) {
        if (e.queue == queue)
            out.append(e);
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

SendJournal::Held SendJournal::heldFor(const Entry& entry) const
{
    if (entry.state == State::Sent)
        return Held::No;
    if (entry.partsSent > 0)
        return Held::PartlySent;
    const QString boot = BootId();
    if (boot.isEmpty() || entry.boot != boot)
        return Held::MachineStopped;
    // Handed over without an answer. One not handed over yet is being sent
    // by this program right now: it waits all the same.
    return Held::NoAnswer;
}

std::optional<SendJournal::Damage> SendJournal::damage(const QString& queue) const
{
    const auto it = m_damage.constFind(queue);
    if (it == m_damage.constEnd())
        return std::nullopt;
    return *it;
}

bool SendJournal::boundDamage(const QString& queue, qint64 bound, QString* why)
{
    auto it = m_damage.find(queue);
    if (it == m_damage.end())
        return true;
    Damage bounded = *it;
    bounded.bound = bound;
    if (!append(Checked(DamagedLine(bounded)), true, why))
        return false;
    *it = bounded;
    return true;
}

void SendJournal::resolveDamage(const QString& queue)
{
    if (m_damage.remove(queue) == 0)
        return;
    // Should it be lost, the operator is asked again: no harm.
    append(Checked(ResolvedLine(queue)), true, nullptr);
}

bool SendJournal::noteAnswered(const ReceivedIdentity& message, QString* why)
{
    if (m_answered.contains(KeyOf(message)))
        return true;
    if (!append(Checked(ReceivedLine("answered", message)), true, why))
        return false;
    m_answered.insert(KeyOf(message), message);
    return true;
}

bool SendJournal::answered(const ReceivedIdentity& message) const
{
    return m_answered.contains(KeyOf(message));
}

void SendJournal::noteDeleted(const ReceivedIdentity& message)
{
    if (m_answered.remove(KeyOf(message)) == 0)
        return;
    append(Checked(ReceivedLine("deleted", message)), false, nullptr);
}

QList<ReceivedIdentity> SendJournal::answeredIn(const QString& memory) const
{
    QList<ReceivedIdentity> out;
    for (const ReceivedIdentity& m : m_answered) {
        if (m.memory == memory)
            out.append(m);
    }
    return out;
}

QByteArray SendJournal::liveContent() const
{
    QByteArray content = Header + '\n';
    for (const Damage& d : m_damage)
        content += Checked(DamagedLine(d));
    for (const Entry& e : m_entries) {
        if (e.state == State::Sent) {
            content += Checked(EntryLine("sent", e));
            continue;
        }
        // The boot it was handed over in stays with it.
        content += Checked(InFlightLine(e));
        if (e.handed > 0)
            content += Checked(PartsLine("handed", e.queue, e.key, e.handed, e.parts));
        if (e.partsSent > 0)
            content += Checked(PartsLine("partly", e.queue, e.key, e.partsSent, e.parts));
    }
    for (const ReceivedIdentity& m : m_answered)
        content += Checked(ReceivedLine("answered", m));
    return content;
}

qsizetype SendJournal::liveLines() const
{
    qsizetype lines = m_damage.size() + m_answered.size();
    for (const Entry& e : m_entries)
        lines += e.state == State::Sent ? 1 : 1 + (e.handed > 0 ? 1 : 0) + (e.partsSent > 0 ? 1 : 0);
    return lines;
}

bool SendJournal::writeAnew(QString* why)
{
    // The new file is complete and synced before it takes the old one's
    // name, so a stop at any moment leaves one whole journal. It is made
    // anew under its own name (whatever stood there removed first), never
    // through a link.
    const QString fresh = m_path + QStringLiteral(".new");
    const QByteArray freshName = QFile::encodeName(fresh);
    if (::unlink(freshName.constData()) != 0 && errno != ENOENT) {
        *why = QStringLiteral("%1: %2").arg(Native(fresh), ErrnoText());
        return false;
    }
    const int fd = ::open(freshName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *why = QStringLiteral("%1: %2").arg(Native(fresh), ErrnoText());
        return false;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    const QByteArray content = liveContent();
    const bool written = PutAll(fd, content + QByteArray(ReserveBytes, '\n'), 0) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!written || ::rename(freshName.constData(), QFile::encodeName(m_path).constData()) != 0) {
        *why = QStringLiteral("%1: %2").arg(Native(fresh), ErrnoText(written ? errno : writeError));
        ::unlink(freshName.constData());
        return false;
    }
    SyncFolder(m_path);
    closeFile();
    m_end = content.size();
    m_size = content.size() + ReserveBytes;
    m_lines = liveLines();
    return true;
}

bool SendJournal::databaseDurable() const
{
    // A move committed in this run may still stand in the write-ahead log
    // only; the checkpoint writes it into the database file and syncs it.
    try {
        QSqlQuery result = m_db.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        if (!result.next())
            return false;
        const int busy = result.value(0).toInt();
        const int logFrames = result.value(1).toInt();
        const int done = result.value(2).toInt();
        return busy == 0 && (logFrames < 0 || done == logFrames);
    } catch (...) {
        return false;
    }
}

void SendJournal::compact(bool force)
{
    if (m_loadedFor.isEmpty() || !m_writeProblem.isEmpty())
        return;
    const qsizetype dead = m_lines - liveLines();
    if (dead <= 0 || (!force && dead < CompactAfterLines))
        return;
    if (!databaseDurable())
        return;
    QString ignored;
    writeAnew(&ignored);
}

#include "base/outbox/send_journal.h"

#include "base/data/db_connection.h"
#include "base/data/db_values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

namespace {

const QByteArray Header = "Pellora send journal 1";
// Ended entries that make a long session's file worth writing anew.
constexpr int CompactAfterLines = 512;

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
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

QString Unfield(const QByteArray& field)
{
    return QUrl::fromPercentEncoding(field);
}

// Blank lines kept ready at the end of the file for the lines to come.
constexpr qsizetype ReserveBytes = 16384;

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

QByteArray EntryLine(const char* kind, const SendJournal::Entry& e)
{
    QByteArray line;
    line.reserve(96);
    line += kind;
    line += '\t';
    AppendField(line, e.queue);
    line += '\t';
    AppendNumber(line, e.key);
    line += '\t';
    AppendField(line, e.digest);
    line += '\t';
    AppendField(line, DbDateTime(e.at));
    line += '\t';
    AppendNumber(line, e.sentLength);
    return line;
}

QByteArray ReceivedLine(const char* kind, const ReceivedIdentity& m)
{
    QByteArray line = kind;
    line += '\t';
    AppendField(line, m.memory);
    line += '\t';
    AppendNumber(line, m.index);
    line += '\t';
    AppendField(line, m.sender);
    line += '\t';
    AppendField(line, m.time);
    line += '\t';
    AppendField(line, m.digest);
    return line;
}

QByteArray WithdrawnLine(const QString& queue, qint64 key)
{
    QByteArray line = "withdrawn\t";
    AppendField(line, queue);
    line += '\t';
    AppendNumber(line, key);
    return line;
}

// Makes a new or renamed entry of the folder lasting.
void SyncFolder(const QString& file)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

SendJournal::SendJournal(const DbConnection& db) : m_db(db) {}

SendJournal::~SendJournal()
{
    writeKeptBack();
    closeFile();
}

QString SendJournal::PathFor(const QString& databasePath)
{
    const QFileInfo database(databasePath);
    return database.dir().filePath(database.completeBaseName() + QStringLiteral("-send-journal.txt"));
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
    writeKeptBack();
    m_keptBack.clear();
    closeFile();
    m_entries.clear();
    m_answered.clear();
    m_deadLines = 0;
    m_end = 0;
    m_size = 0;
    m_writeProblem.clear();
    m_path = PathFor(database);

    const QFileInfo info(m_path);
    // Only a plain file is read; anything else standing there (a device)
    // is written to as it is, and its writes tell whether it takes them.
    m_regularFile = !info.exists() || info.isFile();
    if (info.exists() && info.isFile()) {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("%1 cannot be read: %2").arg(m_path, file.errorString());
            return false;
        }
        const QByteArray content = file.readAll();
        file.close();
        int badLine = 0;
        bool torn = false;
        if (!parse(content, &badLine, &torn)) {
            // Set aside, never dropped: the entries that could be read are
            // kept in a new file, so the messages they name stay held.
            const QString aside = m_path + QStringLiteral(".damaged-")
                + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            if (!QFile::rename(m_path, aside)) {
                *why = QStringLiteral("%1 is damaged (line %2) and cannot be set aside").arg(m_path).arg(badLine);
                return false;
            }
            SyncFolder(m_path);
            QString problem;
            if (!writeAnew(&problem)) {
                *why = QStringLiteral("%1 is damaged and a new one cannot be written: %2").arg(m_path, problem);
                return false;
            }
            m_notice = QStringLiteral("The send journal %1 was damaged (line %2). It was set aside as %3; the "
                                      "messages it still names wait for your decision before they are sent again.")
                           .arg(QDir::toNativeSeparators(m_path))
                           .arg(badLine)
                           .arg(QDir::toNativeSeparators(aside));
        } else if (torn) {
            // The last line was being written when the program stopped:
            // written anew without it, so that the next line starts clean.
            QString problem;
            if (!writeAnew(&problem)) {
                *why = QStringLiteral("%1 cannot be written: %2").arg(m_path, problem);
                return false;
            }
        } else {
            m_size = content.size();
            m_end = content.size();
            while (m_end > 0 && content.at(m_end - 1) == '\n')
                --m_end;
            if (m_end > 0)
                ++m_end; // the last line's own end
        }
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

bool SendJournal::parse(const QByteArray& content, int* badLine, bool* torn)
{
    if (content.isEmpty())
        return true;
    // A file that does not end with a line end was being written when the
    // program stopped.
    *torn = !content.endsWith('\n');
    const QList<QByteArray> lines = content.split('\n');
    qsizetype last = lines.size() - 1;
    while (last > 0 && lines.at(last).isEmpty())
        --last;
    if (lines.first() != Header) {
        if (last == 0 && Header.startsWith(lines.first())) {
            *torn = true; // made, and stopped within its header
            return true;
        }
        *badLine = 1;
        return false;
    }
    for (qsizetype i = 1; i <= last; ++i) {
        if (lines.at(i).isEmpty() || parseLine(lines.at(i)))
            continue;
        // The last line may be one the program was writing when it stopped:
        // its sync never returned, so nothing was handed over after it.
        // Anywhere else a bad line is damage.
        if (i == last) {
            *torn = true;
            return true;
        }
        *badLine = int(i) + 1;
        // The lines after it are read all the same: what they hold stays held.
        for (qsizetype j = i + 1; j <= last; ++j)
            parseLine(lines.at(j));
        return false;
    }
    return true;
}

bool SendJournal::parseLine(const QByteArray& line)
{
    const qsizetype tab = line.lastIndexOf('\t');
    if (tab < 0)
        return false;
    bool ok = false;
    const uint check = line.mid(tab + 1).toUInt(&ok, 16);
    if (!ok || check != qChecksum(QByteArrayView(line.constData(), tab)))
        return false;
    const QList<QByteArray> f = line.left(tab).split('\t');
    const QByteArray& kind = f.first();
    if ((kind == "inflight" || kind == "sent") && f.size() == 6) {
        Entry e;
        e.queue = Unfield(f.at(1));
        e.key = f.at(2).toLongLong(&ok);
        e.digest = Unfield(f.at(3));
        e.state = kind == "sent" ? State::Sent : State::InFlight;
        e.at = QDateTime::fromString(Unfield(f.at(4)), Qt::ISODate);
        bool lengthOk = false;
        e.sentLength = f.at(5).toInt(&lengthOk);
        if (!ok || !lengthOk || !e.at.isValid() || e.queue.isEmpty())
            return false;
        if (m_entries.contains({e.queue, e.key}))
            ++m_deadLines;
        m_entries.insert({e.queue, e.key}, e);
        return true;
    }
    if (kind == "withdrawn" && f.size() == 3) {
        const qint64 key = f.at(2).toLongLong(&ok);
        if (ok && m_entries.remove({Unfield(f.at(1)), key}) > 0)
            m_deadLines += 2;
        return ok;
    }
    if ((kind == "answered" || kind == "deleted") && f.size() == 6) {
        ReceivedIdentity m;
        m.memory = Unfield(f.at(1));
        m.index = f.at(2).toInt(&ok);
        m.sender = Unfield(f.at(3));
        m.time = Unfield(f.at(4));
        m.digest = Unfield(f.at(5));
        if (ok && kind == "answered")
            m_answered.insert(KeyOf(m), m);
        else if (ok && m_answered.remove(KeyOf(m)) > 0)
            m_deadLines += 2;
        return ok;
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
    const bool existed = QFileInfo::exists(m_path);
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        *why = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_path), ErrnoText());
        return false;
    }
    if (!existed)
        SyncFolder(m_path);
    return true;
}

bool SendJournal::append(const QByteArray& lines, bool sync, QString* why)
{
    // Lines are written over blank lines kept ready at the end of the file:
    // a sync then writes the line alone, not the file's size as well.
    // The marks kept back go first, in the same write.
    QString problem;
    QByteArray bytes;
    if (m_end == 0)
        bytes = Header + '\n';
    bytes += m_keptBack;
    bytes += lines;
    bool ok = openFile(&problem);
    if (ok && m_regularFile && m_end + bytes.size() > m_size) {
        const QByteArray blank(qMax<qsizetype>(ReserveBytes, bytes.size()), '\n');
        ok = PutAll(m_fd, blank, m_size);
        if (ok)
            m_size += blank.size();
    }
    if (ok)
        ok = PutAll(m_fd, bytes, m_end);
    if (ok && sync)
        ok = ::fdatasync(m_fd) == 0;
    if (!ok) {
        problem = problem.isEmpty() ? QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_path), ErrnoText())
                                    : problem;
        // A part of the line may stand in the file now: blank it again, so
        // the next line starts clean.
        if (m_fd >= 0 && m_regularFile && m_end < m_size)
            (void)PutAll(m_fd, QByteArray(qMin<qsizetype>(bytes.size(), m_size - m_end), '\n'), m_end);
        closeFile();
        m_writeProblem = problem;
        if (why)
            *why = problem;
        return false;
    }
    m_end += bytes.size();
    m_keptBack.clear();
    m_writeProblem.clear();
    return true;
}

bool SendJournal::beginSend(const QString& queue, qint64 key, const QString& digest, const QDateTime& at,
                            int sentLength, QString* why)
{
    const Entry entry{queue, key, digest, State::InFlight, at, sentLength};
    if (!append(Checked(EntryLine("inflight", entry)), true, why))
        return false;
    auto it = m_entries.find({queue, key});
    if (it != m_entries.end()) {
        ++m_deadLines;
        *it = entry;
    } else {
        m_entries.insert({queue, key}, entry);
    }
    return true;
}

void SendJournal::confirmSent(const QString& queue, qint64 key, const QDateTime& at)
{
    auto it = m_entries.find({queue, key});
    if (it == m_entries.end())
        return;
    it->state = State::Sent;
    it->at = at;
    // Kept back, and written with the next line and its sync (or by
    // compact(true) or the end of the journal), so that a message costs one
    // write. Should the machine stop before, the message reads as in flight
    // and waits for the operator, never sent again on its own.
    m_keptBack += Checked(EntryLine("sent", *it));
}

void SendJournal::withdraw(const QString& queue, qint64 key)
{
    if (m_entries.remove({queue, key}) == 0)
        return;
    m_deadLines += 2;
    append(Checked(WithdrawnLine(queue, key)), false, nullptr);
}

void SendJournal::recorded(const QString& queue, qint64 key)
{
    // No line: the move is not lasting before the database says so, and
    // the next reading finds the row gone. compact() drops the entry's lines.
    if (m_entries.remove({queue, key}) > 0)
        m_deadLines += 2;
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
    m_deadLines += 2;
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
    for (const Entry& e : m_entries)
        content += Checked(EntryLine(e.state == State::Sent ? "sent" : "inflight", e));
    for (const ReceivedIdentity& m : m_answered)
        content += Checked(ReceivedLine("answered", m));
    return content;
}

bool SendJournal::writeAnew(QString* why)
{
    // The new file is complete and synced before it takes the old one's
    // name, so a stop at any moment leaves one whole journal.
    const QString fresh = m_path + QStringLiteral(".new");
    const int fd = ::open(QFile::encodeName(fresh).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *why = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fresh), ErrnoText());
        return false;
    }
    const QByteArray content = liveContent();
    const bool written = PutAll(fd, content + QByteArray(ReserveBytes, '\n'), 0) && ::fsync(fd) == 0;
    const QString problem = written ? QString() : ErrnoText();
    ::close(fd);
    if (!written || ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(m_path).constData()) != 0) {
        *why = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fresh), written ? ErrnoText() : problem);
        ::unlink(QFile::encodeName(fresh).constData());
        return false;
    }
    SyncFolder(m_path);
    closeFile();
    m_end = content.size();
    m_size = content.size() + ReserveBytes;
    m_deadLines = 0;
    // The new file holds what they said.
    m_keptBack.clear();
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

void SendJournal::writeKeptBack()
{
    if (!m_keptBack.isEmpty() && !m_loadedFor.isEmpty())
        append(QByteArray(), false, nullptr);
}

void SendJournal::compact(bool force)
{
    if (force)
        writeKeptBack();
    if (m_loadedFor.isEmpty() || m_deadLines == 0 || !m_regularFile || !m_writeProblem.isEmpty())
        return;
    if (!force && m_deadLines < CompactAfterLines)
        return;
    if (!databaseDurable())
        return;
    QString ignored;
    writeAnew(&ignored);
}

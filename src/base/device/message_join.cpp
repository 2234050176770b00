#include "base/device/message_join.h"

#include <QHash>
#include <QStringList>

namespace {

QString StatusWord(int stat)
{
    switch (stat) {
    case 0: return QStringLiteral("REC UNREAD");
    case 1: return QStringLiteral("REC READ");
    case 2: return QStringLiteral("STO UNSENT");
    case 3: return QStringLiteral("STO SENT");
    default: return QStringLiteral("status %1").arg(stat);
    }
}

QString AlphabetName(pdu::Alphabet alphabet)
{
    switch (alphabet) {
    case pdu::Alphabet::Gsm7: return QStringLiteral("GSM 7-bit");
    case pdu::Alphabet::EightBit: return QStringLiteral("8-bit");
    case pdu::Alphabet::Ucs2: return QStringLiteral("UCS-2");
    }
    return QString();
}

bool IsMultiPart(const pdu::Deliver& message)
{
    return message.concatenated && message.partCount > 1 && message.partNumber >= 1
        && message.partNumber <= message.partCount;
}

// What the parts of one multi-part message share: its sender, reference,
// count and port.
QString PartsKeyOf(const pdu::Deliver& message)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(message.originator)
        .arg(message.concatReference)
        .arg(message.partCount)
        .arg(message.destinationPort);
}

// "2" or "2-3".
QString RunText(int first, int last)
{
    return first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
}

// One multi-part message: the position in the listing of each part, by part
// number (-1: not listed).
struct PartSet {
    QList<int> byNumber;
    int firstListed = -1;
};

// The readable line of data for an application port.
QString PortDataText(int port, const QByteArray& data)
{
    if (!pdu::IsWapPushPort(port))
        return QStringLiteral("Data For Port %1 (%2 Octets)").arg(port).arg(data.size());
    const pdu::PushContent push = pdu::ReadWapPush(data);
    if (!push.url.isEmpty())
        return QStringLiteral("WAP Push: ") + push.url;
    if (!push.contentType.isEmpty())
        return QStringLiteral("WAP Push: ") + push.contentType;
    return QStringLiteral("WAP Push (its content cannot be read)");
}

QString PortInfo(const pdu::Deliver& m)
{
    return pdu::IsWapPushPort(m.destinationPort) ? QStringLiteral("WAP push to port %1").arg(m.destinationPort)
                                                 : QStringLiteral("data for port %1").arg(m.destinationPort);
}

// What every entry of a received message takes from its first part.
void TakeFromLead(DeviceMessage* entry, const ListedPart& lead)
{
    const pdu::Deliver& m = lead.message;
    entry->Index = lead.index;
    entry->Sender = m.originator;
    entry->SenderIsName = m.originatorIsName;
    entry->Time = m.timestamp.toLocalTime();
    if (m.destinationPort >= 0) {
        entry->kind = DeviceMessage::Kind::ToPort;
        entry->Port = m.destinationPort;
    }
}

DeviceMessage SingleEntry(const ListedPart& part)
{
    DeviceMessage entry;
    const pdu::Deliver& m = part.message;
    TakeFromLead(&entry, part);
    entry.NewestPartTime = entry.Time;
    entry.Unread = part.stat == 0;
    entry.StorageIndexes = {part.index};
    const bool partOfMore = m.concatenated && m.partCount > 1;
    if (entry.kind == DeviceMessage::Kind::ToPort) {
        entry.Text = PortDataText(m.destinationPort, m.userData);
        if (partOfMore)
            entry.Text += QStringLiteral(" (part %1 of %2)").arg(m.partNumber).arg(m.partCount);
    } else {
        entry.Text = m.text;
        entry.TextRuns = {m.text};
    }
    const QString kind = entry.kind == DeviceMessage::Kind::ToPort ? PortInfo(m) + QStringLiteral(", ") : QString();
    entry.Info = partOfMore ? QStringLiteral("%1, %2part %3 of %4, %5")
                                  .arg(StatusWord(part.stat), kind)
                                  .arg(m.partNumber)
                                  .arg(m.partCount)
                                  .arg(AlphabetName(m.alphabet))
                            : QStringLiteral("%1, %2%3").arg(StatusWord(part.stat), kind, AlphabetName(m.alphabet));
    if (m.flash)
        entry.Info += QStringLiteral(", flash");
    return entry;
}

DeviceMessage JoinedEntry(const QList<ListedPart>& parts, const PartSet& set)
{
    const int count = static_cast<int>(set.byNumber.size());
    DeviceMessage entry;
    const ListedPart* lead = nullptr;
    QStringList present;
    QStringList missing;
    QString marks; // the text with the marks of missing parts
    QString run;   // the run of parts present that goes on
    QByteArray data;
    bool unread = false;
    for (int number = 1; number <= count; ++number) {
        const int at = set.byNumber.at(number - 1);
        if (at < 0) {
            // A run of missing parts leaves one mark.
            int last = number;
            while (last < count && set.byNumber.at(last) < 0)
                ++last;
            const QString runText = RunText(number, last);
            missing.append((number == last ? QStringLiteral("part ") : QStringLiteral("parts ")) + runText);
            marks += QStringLiteral("[%1 %2 of %3 missing]")
                         .arg(number == last ? QStringLiteral("part") : QStringLiteral("parts"), runText)
                         .arg(count);
            if (!run.isEmpty())
                entry.TextRuns.append(run);
            run.clear();
            number = last;
            continue;
        }
        const ListedPart& part = parts.at(at);
        if (!lead)
            lead = &part;
        marks += part.message.text;
        run += part.message.text;
        data += part.message.userData;
        entry.StorageIndexes.append(part.index);
        present.append(QString::number(number));
        unread = unread || part.stat == 0;
        const QDateTime time = part.message.timestamp.toLocalTime();
        if (time.isValid() && (!entry.NewestPartTime.isValid() || time > entry.NewestPartTime))
            entry.NewestPartTime = time;
    }
    if (!run.isEmpty())
        entry.TextRuns.append(run);
    TakeFromLead(&entry, *lead);
    entry.Unread = unread;
    entry.PartsMissing = !missing.isEmpty();
    const pdu::Deliver& m = lead->message;
    entry.PartsKey = PartsKeyOf(m);
    if (entry.kind == DeviceMessage::Kind::ToPort) {
        entry.Text = PortDataText(m.destinationPort, data);
        if (entry.PartsMissing)
            entry.Text += QStringLiteral(" [%1 of %2 missing]").arg(missing.join(QLatin1String(", "))).arg(count);
        entry.TextRuns.clear();
    } else {
        entry.Text = marks;
    }
    const QString status = unread ? StatusWord(0) : StatusWord(lead->stat);
    const QString kind = entry.kind == DeviceMessage::Kind::ToPort ? PortInfo(m) + QStringLiteral(", ") : QString();
    const QString alphabet = AlphabetName(m.alphabet);
    if (missing.isEmpty()) {
        entry.Info = QStringLiteral("%1, %2%3 parts, %4").arg(status, kind).arg(count).arg(alphabet);
    } else {
        entry.Info = QStringLiteral("%1, %2%3 %4 of %5 (%6 missing), %7")
                         .arg(status, kind, present.size() == 1 ? QStringLiteral("part") : QStringLiteral("parts"),
                              present.join(QLatin1String(", ")))
                         .arg(count)
                         .arg(missing.join(QLatin1String(", ")), alphabet);
    }
    if (m.flash)
        entry.Info += QStringLiteral(", flash");
    return entry;
}

} // namespace

DeviceMessage StatusReportEntry(int index, int stat, const pdu::StatusReport& report)
{
    DeviceMessage entry;
    entry.kind = DeviceMessage::Kind::StatusReport;
    entry.Index = index;
    entry.StorageIndexes = {index};
    entry.Unread = stat == 0;
    entry.Sender = report.recipient;
    entry.Time = (report.discharge.isValid() ? report.discharge : report.sent).toLocalTime();
    entry.NewestPartTime = entry.Time;
    entry.Text = QStringLiteral("Status report: the message to %1 (reference %2) was %3")
                     .arg(report.recipient)
                     .arg(report.reference)
                     .arg(pdu::StatusReportOutcome(report.status));
    entry.Info = QStringLiteral("%1, status report").arg(StatusWord(stat));
    return entry;
}

DeviceMessage StoredSubmitEntry(int index, int stat, const QString& destination, const QString& text)
{
    DeviceMessage entry;
    entry.kind = DeviceMessage::Kind::StoredSubmit;
    entry.Index = index;
    entry.StorageIndexes = {index};
    entry.Sender = destination;
    entry.Text = text;
    entry.Info = QStringLiteral("%1, a message stored for sending").arg(StatusWord(stat));
    return entry;
}

QList<DeviceMessage> JoinListedParts(const QList<ListedPart>& parts, bool concatenate)
{
    // Which set each listed part belongs to (-1: an entry of its own).
    QList<int> setOf(parts.size(), -1);
    QList<PartSet> sets;
    if (concatenate) {
        QHash<QString, QList<int>> setsOfKey;
        for (int i = 0; i < parts.size(); ++i) {
            const pdu::Deliver& m = parts.at(i).message;
            if (parts.at(i).ready || !IsMultiPart(m))
                continue;
            const QString key = PartsKeyOf(m);
            QList<int>& candidates = setsOfKey[key];
            int chosen = -1;
            for (int s : candidates) {
                if (sets.at(s).byNumber.at(m.partNumber - 1) < 0) {
                    chosen = s;
                    break;
                }
            }
            if (chosen < 0) {
                chosen = static_cast<int>(sets.size());
                sets.append(PartSet{QList<int>(m.partCount, -1), i});
                candidates.append(chosen);
            }
            sets[chosen].byNumber[m.partNumber - 1] = i;
            setOf[i] = chosen;
        }
    }

    QList<DeviceMessage> result;
    for (int i = 0; i < parts.size(); ++i) {
        const int set = setOf.at(i);
        if (parts.at(i).ready)
            result.append(*parts.at(i).ready);
        else if (set < 0)
            result.append(SingleEntry(parts.at(i)));
        else if (sets.at(set).firstListed == i)
            result.append(JoinedEntry(parts, sets.at(set)));
    }
    return result;
}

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

DeviceMessage SingleEntry(const ListedPart& part)
{
    DeviceMessage entry;
    const pdu::Deliver& m = part.message;
    entry.Index = part.index;
    entry.Sender = m.originator;
    entry.Text = m.text;
    entry.Time = m.timestamp.toLocalTime();
    entry.Unread = part.stat == 0;
    entry.StorageIndexes = {part.index};
    entry.Info = m.concatenated && m.partCount > 1
        ? QStringLiteral("%1, part %2 of %3, %4")
              .arg(StatusWord(part.stat))
              .arg(m.partNumber)
              .arg(m.partCount)
              .arg(AlphabetName(m.alphabet))
        : QStringLiteral("%1, %2").arg(StatusWord(part.stat), AlphabetName(m.alphabet));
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
    bool unread = false;
    for (int number = 1; number <= count; ++number) {
        const int at = set.byNumber.at(number - 1);
        if (at < 0) {
            // A run of missing parts leaves one mark.
            int last = number;
            while (last < count && set.byNumber.at(last) < 0)
                ++last;
            const QString run = RunText(number, last);
            missing.append((number == last ? QStringLiteral("part ") : QStringLiteral("parts ")) + run);
            entry.Text += QStringLiteral("[%1 %2 of %3 missing]")
                              .arg(number == last ? QStringLiteral("part") : QStringLiteral("parts"), run)
                              .arg(count);
            number = last;
            continue;
        }
        const ListedPart& part = parts.at(at);
        if (!lead)
            lead = &part;
        entry.Text += part.message.text;
        entry.StorageIndexes.append(part.index);
        present.append(QString::number(number));
        unread = unread || part.stat == 0;
    }
    entry.Index = lead->index;
    entry.Sender = lead->message.originator;
    entry.Time = lead->message.timestamp.toLocalTime();
    entry.Unread = unread;
    const QString status = unread ? StatusWord(0) : StatusWord(lead->stat);
    const QString alphabet = AlphabetName(lead->message.alphabet);
    if (missing.isEmpty()) {
        entry.Info = QStringLiteral("%1, %2 parts, %3").arg(status).arg(count).arg(alphabet);
    } else {
        entry.Info = QStringLiteral("%1, %2 %3 of %4 (%5 missing), %6")
                         .arg(status, present.size() == 1 ? QStringLiteral("part") : QStringLiteral("parts"),
                              present.join(QLatin1String(", ")))
                         .arg(count)
                         .arg(missing.join(QLatin1String(", ")), alphabet);
    }
    if (lead->message.flash)
        entry.Info += QStringLiteral(", flash");
    return entry;
}

} // namespace

QList<DeviceMessage> JoinListedParts(const QList<ListedPart>& parts, bool concatenate)
{
    // Which set each listed part belongs to (-1: an entry of its own).
    QList<int> setOf(parts.size(), -1);
    QList<PartSet> sets;
    if (concatenate) {
        QHash<QString, QList<int>> setsOfKey;
        for (int i = 0; i < parts.size(); ++i) {
            const pdu::Deliver& m = parts.at(i).message;
            if (!IsMultiPart(m))
                continue;
            const QString key = QStringLiteral("%1|%2|%3").arg(m.originator).arg(m.concatReference).arg(m.partCount);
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
        if (set < 0)
            result.append(SingleEntry(parts.at(i)));
        else if (sets.at(set).firstListed == i)
            result.append(JoinedEntry(parts, sets.at(set)));
    }
    return result;
}

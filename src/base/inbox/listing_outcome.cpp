#include "base/inbox/listing_outcome.h"

#include <QStringList>

namespace {

QString Counted(int n, const QString& one, const QString& many)
{
    return n == 1 ? QStringLiteral("1 ") + one : QStringLiteral("%1 %2").arg(n).arg(many);
}

QString KeyOf(const QString& memory, const DeviceMessage& message)
{
    return memory + QLatin1Char('|') + message.PartsKey;
}

} // namespace

void MissingPartsWait::beginReading()
{
    m_listed.clear();
}

void MissingPartsWait::endReading()
{
    for (auto it = m_firstSeen.begin(); it != m_firstSeen.end();) {
        if (m_listed.contains(it.key()))
            ++it;
        else
            it = m_firstSeen.erase(it);
    }
}

bool MissingPartsWait::waiting(const QString& memory, const DeviceMessage& message, const QDateTime& now)
{
    if (!message.PartsMissing)
        return false;
    const QString key = KeyOf(memory, message);
    m_listed.insert(key);
    const auto seen = m_firstSeen.constFind(key);
    const QDateTime first = seen == m_firstSeen.cend() ? m_firstSeen.insert(key, now).value() : seen.value();
    if (first.secsTo(now) >= MissingPartsWaitSecs)
        return false;
    // A part without a readable time stamp gives nothing to wait from.
    return message.NewestPartTime.isValid() && message.NewestPartTime.secsTo(now) < MissingPartsWaitSecs;
}

void ListingCounts::letGo(const DeviceMessage& entry)
{
    if (entry.kind == DeviceMessage::Kind::StatusReport)
        ++statusReports;
    else
        ++storedMessages;
}

QString ListingOutcomeText(const ListingCounts& counts)
{
    QString text;
    QStringList letGo;
    if (counts.statusReports > 0)
        letGo.append(Counted(counts.statusReports, QStringLiteral("Status Report"), QStringLiteral("Status Reports")));
    if (counts.storedMessages > 0)
        letGo.append(Counted(counts.storedMessages, QStringLiteral("Stored Message For Sending"),
                             QStringLiteral("Stored Messages For Sending")));
    if (!letGo.isEmpty()) {
        text += QStringLiteral("; ") + letGo.join(QLatin1String(" And ")) + QStringLiteral(" Read And Let Go");
        if (counts.letGoDeleted > 0)
            text += QStringLiteral(" (%1 Deleted)").arg(counts.letGoDeleted);
    }
    QStringList notAnswered;
    if (counts.pushes > 0)
        notAnswered.append(Counted(counts.pushes, QStringLiteral("WAP Push Or Data Message"),
                                   QStringLiteral("WAP Pushes Or Data Messages")));
    if (counts.fromNames > 0)
        notAnswered.append(
            Counted(counts.fromNames, QStringLiteral("Message From A Name"), QStringLiteral("Messages From Names")));
    if (!notAnswered.isEmpty())
        text += QStringLiteral("; ") + notAnswered.join(QLatin1String(" And ")) + QStringLiteral(" Not Answered");
    if (counts.waiting > 0)
        text += counts.waiting == 1 ? QStringLiteral("; 1 Message Waits For Its Other Parts")
                                    : QStringLiteral("; %1 Messages Wait For Their Other Parts").arg(counts.waiting);
    if (!counts.unreadable.isEmpty()) {
        QStringList named;
        for (int i = 0; i < counts.unreadable.size() && i < 3; ++i)
            named.append(UnreadableText(counts.unreadable.at(i)));
        if (counts.unreadable.size() > 3)
            named.append(QStringLiteral("and %1 more").arg(counts.unreadable.size() - 3));
        text += QStringLiteral("; %1 Could Not Be Read (%2)")
                    .arg(Counted(int(counts.unreadable.size()), QStringLiteral("Message"), QStringLiteral("Messages")),
                         named.join(QLatin1String("; ")));
    }
    return text;
}

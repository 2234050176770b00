#include "base/compose/wap_plan.h"

#include "base/device/outgoing_sms.h"

namespace WapChecks {

std::optional<Notice> Url(const QString& url)
{
    if (!url.trimmed().isEmpty())
        return std::nullopt;
    return Notice{QStringLiteral("No URL"), QStringLiteral("Please Add Your URL First"), DialogIcon::Information};
}

std::optional<Notice> All(const ComposeInput& input, const QString& url)
{
    if (auto refusal = ComposeChecks::Recipients(input.sendList))
        return refusal;
    if (auto refusal = Url(url))
        return refusal;
    return ComposeChecks::MessageText(input.text);
}

} // namespace WapChecks

OutboxPlan PlanWapPush(const ComposeInput& input, const QString& url)
{
    if (auto refusal = WapChecks::All(input, url))
        return OutboxPlan::refused(*refusal);
    MessageToggles toggles;
    toggles.unicode = input.toggles.unicode;
    OutboxPlan plan = PlanRecipients(input, toggles);
    for (OutboxRow& row : plan.rows) {
        row.wapType = 1;
        row.wapUrl = url;
    }
    return plan;
}

WapLengthScan ScanWapLengths(const QList<SendListRow>& sendList, const QString& text, const QString& url)
{
    WapLengthScan scan;
    for (const SendListRow& row : sendList) {
        ++scan.total;
        if (!OutgoingPush::Plain(row.phone, PersonaliseFor(text, row), url).LengthOk())
            ++scan.tooLong;
    }
    return scan;
}

Notice WapLengthNotice(const WapLengthScan& scan)
{
    return Notice{QStringLiteral("Message Scan"),
                  QStringLiteral("Total Messages:%1\r\nWAP Push message content length exceeds allowed length : %2")
                      .arg(scan.total)
                      .arg(scan.tooLong),
                  DialogIcon::Information};
}

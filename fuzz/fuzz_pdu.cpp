// The PDU decoders over what a modem may list as a message: the input's
// octets in hex (a PDU as it arrives), in quotes with blanks after them (as
// some phones list it), and the input itself as the listed line (not hex,
// odd lengths, blanks); and the reader of WAP pushes over the octets.

#include "base/device/pdu.h"
#include "fuzz_support.h"

namespace {

void CheckDeliver(const pdu::DecodeResult& result)
{
    FuzzExpect(result.message.has_value() != !result.error.isEmpty(),
               "a PDU is either decoded or refused with a reason");
    if (result.message && result.message->concatenated)
        FuzzExpect(result.message->partNumber >= 1 && result.message->partNumber <= result.message->partCount,
                   "a part's number lies within its message's part count");
}

void CheckListed(const QString& line)
{
    const pdu::ListedPdu listed = pdu::DecodeListed(line);
    const int read = int(listed.deliver.has_value()) + int(listed.statusReport.has_value())
        + int(listed.submit.has_value());
    FuzzExpect(read == (listed.error.isEmpty() ? 1 : 0), "a listed entry is read as one kind or refused with a reason");
    FuzzExpect(listed.error.isEmpty() || !pdu::IsHexLine(line)
                   || !listed.error.startsWith(QLatin1String("not a hex PDU"))
                   || listed.error.contains(QLatin1String("odd")),
               "a line of hex digits is never refused as no hex");
    if (listed.deliver && listed.deliver->destinationPort >= 0)
        (void)pdu::ReadWapPush(listed.deliver->userData);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    const QString hex = QString::fromLatin1(bytes.toHex());
    CheckDeliver(pdu::DecodeDeliver(hex));
    CheckDeliver(pdu::DecodeDeliver(QString::fromLatin1(bytes)));
    CheckListed(hex);
    CheckListed(QString::fromLatin1(bytes));
    CheckListed(QLatin1Char('"') + hex + QStringLiteral("\" "));
    // What a push holds, read from any octets.
    const pdu::PushContent push = pdu::ReadWapPush(bytes);
    // (a domain token stands for five characters, a prefix for twelve)
    FuzzExpect(push.url.size() <= 5 * bytes.size() + 12, "a push's address comes from its octets");
    // The simulator reads what the program sends with the same readers.
    const pdu::SubmitDecodeResult submit = pdu::DecodeSubmit(hex);
    FuzzExpect(submit.message.has_value() != !submit.error.isEmpty(),
               "a sent PDU is either decoded or refused with a reason");
    return 0;
}

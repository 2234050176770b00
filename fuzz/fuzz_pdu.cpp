// The PDU decoders over what a modem may list as a message: the input's
// octets in hex (a PDU as it arrives), and the input itself as the listed
// line (not hex, odd lengths, blanks).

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    const QString hex = QString::fromLatin1(bytes.toHex());
    CheckDeliver(pdu::DecodeDeliver(hex));
    CheckDeliver(pdu::DecodeDeliver(QString::fromLatin1(bytes)));
    // The simulator reads what the program sends with the same readers.
    const pdu::SubmitDecodeResult submit = pdu::DecodeSubmit(hex);
    FuzzExpect(submit.message.has_value() != !submit.error.isEmpty(),
               "a sent PDU is either decoded or refused with a reason");
    return 0;
}

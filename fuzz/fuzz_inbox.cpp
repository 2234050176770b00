// The inbox path from what the modem sends for a message listing: the input
// is the modem's answer, cut into lines as the serial line does (at CR or LF,
// blanks and Ctrl-Z removed, empty lines dropped), then read, decoded and
// the parts of multi-part messages joined, once with joining and once
// without. Every listed entry ends up in a message or among the unreadable.

#include "base/device/at_gsm_device.h"
#include "fuzz_support.h"

#include <QStringList>

namespace {

void Check(const AtGsmDevice::ListingRead& read, qsizetype entries)
{
    qsizetype placed = 0;
    for (const DeviceMessage& message : read.messages) {
        FuzzExpect(!message.StorageIndexes.isEmpty(), "every message says where it is stored");
        placed += message.StorageIndexes.size();
    }
    FuzzExpect(placed + read.unreadable.size() == entries, "every listed entry is read or said to be unreadable");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList lines;
    qsizetype entries = 0;
    QByteArray answer = FuzzBytes(data, size);
    answer.replace('\r', '\n');
    for (QByteArray line : answer.split('\n')) {
        line = line.trimmed();
        line.replace('\x1a', QByteArray());
        if (line.isEmpty())
            continue;
        lines.append(QString::fromLatin1(line));
        if (lines.last().startsWith(QLatin1String("+CMGL:"), Qt::CaseInsensitive))
            ++entries;
    }
    Check(AtGsmDevice::ReadListing(lines, true), entries);
    Check(AtGsmDevice::ReadListing(lines, false), entries);
    return 0;
}

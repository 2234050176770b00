// The RTF reader over a stored template body, whoever wrote it: the input as
// UTF-8 text. What it reads, written by our own writer and read again, must
// give the same paragraphs: a template saved and opened again is unchanged.

#include "base/compose/rtf_codec.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzBytes(data, size));
    const RtfDocument document = ReadRtf(text);
    const QString written = WriteRtf(document);
    FuzzExpect(IsRtf(written), "what the writer writes is RTF");
    FuzzExpect(ReadRtf(written) == document, "a document written and read again is unchanged");
    return 0;
}

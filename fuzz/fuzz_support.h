#pragma once

// What the fuzz targets share: the input as Qt sees it, and the check that
// turns a broken promise of the code under test into a finding.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The fuzzer's input without a copy; valid during the call only.
inline QByteArray FuzzBytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Stops the run with a finding when a promise the code makes does not hold:
// libFuzzer keeps the input that did it.
inline void FuzzExpect(bool holds, const char* promise)
{
    if (holds)
        return;
    std::fprintf(stderr, "Broken promise: %s\n", promise);
    std::abort();
}

#include "base/browse/sqlite_order.h"

#include "base/browse/row_store.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <string>

namespace {

// One row's sort key. Texts are compared a chunk of HeadUnits UTF-16 units
// at a time, packed into whole numbers, so that comparing two rows never
// touches a string: rows whose chunks tie are sorted again on their next
// chunk, and only those (a radix sort by chunks, most significant first).
constexpr int HeadUnits = 16;
constexpr int HeadWords = HeadUnits / 4;

// SQLite's order of storage classes: NULL, numbers, text, blob.
enum Kind { NullKind = 0, NumberKind = 1, TextKind = 2, BlobKind = 3 };

struct SortKey {
    int kind;
    int length; // of the text
    double number;
    qint64 whole;
    const char16_t* text;
    qint64 key; // rows with equal values follow in key order
    int storage;
    quint64 head[HeadWords];
};

// SQLite compares text as UTF-8 bytes (after folding ASCII letters for
// NOCASE), which is code point order. UTF-16 units give that order once the
// surrogates are moved above the rest of the basic plane.
inline quint64 OrderedUnit(char16_t unit, bool fold)
{
    if (fold && unit >= u'A' && unit <= u'Z')
        return unit + 32u;
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return unit + 0x2000u;
    if (unit >= 0xE000)
        return unit - 0x800u;
    return unit;
}

// The chunk from offset on; past the end of the text the units are 0, and
// the length then decides (a text sorts before any longer one it begins).
void PackHead(SortKey& k, int offset, bool fold)
{
    for (quint64& word : k.head)
        word = 0;
    const int end = std::min(k.length, offset + HeadUnits);
    for (int i = offset; i < end; ++i) {
        const int at = i - offset;
        k.head[at / 4] |= OrderedUnit(k.text[i], fold) << (16 * (3 - at % 4));
    }
}

// Compares two rows of another storage class or of none but numbers: -1,
// 0 or 1 (NULLs are equal, numbers compare by value).
int CompareClassOrNumber(const SortKey& a, const SortKey& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == NullKind)
        return 0;
    if (a.number != b.number)
        return a.number < b.number ? -1 : 1;
    if (a.whole != b.whole)
        return a.whole < b.whole ? -1 : 1;
    return 0;
}

// Compares the values of two rows as far as the current chunk goes: -1, 0
// or 1. A tie of two texts that both end within the chunk is settled by
// their lengths; a tie of longer texts needs the next chunk.
int CompareValues(const SortKey& a, const SortKey& b, int chunkEnd)
{
    if (a.kind != b.kind || a.kind < TextKind)
        return CompareClassOrNumber(a, b);
    for (int w = 0; w < HeadWords; ++w)
        if (a.head[w] != b.head[w])
            return a.head[w] < b.head[w] ? -1 : 1;
    const int la = a.length <= chunkEnd ? a.length : INT_MAX;
    const int lb = b.length <= chunkEnd ? b.length : INT_MAX;
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

qint64 KeyOf(const RowStore& store, int storage, int keyColumn)
{
    if (keyColumn < 0)
        return qint64(storage) + 1;
    const RowStore::Cell cell = store.cell(storage, keyColumn);
    if (cell.type == RowStore::CellType::Integer)
        return cell.integer;
    if (cell.type == RowStore::CellType::Real)
        return qint64(cell.real);
    return 0;
}

// A row's sort key: its cell of the column (none when ordered by the key)
// and its key. A blob's bytes are copied into blobs, one unit a byte; its
// text pointer is set once blobs no longer grows (BlobUnits).
SortKey SortKeyOf(const RowStore& store, int s, int column, int keyColumn, std::vector<std::u16string>& blobs)
{
    SortKey k{};
    k.key = KeyOf(store, s, keyColumn);
    k.storage = s;
    if (column < 0 || column == keyColumn)
        return k;
    const RowStore::Cell cell = store.cell(s, column);
    switch (cell.type) {
    case RowStore::CellType::Null: k.kind = NullKind; break;
    case RowStore::CellType::Integer:
        k.kind = NumberKind;
        k.whole = cell.integer;
        k.number = double(cell.integer);
        break;
    case RowStore::CellType::Real:
        k.kind = NumberKind;
        k.number = cell.real;
        k.whole = qint64(cell.real);
        break;
    case RowStore::CellType::Text:
        k.kind = TextKind;
        k.text = cell.text.utf16();
        k.length = int(cell.text.size());
        break;
    case RowStore::CellType::Blob: {
        k.kind = BlobKind;
        std::u16string bytes;
        bytes.reserve(size_t(cell.byteCount));
        for (qsizetype i = 0; i < cell.byteCount; ++i)
            bytes.push_back(char16_t(quint8(cell.bytes[i])));
        k.length = int(bytes.size());
        blobs.push_back(std::move(bytes));
        break;
    }
    }
    return k;
}

// As CompareValues, on whole values: -1, 0 or 1.
int CompareWhole(const SortKey& a, const SortKey& b, bool noCase)
{
    if (a.kind != b.kind || a.kind < TextKind)
        return CompareClassOrNumber(a, b);
    const bool fold = noCase && a.kind == TextKind;
    const int n = std::min(a.length, b.length);
    for (int i = 0; i < n; ++i) {
        const quint64 u = OrderedUnit(a.text[i], fold);
        const quint64 v = OrderedUnit(b.text[i], fold);
        if (u != v)
            return u < v ? -1 : 1;
    }
    return a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
}

} // namespace

std::vector<int> SqliteMerge(const RowStore& store, const std::vector<int>& first, const std::vector<int>& second,
                             int column, bool noCase, bool descending, int keyColumn)
{
    std::vector<int> merged;
    merged.reserve(first.size() + second.size());
    const bool byKey = column < 0 || column == keyColumn;
    std::vector<std::u16string> blobs;
    // Whether row b (of the second run) goes before row a (of the first).
    auto before = [&](int b, int a) {
        blobs.clear();
        SortKey x = SortKeyOf(store, b, column, keyColumn, blobs);
        SortKey y = SortKeyOf(store, a, column, keyColumn, blobs);
        size_t blob = 0;
        for (SortKey* k : {&x, &y})
            if (k->kind == BlobKind)
                k->text = blobs[blob++].data();
        if (byKey)
            return descending ? x.key > y.key : x.key < y.key;
        const int c = CompareWhole(x, y, noCase);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return x.key < y.key;
    };
    size_t i = 0;
    size_t j = 0;
    while (i < first.size() && j < second.size()) {
        if (before(second[j], first[i]))
            merged.push_back(second[j++]);
        else
            merged.push_back(first[i++]);
    }
    merged.insert(merged.end(), first.begin() + qsizetype(i), first.end());
    merged.insert(merged.end(), second.begin() + qsizetype(j), second.end());
    return merged;
}

std::vector<int> SqliteOrder(const RowStore& store, const std::vector<int>& rows, int column, bool noCase,
                             bool descending, int keyColumn)
{
    const bool byKey = column < 0 || column == keyColumn;
    // Blobs compare by their bytes: each byte is one unit here.
    std::vector<std::u16string> blobs;
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    // Every row ends in one place whatever the order it comes in (equal
    // values follow their keys): the keys are made in storage order, which
    // walks the store from its start instead of jumping about in it.
    std::vector<char> wanted(size_t(store.size()), 0);
    for (int s : rows)
        if (s >= 0 && s < store.size())
            wanted[size_t(s)] = 1;
    for (int s = 0; s < store.size(); ++s)
        if (wanted[size_t(s)])
            keys.push_back(SortKeyOf(store, s, byKey ? -1 : column, keyColumn, blobs));
    if (byKey) {
        std::sort(keys.begin(), keys.end(), [descending](const SortKey& a, const SortKey& b) {
            return descending ? a.key > b.key : a.key < b.key;
        });
    } else {
        // The blobs' units stay where they are from here on.
        size_t blob = 0;
        for (SortKey& k : keys) {
            if (k.kind == BlobKind)
                k.text = blobs[blob++].data();
            if (k.kind >= TextKind)
                PackHead(k, 0, noCase && k.kind == TextKind);
        }
        // Sort by the first chunk, then each run of rows that tie on a chunk
        // and go on past it by the next chunk, until every tie is settled.
        struct Run {
            size_t first;
            size_t last; // one past
            int offset;
        };
        std::vector<Run> runs{{0, keys.size(), 0}};
        while (!runs.empty()) {
            const Run run = runs.back();
            runs.pop_back();
            const int chunkEnd = run.offset + HeadUnits;
            if (run.offset > 0)
                for (size_t i = run.first; i < run.last; ++i)
                    PackHead(keys[i], run.offset, noCase && keys[i].kind == TextKind);
            std::sort(keys.begin() + qsizetype(run.first), keys.begin() + qsizetype(run.last),
                      [descending, chunkEnd](const SortKey& a, const SortKey& b) {
                          const int c = CompareValues(a, b, chunkEnd);
                          if (c != 0)
                              return descending ? c > 0 : c < 0;
                          return a.key < b.key;
                      });
            // Ties that reach past this chunk.
            for (size_t i = run.first; i < run.last;) {
                size_t j = i + 1;
                if (keys[i].kind >= TextKind && keys[i].length > chunkEnd)
                    while (j < run.last && CompareValues(keys[i], keys[j], chunkEnd) == 0)
                        ++j;
                if (j - i > 1)
                    runs.push_back({i, j, chunkEnd});
                i = j;
            }
        }
    }
    std::vector<int> order;
    order.reserve(keys.size());
    for (const SortKey& k : keys)
        order.push_back(k.storage);
    return order;
}

bool SqliteTextEqual(QStringView a, QStringView b, bool noCase)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (noCase) {
            if (x >= u'A' && x <= u'Z')
                x = char16_t(x + 32);
            if (y >= u'A' && y <= u'Z')
                y = char16_t(y + 32);
        }
        if (x != y)
            return false;
    }
    return true;
}

#include "base/device/pdu.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

namespace pdu {

namespace {

// --- GSM 7-bit default alphabet --------------------------------------------

constexpr char16_t kEscape = 0x1B;

// Code point of each septet of the default alphabet; 0x1B is the escape to
// the extension table.
constexpr std::array<char16_t, 128> kBasic = {
    u'@',      u'\u00A3', u'$',      u'\u00A5', u'\u00E8', u'\u00E9', u'\u00F9', u'\u00EC', u'\u00F2', u'\u00C7',
    u'\n',     u'\u00D8', u'\u00F8', u'\r',     u'\u00C5', u'\u00E5', u'\u0394', u'_',      u'\u03A6', u'\u0393',
    u'\u039B', u'\u03A9', u'\u03A0', u'\u03A8', u'\u03A3', u'\u0398', u'\u039E', kEscape,   u'\u00C6', u'\u00E6',
    u'\u00DF', u'\u00C9', u' ',      u'!',      u'"',      u'#',      u'\u00A4', u'%',      u'&',      u'\'',
    u'(',      u')',      u'*',      u'+',      u',',      u'-',      u'.',      u'/',      u'0',      u'1',
    u'2',      u'3',      u'4',      u'5',      u'6',      u'7',      u'8',      u'9',      u':',      u';',
    u'<',      u'=',      u'>',      u'?',      u'\u00A1', u'A',      u'B',      u'C',      u'D',      u'E',
    u'F',      u'G',      u'H',      u'I',      u'J',      u'K',      u'L',      u'M',      u'N',      u'O',
    u'P',      u'Q',      u'R',      u'S',      u'T',      u'U',      u'V',      u'W',      u'X',      u'Y',
    u'Z',      u'\u00C4', u'\u00D6', u'\u00D1', u'\u00DC', u'\u00A7', u'\u00BF', u'a',      u'b',      u'c',
    u'd',      u'e',      u'f',      u'g',      u'h',      u'i',      u'j',      u'k',      u'l',      u'm',
    u'n',      u'o',      u'p',      u'q',      u'r',      u's',      u't',      u'u',      u'v',      u'w',
    u'x',      u'y',      u'z',      u'\u00E4', u'\u00F6', u'\u00F1', u'\u00FC', u'\u00E0',
};

struct ExtensionEntry {
    quint8 septet;
    char16_t ch;
};

// Each of these characters takes two septets on the line: 0x1B and then the septet listed here.
// The euro sign, for example, is sent as 0x1B 0x65.
constexpr std::array<ExtensionEntry, 10> kExtension = {{
    {0x0A, u'\f'},
    {0x14, u'^'},
    {0x28, u'{'},
    {0x29, u'}'},
    {0x2F, u'\\'},
    {0x3C, u'['},
    {0x3D, u'~'},
    {0x3E, u']'},
    {0x40, u'|'},
    {0x65, u'\u20AC'},
}};

struct Gsm7Tables {
    QHash<char16_t, quint8> basic;
    QHash<char16_t, quint8> extension;
    // The same for the first 256 code points, which most texts keep to,
    // looked up without hashing: the septet, or -1.
    std::array<qint16, 256> latinBasic{};
    std::array<qint16, 256> latinExtension{};
    Gsm7Tables()
    {
        latinBasic.fill(-1);
        latinExtension.fill(-1);
        for (int i = 0; i < 128; ++i)
            if (kBasic[i] != kEscape) {
                basic.insert(kBasic[i], static_cast<quint8>(i));
                if (kBasic[i] < 256)
                    latinBasic[kBasic[i]] = qint16(i);
            }
        for (const ExtensionEntry& e : kExtension) {
            extension.insert(e.ch, e.septet);
            if (e.ch < 256)
                latinExtension[e.ch] = e.septet;
        }
    }
    // The septet of c in the default table, or -1.
    int basicSeptet(char16_t c) const
    {
        if (c < 256)
            return latinBasic[c];
        const auto found = basic.constFind(c);
        return found == basic.cend() ? -1 : *found;
    }
    // The septet of c in the extension table, or -1.
    int extensionSeptet(char16_t c) const
    {
        if (c < 256)
            return latinExtension[c];
        const auto found = extension.constFind(c);
        return found == extension.cend() ? -1 : *found;
    }
};

// Built on first use and shared afterwards; the language runs the initialisation of a local static
// once, even when several threads arrive together.
const Gsm7Tables& Tables()
{
    static const Gsm7Tables tables;
    return tables;
}

// Septets of one character: 1 (default table), 2 (extension) or 0 (none).
int Gsm7Cost(QChar c)
{
    const Gsm7Tables& t = Tables();
    if (t.basicSeptet(c.unicode()) >= 0)
        return 1;
    if (t.extensionSeptet(c.unicode()) >= 0)
        return 2;
    return 0;
}

// The septets of text; characters outside the alphabet become '?'.
QByteArray ToSeptets(const QString& text)
{
    const Gsm7Tables& t = Tables();
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (const int basic = t.basicSeptet(c.unicode()); basic >= 0) {
            out.append(static_cast<char>(basic));
            continue;
        }
        if (const int ext = t.extensionSeptet(c.unicode()); ext >= 0) {
            out.append(static_cast<char>(kEscape));
            out.append(static_cast<char>(ext));
            continue;
        }
        out.append('?');
    }
    return out;
}

// Reads septets back to text, joining an escape with the septet after it. An extension code
// missing from the table shows the basic character at that position: 0x1B 0x41 gives 'A'.
QString FromSeptets(const QByteArray& septets)
{
    QString out;
    out.reserve(septets.size());
    for (int i = 0; i < septets.size(); ++i) {
        // The mask keeps the index inside the 128 entries of kBasic.
        const quint8 s = static_cast<quint8>(septets.at(i)) & 0x7F;
        if (s != kEscape) {
            out.append(QChar(kBasic[s]));
            continue;
        }
        if (i + 1 >= septets.size()) {
            out.append(QLatin1Char(' ')); // a lone escape at the end
            break;
        }
        const quint8 next = static_cast<quint8>(septets.at(++i)) & 0x7F;
        // The fallback is set first and replaced when the extension table knows the code; a second
        // escape in a row becomes a space and is consumed as well.
        QChar shown = next == kEscape ? QChar(u' ') : QChar(kBasic[next]);
        for (const ExtensionEntry& e : kExtension)
            if (e.septet == next)
                shown = QChar(e.ch);
        out.append(shown);
    }
    return out;
}

// Packs septets from bit position startBit on (bits least significant first).
QByteArray PackSeptets(const QByteArray& septets, int startBit)
{
    // The size is rounded up to whole octets, and unused bits stay zero. The septets 0x68 0x65
    // from bit 0 need 14 bits and become E8 32: the lowest bit of the second septet fills the top
    // of the first octet.
    const int totalBits = startBit + 7 * int(septets.size());
    QByteArray out((totalBits + 7) / 8, '\0');
    for (int i = 0; i < septets.size(); ++i) {
        const quint8 s = static_cast<quint8>(septets.at(i)) & 0x7F;
        const int bit = startBit + 7 * i;
        const int byte = bit / 8;
        const int shift = bit % 8;
        out[byte] = static_cast<char>(static_cast<quint8>(out.at(byte)) | quint8(s << shift));
        // At shift 0 or 1 all seven bits fit in the current octet. Writing to the next one
        // regardless could run past the end of the array at the last septet.
        if (shift > 1)
            out[byte + 1] = static_cast<char>(static_cast<quint8>(out.at(byte + 1)) | quint8(s >> (8 - shift)));
    }
    return out;
}

// count septets from bit position startBit; the caller has checked that
// data holds them.
QByteArray UnpackSeptets(const QByteArray& data, int startBit, int count)
{
    QByteArray out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int bit = startBit + 7 * i;
        const int byte = bit / 8;
        const int shift = bit % 8;
        unsigned value = static_cast<quint8>(data.at(byte)) >> shift;
        // The reverse of the carry in PackSeptets: from shift 2 on, the upper bits of the septet
        // sit at the bottom of the next octet.
        if (shift > 1 && byte + 1 < data.size())
            value |= unsigned(static_cast<quint8>(data.at(byte + 1))) << (8 - shift);
        out.append(static_cast<char>(value & 0x7F));
    }
    return out;
}

// --- 8-bit and UCS-2 ----------------------------------------------------------

bool FitsLatin1(const QString& text)
{
    // Characters up to 0xFF have the same number in Latin-1, so text that passes here goes through
    // toLatin1 without loss.
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// Writes each UTF-16 code unit with its high octet first. A surrogate pair simply becomes four
// octets.
QByteArray ToUcs2(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        out.append(static_cast<char>(c.unicode() >> 8));
        out.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return out;
}

QString FromUcs2(const QByteArray& data)
{
    QString out;
    out.reserve(data.size() / 2);
    // Stops before an odd octet at the end, which is dropped.
    for (int i = 0; i + 1 < data.size(); i += 2)
        out.append(QChar(char16_t((static_cast<quint8>(data.at(i)) << 8) | static_cast<quint8>(data.at(i + 1)))));
    return out;
}

// --- hex ------------------------------------------------------------------------

QString ToHex(const QByteArray& data)
{
    return QString::fromLatin1(data.toHex().toUpper());
}

bool IsHexDigit(char16_t u)
{
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// What phones put around the hex of a listed PDU: quotes and blanks.
bool IsLineJunk(char16_t u)
{
    return u == '"' || u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == 0x1A;
}

// The hex digits of a listed line: an opening quote and what follows the
// digits (a closing quote, blanks) are dropped; nullopt when anything else
// stands on the line. An odd digit at the end is left for the length fields
// to judge (oddDigit set).
std::optional<QString> ListedHexDigits(const QString& line, bool* oddDigit)
{
    qsizetype begin = 0;
    while (begin < line.size() && IsLineJunk(line.at(begin).unicode()))
        ++begin;
    qsizetype end = begin;
    while (end < line.size() && IsHexDigit(line.at(end).unicode()))
        ++end;
    for (qsizetype i = end; i < line.size(); ++i) {
        if (!IsLineJunk(line.at(i).unicode()))
            return std::nullopt;
    }
    *oddDigit = (end - begin) % 2 != 0;
    return line.mid(begin, (end - begin) / 2 * 2);
}

// The octets of a listed PDU, or why there are none.
std::optional<QByteArray> ListedOctets(const QString& line, bool* oddDigit, QString* error)
{
    const std::optional<QString> digits = ListedHexDigits(line, oddDigit);
    if (!digits) {
        *error = QStringLiteral("not a hex PDU");
        return std::nullopt;
    }
    if (digits->isEmpty()) {
        *error = *oddDigit ? QStringLiteral("not a hex PDU (an odd number of hex digits)")
                           : QStringLiteral("empty PDU");
        return std::nullopt;
    }
    return QByteArray::fromHex(digits->toLatin1());
}

// --- addresses ----------------------------------------------------------------

QString StripSeparators(const QString& number)
{
    QString out(number.size(), Qt::Uninitialized);
    QChar* kept = out.data();
    for (QChar c : number)
        if (c != QLatin1Char(' ') && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QChar(u'\t'))
            *kept++ = c;
    out.truncate(kept - out.constData());
    return out;
}

// Packs two digits into an octet with the first digit in the low half: "12345" becomes 21 43 F5.
// The arithmetic expects the digits '0' to '9', so callers check with IsPhoneNumber beforehand.
QByteArray SemiOctets(const QString& digits)
{
    QByteArray out;
    for (int i = 0; i < digits.size(); i += 2) {
        const int low = digits.at(i).unicode() - '0';
        // An odd count is filled up with 0xF, the value at which SemiOctetDigits stops reading.
        const int high = i + 1 < digits.size() ? digits.at(i + 1).unicode() - '0' : 0xF;
        out.append(static_cast<char>((high << 4) | low));
    }
    return out;
}

// Undoes SemiOctets and stops at digitCount, at the end of the data or at a filler nibble,
// whichever comes first. Nibbles 10 to 14 have characters of their own, so a received address may
// hold more than decimal digits.
QString SemiOctetDigits(const QByteArray& data, int digitCount)
{
    static const char kDigits[] = "0123456789*#abc";
    QString out;
    for (int i = 0; i < digitCount && i / 2 < data.size(); ++i) {
        const quint8 octet = static_cast<quint8>(data.at(i / 2));
        const int nibble = i % 2 == 0 ? octet & 0x0F : octet >> 4;
        if (nibble == 0xF)
            break;
        out.append(QLatin1Char(kDigits[nibble]));
    }
    return out;
}

// Type of address and digits of a phone number already checked.
struct PhoneAddress {
    quint8 type;
    QString digits;
};

// 0x91 marks an international number and 0x81 one of unknown type. The plus sign lives in the type
// octet, so it is cut from the digits here and put back by AddressText.
PhoneAddress ToAddress(const QString& number)
{
    const QString stripped = StripSeparators(number);
    if (stripped.startsWith(QLatin1Char('+')))
        return {0x91, stripped.mid(1)};
    return {0x81, stripped};
}

// The SMSC field: "00" for the SIM's own centre.
QByteArray SmscField(const QString& smsc)
{
    QByteArray out;
    if (StripSeparators(smsc).isEmpty()) {
        out.append('\0');
        return out;
    }
    const PhoneAddress a = ToAddress(smsc);
    const QByteArray digits = SemiOctets(a.digits);
    // The length here counts octets and includes the type: five digits give 1 + 3 = 4.
    // AddressField counts digits instead and would write 5 for the same number.
    out.append(static_cast<char>(1 + digits.size()));
    out.append(static_cast<char>(a.type));
    out.append(digits);
    return out;
}

// Address field of a TPDU (TP-DA / TP-OA) for a phone number.
QByteArray AddressField(const QString& number)
{
    const PhoneAddress a = ToAddress(number);
    QByteArray out;
    out.append(static_cast<char>(a.digits.size()));
    out.append(static_cast<char>(a.type));
    out.append(SemiOctets(a.digits));
    return out;
}

// Address field of an alphanumeric originator (packed 7-bit, at most 11 characters).
QByteArray AlphanumericAddressField(const QString& name)
{
    QByteArray septets = ToSeptets(name);
    if (septets.size() > 11)
        septets.truncate(11);
    // Truncating to 11 septets can cut an extension pair in half. The escape left over is removed,
    // since it would otherwise wait for a septet that never comes.
    if (!septets.isEmpty() && static_cast<quint8>(septets.back()) == kEscape)
        septets.chop(1);
    const QByteArray packed = PackSeptets(septets, 0);
    QByteArray out;
    // The length is given in used half-octets, rounded up: 5 septets are 35 bits, which makes 9,
    // and 11 septets make 20. AddressText turns these back into 5 and 11.
    out.append(static_cast<char>((septets.size() * 7 + 3) / 4));
    out.append(static_cast<char>(0xD0));
    out.append(packed);
    return out;
}

// length counts half-octets for every kind of address. Bits 4 to 6 of the type choose between
// packed text, an international number that gets its plus sign back, and plain digits.
QString AddressText(quint8 type, const QByteArray& value, int length)
{
    const int typeOfNumber = (type >> 4) & 0x07;
    if (typeOfNumber == 5) { // alphanumeric
        const int septets = length * 4 / 7;
        // The septet count is also limited by the octets present, which meets the precondition of
        // UnpackSeptets.
        return FromSeptets(UnpackSeptets(value, 0, std::min<int>(septets, int(value.size()) * 8 / 7)));
    }
    const QString digits = SemiOctetDigits(value, length);
    return typeOfNumber == 1 ? QLatin1Char('+') + digits : digits;
}

// --- reading ------------------------------------------------------------------

class Reader {
public:
    // Keeps a reference, so the array must outlive the Reader; the decoders hold it in a local
    // variable for the whole call.
    explicit Reader(const QByteArray& data) : m_data(data) {}
    // A negative count is refused too, so a length worked out by subtraction cannot move the
    // position backwards.
    bool has(int n) const { return n >= 0 && m_pos + n <= m_data.size(); }
    int remaining() const { return int(m_data.size()) - m_pos; }
    // Each read sets failed() when the data runs out; the value is then 0/empty.
    quint8 octet()
    {
        if (!has(1)) {
            m_failed = true;
            return 0;
        }
        return static_cast<quint8>(m_data.at(m_pos++));
    }
    QByteArray take(int n)
    {
        // A short read returns nothing rather than a partial field and moves to the end. The
        // failure flag is never reset, so callers may make several reads and test failed() once.
        if (!has(n)) {
            m_failed = true;
            m_pos = int(m_data.size());
            return {};
        }
        const QByteArray out = m_data.mid(m_pos, n);
        m_pos += n;
        return out;
    }
    QByteArray rest() { return take(remaining()); }
    bool failed() const { return m_failed; }
    int position() const { return m_pos; }

private:
    const QByteArray& m_data;
    int m_pos = 0;
    bool m_failed = false;
};

const QString kTruncated = QStringLiteral("truncated PDU");

// SMSC field at the start of a PDU; false when it is cut short.
bool ReadSmsc(Reader& r, QString* smsc)
{
    const int length = r.octet();
    if (r.failed())
        return false;
    if (length == 0)
        return true;
    // The length covers the type octet and the digits. A zero length was handled above, so the
    // length - 1 below is at least 0.
    if (!r.has(length))
        return false;
    const quint8 type = r.octet();
    const QByteArray digits = r.take(length - 1);
    *smsc = AddressText(type, digits, int(digits.size()) * 2);
    return !r.failed();
}

// Reads TP-OA / TP-DA / TP-RA; isName (when given) tells an alphanumeric
// address (type of number 5).
bool ReadAddress(Reader& r, QString* address, bool* isName = nullptr)
{
    const int length = r.octet();
    const quint8 type = r.octet();
    if (r.failed())
        return false;
    const QByteArray value = r.take((length + 1) / 2);
    if (r.failed())
        return false;
    *address = AddressText(type, value, length);
    if (isName)
        *isName = ((type >> 4) & 0x07) == 5;
    return true;
}

struct Coding {
    Alphabet alphabet = Alphabet::Gsm7;
    bool flash = false;
    bool compressed = false;
};

// Splits the coding octet into alphabet, flash and compression. Groups not named below keep the
// defaults: the 7-bit alphabet, no flash and no compression.
Coding ReadCoding(quint8 dcs)
{
    Coding c;
    const int group = dcs >> 4;
    if (group <= 0x7) { // general data coding and automatic deletion groups
        c.compressed = dcs & 0x20;
        const int alphabet = (dcs >> 2) & 0x03;
        // The fourth value of the two alphabet bits, 3, is read as the 7-bit alphabet.
        c.alphabet = alphabet == 1 ? Alphabet::EightBit : alphabet == 2 ? Alphabet::Ucs2 : Alphabet::Gsm7;
        // The class bits count only when bit 4 says they are meaningful. Without that test, a
        // plain coding octet of 0x00 would pass for class 0 and show as flash.
        c.flash = (dcs & 0x10) && (dcs & 0x03) == 0;
    } else if (group == 0xE) {
        c.alphabet = Alphabet::Ucs2; // message waiting, UCS-2 text
    } else if (group == 0xF) {
        c.alphabet = (dcs & 0x04) ? Alphabet::EightBit : Alphabet::Gsm7;
        c.flash = (dcs & 0x03) == 0;
    }
    return c;
}

struct UserData {
    QString text;
    QByteArray raw; // octets after the header (8-bit and UCS-2)
    bool concatenated = false;
    int reference = 0;
    int count = 1;
    int number = 1;
    int destinationPort = -1;
    int originatorPort = -1;
};

void ReadHeader(const QByteArray& header, UserData* ud)
{
    int pos = 0;
    while (pos + 2 <= header.size()) {
        const quint8 id = static_cast<quint8>(header.at(pos));
        const int length = static_cast<quint8>(header.at(pos + 1));
        pos += 2;
        if (pos + length > header.size())
            break;
        auto at = [&](int i) { return int(static_cast<quint8>(header.at(pos + i))); };
        if (id == 0x00 && length == 3) {
            if (at(1) >= 1 && at(2) >= 1 && at(2) <= at(1)) {
                ud->concatenated = true;
                ud->reference = at(0);
                ud->count = at(1);
                ud->number = at(2);
            }
        } else if (id == 0x08 && length == 4) {
            if (at(2) >= 1 && at(3) >= 1 && at(3) <= at(2)) {
                ud->concatenated = true;
                ud->reference = (at(0) << 8) | at(1);
                ud->count = at(2);
                ud->number = at(3);
            }
        } else if (id == 0x05 && length == 4) {
            ud->destinationPort = (at(0) << 8) | at(1);
            ud->originatorPort = (at(2) << 8) | at(3);
        } else if (id == 0x04 && length == 2) {
            ud->destinationPort = at(0);
            ud->originatorPort = at(1);
        }
        pos += length;
    }
}

// Reads TP-UDL and TP-UD from r; error text or empty.
QString ReadUserData(Reader& r, Alphabet alphabet, bool hasHeader, UserData* ud)
{
    const int udl = r.octet();
    if (r.failed())
        return kTruncated;
    // The length counts septets for the 7-bit alphabet and octets otherwise. 160 septets take 140
    // octets; misreading the unit would make a full message look truncated.
    const int octets = alphabet == Alphabet::Gsm7 ? (udl * 7 + 7) / 8 : udl;
    if (!r.has(octets))
        return kTruncated;
    const QByteArray data = r.take(octets);

    int headerOctets = 0;
    if (hasHeader) {
        if (data.isEmpty())
            return QStringLiteral("bad user data header");
        // The first octet gives the length of the header without itself, so one is added to reach
        // the text.
        headerOctets = 1 + static_cast<quint8>(data.at(0));
        if (headerOctets > data.size())
            return QStringLiteral("bad user data header");
        ReadHeader(data.mid(1, headerOctets - 1), ud);
    }

    if (alphabet == Alphabet::Gsm7) {
        // 7-bit text after a header starts on a septet boundary. A 6-octet header is 48 bits and
        // takes up 7 septets, so the text starts at bit 49, and a length of 160 leaves 153 septets
        // of text.
        const int headerSeptets = (headerOctets * 8 + 6) / 7;
        if (headerSeptets > udl)
            return QStringLiteral("bad user data header");
        ud->text = FromSeptets(UnpackSeptets(data, headerSeptets * 7, udl - headerSeptets));
        return {};
    }
    // Kept next to the decoded text, because 8-bit data with a port number may be a binary payload
    // rather than characters.
    ud->raw = data.mid(headerOctets);
    ud->text = alphabet == Alphabet::Ucs2 ? FromUcs2(ud->raw) : QString::fromLatin1(ud->raw);
    return {};
}

// A nibble that is no decimal digit gives a value so low that the two-digit number built from it
// is negative, whichever half it was in. The date and time checks then refuse it.
int BcdDigit(int nibble)
{
    return nibble <= 9 ? nibble : -1000;
}

// Expects seven octets, which the caller makes sure of by testing the Reader first. Each holds its
// tens digit in the low half, so 0x42 is 24. An impossible date or time returns an invalid
// QDateTime.
QDateTime ReadTimestamp(const QByteArray& t)
{
    auto value = [&](int i) {
        const quint8 o = static_cast<quint8>(t.at(i));
        return BcdDigit(o & 0x0F) * 10 + BcdDigit(o >> 4);
    };
    const int yy = value(0);
    // Two-digit years below 70 belong to the 2000s and the rest to the 1900s: 24 is 2024 and 99 is
    // 1999.
    const QDate date(yy < 70 ? 2000 + yy : 1900 + yy, value(1), value(2));
    const QTime time(value(3), value(4), value(5));
    const quint8 zone = static_cast<quint8>(t.at(6));
    // The zone counts quarters of an hour, and bit 3 is its sign, leaving three bits for the tens
    // digit. 0x80 is 8 quarters, or two hours ahead of UTC.
    int quarters = (zone & 0x07) * 10 + (zone >> 4);
    if ((zone >> 4) > 9 || yy < 0 || !date.isValid() || !time.isValid())
        return {};
    if (zone & 0x08)
        quarters = -quarters;
    // An offset beyond 14 hours either way is dropped, and the clock time is then taken as UTC
    // rather than the whole time stamp being lost.
    if (quarters < -56 || quarters > 56)
        quarters = 0;
    return QDateTime(date, time, Qt::OffsetFromUTC, quarters * 15 * 60);
}

// Writes the layout ReadTimestamp reads. An invalid date is replaced by the current time.
QByteArray TimestampOctets(const QDateTime& when)
{
    const QDateTime t = when.isValid() ? when : QDateTime::currentDateTime();
    const int offsetQuarters = t.offsetFromUtc() / 900;
    auto bcd = [](int v) { return static_cast<char>(((v % 10) << 4) | ((v / 10) % 10)); };
    QByteArray out;
    const QDate d = t.date();
    const QTime tm = t.time();
    out.append(bcd(d.year() % 100));
    out.append(bcd(d.month()));
    out.append(bcd(d.day()));
    out.append(bcd(tm.hour()));
    out.append(bcd(tm.minute()));
    out.append(bcd(tm.second()));
    // 79 is the largest count the field can hold, since the sign bit leaves only 0 to 7 for the
    // tens digit.
    const int q = std::min(std::abs(offsetQuarters), 79);
    char zone = bcd(q);
    if (offsetQuarters < 0)
        zone = static_cast<char>(zone | 0x08);
    out.append(zone);
    return out;
}

// --- splitting ------------------------------------------------------------------

// A piece of text that is never cut: a character, a surrogate pair, or a
// character that takes two septets.
struct Atom {
    int start;
    int length;
    // In the units of RoomUnits: septets, octets or UTF-16 code units, depending on the alphabet.
    int cost;
};

QList<Atom> Atoms(const QString& text, Alphabet alphabet)
{
    QList<Atom> atoms;
    atoms.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (alphabet == Alphabet::Gsm7) {
            atoms.append({i, 1, std::max(1, Gsm7Cost(c))});
        } else if (alphabet == Alphabet::Ucs2 && c.isHighSurrogate() && i + 1 < text.size()
                   && text.at(i + 1).isLowSurrogate()) {
            atoms.append({i, 2, 2});
            ++i;
        } else {
            atoms.append({i, 1, 1});
        }
    }
    return atoms;
}

int TotalCost(const QList<Atom>& atoms)
{
    int sum = 0;
    for (const Atom& a : atoms)
        sum += a.cost;
    return sum;
}

// A run of atoms that goes into one part.
struct Piece {
    int firstAtom;
    int atomCount;
    int used; // the room the atoms take
};

// The atoms from `from` on that go into a part of this room.
Piece FillPiece(const QList<Atom>& atoms, int from, int room)
{
    Piece piece{from, 0, 0};
    for (int i = from; i < atoms.size() && piece.used + atoms.at(i).cost <= room; ++i) {
        piece.used += atoms.at(i).cost;
        ++piece.atomCount;
    }
    return piece;
}

// Cuts the atoms into pieces, each as full as capacity(i) (the room of piece
// i, 0-based) allows; an atom is never cut. Empty when an atom finds no room
// or more than maxPieces pieces would be needed.
QList<Piece> CutAtoms(const QList<Atom>& atoms, const std::function<int(int)>& capacity, int maxPieces)
{
    QList<Piece> pieces;
    int index = 0;
    while (index < atoms.size()) {
        if (pieces.size() == maxPieces)
            return {};
        const Piece piece = FillPiece(atoms, index, capacity(int(pieces.size())));
        if (piece.atomCount == 0)
            return {}; // no room at all
        pieces.append(piece);
        index += piece.atomCount;
    }
    return pieces;
}

QString PieceText(const QString& text, const QList<Atom>& atoms, const Piece& piece)
{
    if (piece.atomCount == 0)
        return QString();
    const Atom& first = atoms.at(piece.firstAtom);
    const Atom& last = atoms.at(piece.firstAtom + piece.atomCount - 1);
    return text.mid(first.start, last.start + last.length - first.start);
}

// Cuts text into pieces; capacity(i) is the room of piece i (0-based).
QStringList SplitText(const QString& text, const QList<Atom>& atoms, const std::function<int(int)>& capacity,
                      int maxPieces)
{
    QStringList out;
    for (const Piece& piece : CutAtoms(atoms, capacity, maxPieces))
        out.append(PieceText(text, atoms, piece));
    return out;
}

// Both figures are the same 140 octets of user data: 160 septets of 7 bits are 1120 bits.
int SinglePartRoom(Alphabet a)
{
    return a == Alphabet::Gsm7 ? 160 : 140;
}
// A concatenation header takes 6 octets, leaving 134 of 140. In septets it takes 7 with its
// padding, leaving 153 of 160.
int ConcatPartRoom(Alphabet a)
{
    return a == Alphabet::Gsm7 ? 153 : 134;
}
// Room counted in atoms' cost units (UCS-2: code units, so octets / 2).
int RoomUnits(Alphabet a, int octetsOrSeptets)
{
    // Gives 70 units for a single UCS-2 message and 67 for a part of a concatenated one.
    return a == Alphabet::Ucs2 ? octetsOrSeptets / 2 : octetsOrSeptets;
}

quint8 AlphabetBits(Alphabet a)
{
    return a == Alphabet::EightBit ? 0x04 : a == Alphabet::Ucs2 ? 0x08 : 0x00;
}

// TP-UDL and TP-UD for a piece of text with an optional header (UDHL first).
QByteArray UserDataField(Alphabet alphabet, const QString& text, const QByteArray& header)
{
    QByteArray out;
    if (alphabet == Alphabet::Gsm7) {
        const QByteArray septets = ToSeptets(text);
        const int headerBits = int(header.size()) * 8;
        // The text begins at the next multiple of 7 bits after the header, where ReadUserData
        // looks for it. Six header octets are 48 bits, so the start is bit 49.
        const int startBit = header.isEmpty() ? 0 : ((headerBits + 6) / 7) * 7;
        QByteArray packed = PackSeptets(septets, startBit);
        // PackSeptets left the octets before startBit zero, and the header now replaces exactly
        // those. If the padding shares an octet with the first septet, that octet lies after the
        // header and stays as packed.
        packed.replace(0, header.size(), header);
        // The length includes the septets the header takes up: 7 + 153 gives 160 for a full part.
        out.append(static_cast<char>(startBit / 7 + septets.size()));
        out.append(packed);
        return out;
    }
    const QByteArray body = alphabet == Alphabet::Ucs2 ? ToUcs2(text) : text.toLatin1();
    out.append(static_cast<char>(header.size() + body.size()));
    out.append(header);
    out.append(body);
    return out;
}

// Builds the header with its own length octet, 5, in front. Total and number take one octet each,
// which is why callers allow at most 255 parts.
QByteArray ConcatHeader(quint8 reference, int total, int number)
{
    QByteArray h;
    h.append(static_cast<char>(5));
    h.append('\0');
    h.append(static_cast<char>(3));
    h.append(static_cast<char>(reference));
    h.append(static_cast<char>(total));
    h.append(static_cast<char>(number));
    return h;
}

// Puts the fields of one SMS-SUBMIT in their fixed order. The flags in the first octet must agree
// with the fields that follow, or a reader would take the validity octet for the user data length.
SubmitPart MakeSubmit(const QByteArray& smscField, const QByteArray& destination, quint8 messageReference, quint8 dcs,
                      std::optional<quint8> validity, bool hasHeader, const QByteArray& userDataField)
{
    QByteArray tpdu;
    quint8 first = 0x01;
    // This flag announces a validity period of one octet; DecodeSubmit sees it as format 2.
    if (validity)
        first |= 0x10;
    if (hasHeader)
        first |= 0x40;
    tpdu.append(static_cast<char>(first));
    tpdu.append(static_cast<char>(messageReference));
    tpdu.append(destination);
    tpdu.append('\0'); // TP-PID
    tpdu.append(static_cast<char>(dcs));
    if (validity)
        tpdu.append(static_cast<char>(*validity));
    tpdu.append(userDataField);
    // The returned length leaves out the SMSC field, because the modem's send command expects the
    // size of the TPDU alone, although the hex text begins with the SMSC.
    return {ToHex(smscField + tpdu), int(tpdu.size())};
}

// The amount and unit letter of "24H" and the like.
bool ReadPeriod(const QString& text, qint64* amount, QChar* unit)
{
    // Accepts blanks and either case, so " 24 h" gives 24 and 'H'. A bare "0" is too short to hold
    // an amount and a unit and is refused, which is how it comes to mean none.
    const QString t = text.trimmed();
    if (t.size() < 2)
        return false;
    *unit = t.back().toUpper();
    bool ok = false;
    const QString digits = t.left(t.size() - 1).trimmed();
    if (digits.size() > 9)
        *amount = 999999999; // far past every limit; clamped below
    else
        *amount = digits.toLongLong(&ok);
    // Rejects signs and digits of other scripts. The outputs may already be written at this point,
    // so callers use them only when the result is true.
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    return !digits.isEmpty();
}

} // namespace

// --- public ---------------------------------------------------------------------

bool FitsGsm7(const QString& text)
{
    for (QChar c : text)
        if (Gsm7Cost(c) == 0)
            return false;
    return true;
}

// Turns a period into the single validity octet, whose steps grow from 5 minutes to half hours,
// days and weeks. "30M" gives 5, "24H" gives 167, "12D" gives 178 and "5W" gives 197. An
// unreadable or zero period gives nullopt, and the PDU then has no validity field. M means minutes
// here, but months in ExpiryFrom.
std::optional<quint8> RelativeValidity(const QString& validity)
{
    qint64 amount = 0;
    QChar unit;
    if (!ReadPeriod(validity, &amount, &unit) || amount < 1)
        return std::nullopt;
    qint64 minutes = 0;
    switch (unit.unicode()) {
    case 'M': minutes = amount; break;
    case 'H': minutes = amount * 60; break;
    case 'D': minutes = amount * 1440; break;
    case 'W': minutes = amount * 10080; break;
    default: return std::nullopt;
    }
    // Rounded up to the next step the octet can express.
    if (minutes <= 12 * 60)
        return static_cast<quint8>(std::max<qint64>(0, (minutes + 4) / 5 - 1));
    if (minutes <= 24 * 60)
        return static_cast<quint8>(143 + (minutes - 12 * 60 + 29) / 30);
    if (minutes <= 30 * 1440)
        return static_cast<quint8>(166 + (minutes + 1439) / 1440);
    // At least five weeks, since anything up to 30 days was handled above. The cap at 255 stands
    // for 63 weeks, so longer periods are shortened to that.
    const qint64 weeks = std::max<qint64>(5, (minutes + 10079) / 10080);
    return static_cast<quint8>(std::min<qint64>(255, 192 + weeks));
}

// Allows separators, one leading plus and 1 to 20 digits. The digits are compared with '0' to '9'
// directly because SemiOctets subtracts '0' from each.
bool IsPhoneNumber(const QString& number)
{
    QString n = StripSeparators(number);
    if (n.startsWith(QLatin1Char('+')))
        n.remove(0, 1);
    if (n.isEmpty() || n.size() > 20)
        return false;
    for (QChar c : n)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

// Returns the number without separators but with its plus sign, or an empty string when it is no
// phone number.
QString PhoneNumberOnLine(const QString& number)
{
    const QString n = StripSeparators(number);
    return IsPhoneNumber(n) ? n : QString();
}

Alphabet AlphabetFor(const QString& text, Alphabet wanted)
{
    if (wanted == Alphabet::Gsm7 && !FitsGsm7(text))
        return Alphabet::Ucs2;
    if (wanted == Alphabet::EightBit && !FitsLatin1(text))
        return Alphabet::Ucs2;
    return wanted;
}

TextPlan PlanText(const QString& text, Alphabet wanted, LongMode mode)
{
    TextPlan plan;
    plan.alphabet = AlphabetFor(text, wanted);
    // The room a text takes is the sum of its atoms' costs; the atoms
    // themselves are needed only to cut it.
    if (plan.alphabet == Alphabet::Gsm7) {
        for (const QChar c : text)
            plan.units += std::max(1, Gsm7Cost(c));
    } else {
        plan.units = int(text.size());
    }
    const int single = RoomUnits(plan.alphabet, SinglePartRoom(plan.alphabet));
    if (plan.units <= single) {
        plan.parts = {text};
        plan.left = single - plan.units;
        plan.received = text;
        return plan;
    }
    const QList<Atom> atoms = Atoms(text, plan.alphabet);

    if (mode == LongMode::Truncate) {
        const Piece kept = FillPiece(atoms, 0, single);
        plan.parts = {PieceText(text, atoms, kept)};
        plan.left = single - kept.used;
        plan.cut = int(atoms.size()) - kept.atomCount;
        plan.received = plan.parts.first();
        return plan;
    }

    QList<Piece> pieces;
    int lastRoom = single;
    auto prefix = [](int n, int m) { return QStringLiteral("%1/%2 ").arg(n).arg(m); };
    switch (mode) {
    case LongMode::Truncate:
    case LongMode::SimpleSplit:
        pieces = CutAtoms(
            atoms, [&](int) { return single; }, 1 << 30);
        break;
    case LongMode::FormattedSplit:
        // Find the smallest total whose prefixes leave room for the text; the
        // prefixes then name the real count, which is never wider.
        for (int total = 2; pieces.isEmpty() && total < (1 << 24); total *= 2)
            pieces = CutAtoms(
                atoms, [&](int i) { return single - int(prefix(i + 1, total).size()); }, total);
        lastRoom = single - int(prefix(int(pieces.size()), int(pieces.size())).size());
        break;
    case LongMode::Concatenate:
        lastRoom = RoomUnits(plan.alphabet, ConcatPartRoom(plan.alphabet));
        pieces = CutAtoms(
            atoms, [&](int) { return lastRoom; }, 255);
        if (pieces.isEmpty()) {
            plan.tooLong = true;
            return plan;
        }
        plan.concatenated = true;
        break;
    }
    const int count = int(pieces.size());
    for (int i = 0; i < count; ++i) {
        const QString piece = PieceText(text, atoms, pieces.at(i));
        plan.parts.append(mode == LongMode::FormattedSplit ? prefix(i + 1, count) + piece : piece);
    }
    plan.left = lastRoom - pieces.back().used;
    plan.received = text;
    return plan;
}

EncodeResult EncodeSubmit(const QString& text, const SubmitOptions& options)
{
    EncodeResult result;
    if (!IsPhoneNumber(options.destination)) {
        result.error = QStringLiteral("The destination is no phone number");
        return result;
    }
    if (!StripSeparators(options.smsc).isEmpty() && !IsPhoneNumber(options.smsc)) {
        result.error = QStringLiteral("The service centre is no phone number");
        return result;
    }

    const TextPlan plan = PlanText(text, options.alphabet, options.longMode);
    const Alphabet alphabet = plan.alphabet;
    result.alphabet = alphabet;
    if (plan.tooLong) {
        result.error = QStringLiteral("The message is too long to send as one concatenated message");
        return result;
    }

    const QByteArray smscField = SmscField(options.smsc);
    const QByteArray destination = AddressField(options.destination);
    const quint8 dcs = (options.flash ? 0x10 : 0x00) | AlphabetBits(alphabet);
    const std::optional<quint8> validity = RelativeValidity(options.validity);
    const int count = int(plan.parts.size());
    for (int i = 0; i < count; ++i) {
        const QByteArray header = plan.concatenated ? ConcatHeader(options.concatReference, count, i + 1)
                                                    : QByteArray();
        result.parts.append(MakeSubmit(smscField, destination, options.messageReference, dcs, validity,
                                       !header.isEmpty(), UserDataField(alphabet, plan.parts.at(i), header)));
    }
    return result;
}

// Adds a period to base and returns an invalid date when there is none to add or the unit is
// unknown. M means months here, while RelativeValidity reads it as minutes.
QDateTime ExpiryFrom(const QDateTime& base, const QString& expiry)
{
    qint64 amount = 0;
    QChar unit;
    if (!base.isValid() || !ReadPeriod(expiry, &amount, &unit) || amount < 1)
        return {};
    // Keeps the multiplications small and the month count inside an int.
    amount = std::min<qint64>(amount, 100000);
    switch (unit.unicode()) {
    case 'H': return base.addSecs(amount * 3600);
    case 'D': return base.addDays(amount);
    case 'W': return base.addDays(amount * 7);
    case 'M': return base.addMonths(int(amount));
    default: return {};
    }
}

namespace {

// Writes the marker for an inline string, the text in UTF-8 and the closing zero.
void AppendInlineString(QByteArray& out, const QString& text)
{
    out.append(static_cast<char>(0x03));
    QByteArray utf8 = text.toUtf8();
    utf8.replace('\0', QByteArray()); // an inline string ends at its first zero
    out.append(utf8);
    out.append('\0');
}

// Writes a date attribute as UTC in packed decimal, tens digit first, the opposite of the time
// stamp in an SMS. Midnight on 10 May 2024 shrinks to 20 24 05 10.
void AppendDate(QByteArray& out, quint8 attribute, const QDateTime& when)
{
    const QDateTime utc = when.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    // The year has room for four digits only; outside that range the attribute is left out
    // altogether.
    if (d.year() < 0 || d.year() > 9999)
        return;
    auto bcd = [](int v) { return static_cast<char>(((v / 10) << 4) | (v % 10)); };
    QByteArray octets;
    octets.append(bcd(d.year() / 100));
    octets.append(bcd(d.year() % 100));
    octets.append(bcd(d.month()));
    octets.append(bcd(d.day()));
    octets.append(bcd(t.hour()));
    octets.append(bcd(t.minute()));
    octets.append(bcd(t.second()));
    while (!octets.isEmpty() && octets.back() == '\0')
        octets.chop(1); // trailing zero octets are left out
    out.append(static_cast<char>(attribute));
    out.append(static_cast<char>(0xC3)); // OPAQUE
    out.append(static_cast<char>(octets.size()));
    out.append(octets);
}

QByteArray WspPush(quint8 transactionId, const QByteArray& body)
{
    QByteArray out;
    out.append(static_cast<char>(transactionId));
    out.append(static_cast<char>(0x06)); // Push
    out.append(static_cast<char>(0x01)); // headers length
    out.append(static_cast<char>(0xAE)); // application/vnd.wap.sic
    out.append(body);
    return out;
}

QByteArray PortHeaderElement()
{
    return QByteArray::fromHex("05040B8423F0"); // destination 2948, source 9200
}

// Of the 140 octets, one is the header length and 6 are the port element, leaving 133. The
// concatenation element takes 5 more, leaving 128 for each part of a longer push.
constexpr int kWapSingleRoom = 140 - 7; // UDHL + port IE
constexpr int kWapPartRoom = 140 - 12;  // UDHL + port IE + concatenation IE

// Declared ahead because EncodeWapPush uses it before the definition. Unnamed namespaces within
// one source are the same namespace, so both refer to one function.
QByteArray WapPushPayload(const WapPushRequest& request);

PushPlan PlanPayload(const QByteArray& payload)
{
    PushPlan plan;
    plan.octets = int(payload.size());
    if (plan.octets <= kWapSingleRoom) {
        plan.left = kWapSingleRoom - plan.octets;
        return plan;
    }
    plan.parts = (plan.octets + kWapPartRoom - 1) / kWapPartRoom;
    plan.left = plan.parts * kWapPartRoom - plan.octets;
    plan.tooLong = plan.parts > 255;
    return plan;
}

} // namespace

QByteArray EncodeServiceIndication(const QString& href, const QString& text, int action, const QDateTime& created,
                                   const QDateTime& expires)
{
    QByteArray out = QByteArray::fromHex("02056A00"); // WBXML 1.2, SI 1.0, UTF-8, no string table
    out.append(static_cast<char>(0x45));              // <si> with content
    out.append(static_cast<char>(0xC6));              // <indication> with attributes and content

    struct Prefix {
        const char* text;
        quint8 token;
    };
    static const Prefix kPrefixes[] = {
        {"https://www.", 0x0F},
        {"http://www.", 0x0D},
        {"https://", 0x0E},
        {"http://", 0x0C},
    };
    // The token for an address without a known beginning, which is then written out in full.
    quint8 hrefToken = 0x0B;
    QString rest = href;
    for (const Prefix& p : kPrefixes) {
        if (href.startsWith(QLatin1String(p.text), Qt::CaseInsensitive)) {
            hrefToken = p.token;
            rest = href.mid(int(qstrlen(p.text)));
            break;
        }
    }
    out.append(static_cast<char>(hrefToken));
    // When the address is nothing but a known beginning, its token alone stands for it.
    if (!rest.isEmpty())
        AppendInlineString(out, rest);
    if (created.isValid())
        AppendDate(out, 0x0A, created);
    if (expires.isValid())
        AppendDate(out, 0x10, expires);
    // signal-low, signal-medium, signal-high; the SI default (medium) otherwise
    const quint8 actionToken = action == 1 ? 0x06 : action == 3 ? 0x08 : 0x07;
    out.append(static_cast<char>(actionToken));
    out.append(static_cast<char>(0x01)); // end of attributes
    AppendInlineString(out, text);
    out.append(static_cast<char>(0x01)); // </indication>
    out.append(static_cast<char>(0x01)); // </si>
    return out;
}

EncodeResult EncodeWapPush(const WapPushRequest& request)
{
    EncodeResult result;
    result.alphabet = Alphabet::EightBit;
    if (!IsPhoneNumber(request.destination)) {
        result.error = QStringLiteral("The destination is no phone number");
        return result;
    }
    if (!StripSeparators(request.smsc).isEmpty() && !IsPhoneNumber(request.smsc)) {
        result.error = QStringLiteral("The service centre is no phone number");
        return result;
    }
    const QByteArray payload = WapPushPayload(request);
    const QByteArray smscField = SmscField(request.smsc);
    const QByteArray destination = AddressField(request.destination);
    const std::optional<quint8> validity = RelativeValidity(request.validity);
    auto submit = [&](const QByteArray& elements, const QByteArray& body) {
        QByteArray ud;
        ud.append(static_cast<char>(1 + elements.size() + body.size()));
        ud.append(static_cast<char>(elements.size()));
        ud.append(elements);
        ud.append(body);
        result.parts.append(MakeSubmit(smscField, destination, 0, 0x04, validity, true, ud));
    };

    const PushPlan plan = PlanPayload(payload);
    if (plan.tooLong) {
        result.error = QStringLiteral("The push is too long");
        return result;
    }
    if (plan.parts == 1) {
        submit(PortHeaderElement(), payload);
        return result;
    }
    const int count = plan.parts;
    for (int i = 0; i < count; ++i) {
        QByteArray elements = PortHeaderElement();
        elements.append(ConcatHeader(request.concatReference, count, i + 1).mid(1));
        submit(elements, payload.mid(i * kWapPartRoom, kWapPartRoom));
    }
    return result;
}

namespace {

QByteArray WapPushPayload(const WapPushRequest& request)
{
    return WspPush(
        request.concatReference,
        EncodeServiceIndication(request.href, request.text, request.action, request.created, request.expires));
}

} // namespace

PushPlan PlanWapPush(const WapPushRequest& request)
{
    return PlanPayload(WapPushPayload(request));
}

bool WapPushFitsOnePart(const WapPushRequest& request)
{
    return PlanWapPush(request).parts == 1;
}

// Measures a push with the request's default action and dates, and takes the URL as given.
// GsmWap::LengthOk trims the URL and counts the values set.
bool WapPushLengthOk(const QString& recipient, const QString& text, const QString& url)
{
    Q_UNUSED(recipient); // the recipient is no part of the user data
    WapPushRequest request;
    request.href = url;
    request.text = text;
    return WapPushFitsOnePart(request);
}

namespace {

// The service centre and the first octet, which every PDU starts with;
// false when it is cut short.
bool ReadStart(Reader& r, QString* smsc, quint8* first)
{
    if (!ReadSmsc(r, smsc))
        return false;
    *first = r.octet();
    return !r.failed();
}

// The text of a message: its coding (TP-DCS) and its user data (TP-UD,
// with a header when hasHeader); why it cannot be read, or empty.
QString ReadCodedText(Reader& r, quint8 dcs, bool hasHeader, Coding* coding, UserData* ud)
{
    *coding = ReadCoding(dcs);
    if (coding->compressed)
        return QStringLiteral("compressed text");
    return ReadUserData(r, coding->alphabet, hasHeader, ud);
}

// What a received or a sent message takes from its coding and user data.
template <class Message>
void TakeText(Message& message, const Coding& coding, const UserData& ud)
{
    message.alphabet = coding.alphabet;
    message.flash = coding.flash;
    message.text = ud.text;
    message.userData = ud.raw;
    message.destinationPort = ud.destinationPort;
    message.concatenated = ud.concatenated;
    message.concatReference = ud.reference;
    message.partCount = ud.count;
    message.partNumber = ud.number;
}

DecodeResult DecodeDeliverOctets(const QByteArray& bytes)
{
    DecodeResult result;
    const auto fail = [&result](const QString& why) {
        result.error = why;
        return result;
    };
    if (bytes.isEmpty())
        return fail(QStringLiteral("empty PDU"));
    Reader r(bytes);
    Deliver message;
    quint8 first = 0;
    if (!ReadStart(r, &message.smsc, &first))
        return fail(kTruncated);
    switch (first & 0x03) {
    case 0x00: break;
    case 0x02: return fail(QStringLiteral("status report"));
    case 0x01: return fail(QStringLiteral("not an SMS-DELIVER (a sent message)"));
    default: return fail(QStringLiteral("unknown message type"));
    }
    if (!ReadAddress(r, &message.originator, &message.originatorIsName))
        return fail(kTruncated);
    r.octet(); // TP-PID
    const quint8 dcs = r.octet();
    const QByteArray timestamp = r.take(7);
    if (r.failed())
        return fail(kTruncated);
    Coding coding;
    UserData ud;
    const QString error = ReadCodedText(r, dcs, first & 0x40, &coding, &ud);
    if (!error.isEmpty())
        return fail(error);
    // Every received message has a sender: without one this is no message
    // (a PDU of zeros, an entry the phone blanked).
    if (message.originator.isEmpty())
        return fail(QStringLiteral("no sender address"));
    TakeText(message, coding, ud);
    message.timestamp = ReadTimestamp(timestamp);
    message.originatorPort = ud.originatorPort;
    result.message = message;
    return result;
}

SubmitDecodeResult DecodeSubmitOctets(const QByteArray& bytes)
{
    SubmitDecodeResult result;
    const auto fail = [&result](const QString& why) {
        result.error = why;
        return result;
    };
    Reader r(bytes);
    Submit message;
    quint8 first = 0;
    if (!ReadStart(r, &message.smsc, &first))
        return fail(kTruncated);
    r.octet(); // TP-MR
    if (r.failed())
        return fail(kTruncated);
    if ((first & 0x03) != 0x01)
        return fail(QStringLiteral("not an SMS-SUBMIT"));
    if (!ReadAddress(r, &message.destination))
        return fail(kTruncated);
    r.octet(); // TP-PID
    const quint8 dcs = r.octet();
    const int vpf = (first >> 3) & 0x03;
    if (vpf == 0x02)
        message.validity = r.octet();
    else if (vpf != 0)
        r.take(7); // enhanced or absolute format
    if (r.failed())
        return fail(kTruncated);
    Coding coding;
    UserData ud;
    const QString error = ReadCodedText(r, dcs, first & 0x40, &coding, &ud);
    if (!error.isEmpty())
        return fail(error);
    TakeText(message, coding, ud);
    result.message = message;
    return result;
}

StatusReportDecodeResult DecodeStatusReportOctets(const QByteArray& bytes)
{
    StatusReportDecodeResult result;
    const auto fail = [&result](const QString& why) {
        result.error = why;
        return result;
    };
    Reader r(bytes);
    StatusReport report;
    quint8 first = 0;
    if (!ReadStart(r, &report.smsc, &first))
        return fail(kTruncated);
    if ((first & 0x03) != 0x02)
        return fail(QStringLiteral("not a status report"));
    report.reference = r.octet();
    if (r.failed() || !ReadAddress(r, &report.recipient))
        return fail(kTruncated);
    const QByteArray sent = r.take(7);
    const QByteArray discharge = r.take(7);
    report.status = r.octet();
    if (r.failed())
        return fail(kTruncated);
    // What may follow (TP-PI and the user data it announces) is not needed.
    report.sent = ReadTimestamp(sent);
    report.discharge = ReadTimestamp(discharge);
    result.report = report;
    return result;
}

} // namespace

DecodeResult DecodeDeliver(const QString& hex)
{
    DecodeResult result;
    bool oddDigit = false;
    const std::optional<QByteArray> bytes = ListedOctets(hex, &oddDigit, &result.error);
    if (!bytes)
        return result;
    result = DecodeDeliverOctets(*bytes);
    if (!result.message && oddDigit)
        result.error = QStringLiteral("not a hex PDU (an odd number of hex digits; %1)").arg(result.error);
    return result;
}

SubmitDecodeResult DecodeSubmit(const QString& hex)
{
    SubmitDecodeResult result;
    bool oddDigit = false;
    const std::optional<QByteArray> bytes = ListedOctets(hex, &oddDigit, &result.error);
    return bytes ? DecodeSubmitOctets(*bytes) : result;
}

StatusReportDecodeResult DecodeStatusReport(const QString& hex)
{
    StatusReportDecodeResult result;
    bool oddDigit = false;
    const std::optional<QByteArray> bytes = ListedOctets(hex, &oddDigit, &result.error);
    return bytes ? DecodeStatusReportOctets(*bytes) : result;
}

QString StatusReportOutcome(int status)
{
    // TP-ST: 0x00-0x1F done, 0x20-0x3F still trying, 0x40 and up given up.
    if (status == 0x00)
        return QStringLiteral("delivered");
    if (status <= 0x1F)
        return QStringLiteral("delivered (status %1)").arg(status);
    if (status <= 0x3F)
        return QStringLiteral("not delivered yet, the service centre is still trying (status %1)").arg(status);
    return QStringLiteral("not delivered (status %1)").arg(status);
}

bool IsHexLine(const QString& line)
{
    bool oddDigit = false;
    const std::optional<QString> digits = ListedHexDigits(line, &oddDigit);
    return digits && !digits->isEmpty();
}

ListedPdu DecodeListed(const QString& line)
{
    ListedPdu listed;
    bool oddDigit = false;
    const std::optional<QByteArray> bytes = ListedOctets(line, &oddDigit, &listed.error);
    if (!bytes)
        return listed;
    // The message type sits in the first octet after the service centre.
    const int smscLength = bytes->isEmpty() ? 0 : static_cast<quint8>(bytes->at(0));
    if (bytes->size() < smscLength + 2) {
        listed.error = bytes->isEmpty() ? QStringLiteral("empty PDU") : kTruncated;
        return listed;
    }
    const int type = static_cast<quint8>(bytes->at(smscLength + 1)) & 0x03;
    auto odd = [&](const QString& why) {
        return oddDigit ? QStringLiteral("not a hex PDU (an odd number of hex digits; %1)").arg(why) : why;
    };
    switch (type) {
    case 0x00: {
        listed.kind = ListedPdu::Kind::Deliver;
        const DecodeResult d = DecodeDeliverOctets(*bytes);
        listed.deliver = d.message;
        if (!d.message)
            listed.error = odd(d.error);
        return listed;
    }
    case 0x02: {
        listed.kind = ListedPdu::Kind::StatusReport;
        const StatusReportDecodeResult d = DecodeStatusReportOctets(*bytes);
        listed.statusReport = d.report;
        if (!d.report)
            listed.error = odd(d.error);
        return listed;
    }
    case 0x01: {
        listed.kind = ListedPdu::Kind::Submit;
        const SubmitDecodeResult d = DecodeSubmitOctets(*bytes);
        if (d.message)
            listed.submit = ListedPdu::Stored{d.message->destination, d.message->text};
        else
            listed.error = odd(d.error);
        return listed;
    }
    default: listed.error = QStringLiteral("unknown message type"); return listed;
    }
}

bool IsWapPushPort(int port)
{
    return port == 2948 || port == 2949;
}

namespace {

// WSP's well-known content types that pushes use (WAP-230 table 40).
QString WellKnownContentType(int code)
{
    switch (code) {
    case 0x02: return QStringLiteral("text/html");
    case 0x03: return QStringLiteral("text/plain");
    case 0x08: return QStringLiteral("text/vnd.wap.wml");
    case 0x14: return QStringLiteral("application/vnd.wap.wmlc");
    case 0x2D: return QStringLiteral("text/vnd.wap.si");
    case 0x2E: return QStringLiteral("application/vnd.wap.sic");
    case 0x2F: return QStringLiteral("text/vnd.wap.sl");
    case 0x30: return QStringLiteral("application/vnd.wap.slc");
    case 0x31: return QStringLiteral("text/vnd.wap.co");
    case 0x32: return QStringLiteral("application/vnd.wap.coc");
    case 0x3E: return QStringLiteral("application/vnd.wap.mms-message");
    case 0x44: return QStringLiteral("application/vnd.syncml.notification");
    default: return QStringLiteral("content type 0x%1").arg(code, 2, 16, QLatin1Char('0'));
    }
}

// A text string of WSP or WBXML: octets up to the next NUL (not included);
// false when none ends it within data.
bool NulString(const QByteArray& data, int* pos, QByteArray* text)
{
    const qsizetype end = data.indexOf('\0', *pos);
    if (end < 0)
        return false;
    *text = data.mid(*pos, end - *pos);
    *pos = int(end) + 1;
    return true;
}

// A WSP uintvar (7 bits an octet, high bit: more follow), at most 5 octets.
bool Uintvar(const QByteArray& data, int* pos, quint32* value)
{
    *value = 0;
    for (int i = 0; i < 5; ++i) {
        if (*pos >= data.size())
            return false;
        const quint8 o = static_cast<quint8>(data.at((*pos)++));
        *value = (*value << 7) | (o & 0x7F);
        if ((o & 0x80) == 0)
            return true;
    }
    return false;
}

// The href of a Service Indication or Service Loading in WBXML: the first
// attribute whose token starts an href, with the strings and the domain
// tokens that follow it.
QString WbxmlHref(const QByteArray& body, bool loading)
{
    // WBXML header: version, public id (mb_u_int32), charset, string table.
    int pos = 1;
    quint32 value = 0;
    if (!Uintvar(body, &pos, &value) || !Uintvar(body, &pos, &value) || !Uintvar(body, &pos, &value)
        || value > quint32(body.size() - pos))
        return QString();
    pos += int(value); // the string table, which an href of ours never points into
    struct Start {
        quint8 token;
        const char* prefix;
    };
    static const Start si[] = {
        {0x0B, ""}, {0x0C, "http://"}, {0x0D, "http://www."}, {0x0E, "https://"}, {0x0F, "https://www."}};
    static const Start sl[] = {
        {0x08, ""}, {0x09, "http://"}, {0x0A, "http://www."}, {0x0B, "https://"}, {0x0C, "https://www."}};
    const Start* starts = loading ? sl : si;
    while (pos < body.size()) {
        const quint8 token = static_cast<quint8>(body.at(pos));
        // Inline strings and opaque data (dates) are stepped over whole, so
        // that nothing inside them is taken for a token.
        if (token == 0x03) {
            ++pos;
            QByteArray skipped;
            if (!NulString(body, &pos, &skipped))
                return QString();
            continue;
        }
        if (token == 0xC3) {
            ++pos;
            quint32 length = 0;
            if (!Uintvar(body, &pos, &length) || length > quint32(body.size() - pos))
                return QString();
            pos += int(length);
            continue;
        }
        const Start* start = nullptr;
        for (int i = 0; i < 5; ++i) {
            if (starts[i].token == token)
                start = &starts[i];
        }
        // An href's value is an inline string or a domain token.
        const quint8 next = pos + 1 < body.size() ? static_cast<quint8>(body.at(pos + 1)) : 0;
        if (!start || (next != 0x03 && (next < 0x85 || next > 0x88))) {
            ++pos;
            continue;
        }
        QByteArray href = start->prefix;
        int at = pos + 1;
        while (at < body.size()) {
            const quint8 t = static_cast<quint8>(body.at(at));
            if (t == 0x03) { // STR_I
                ++at;
                QByteArray text;
                if (!NulString(body, &at, &text))
                    break;
                href += text;
            } else if (t >= 0x85 && t <= 0x88) {
                static const char* domains[] = {".com/", ".edu/", ".net/", ".org/"};
                href += domains[t - 0x85];
                ++at;
            } else {
                break;
            }
        }
        return QString::fromUtf8(href);
    }
    return QString();
}

// The content location of an MMS notification (m-notification-ind): the
// header X-Mms-Content-Location (0x83) and its text string.
QString MmsContentLocation(const QByteArray& body)
{
    for (qsizetype at = body.indexOf("\x83http"); at >= 0; at = body.indexOf("\x83http", at + 1)) {
        int pos = int(at) + 1;
        QByteArray text;
        if (NulString(body, &pos, &text))
            return QString::fromLatin1(text);
    }
    return QString();
}

} // namespace

PushContent ReadWapPush(const QByteArray& wsp)
{
    PushContent content;
    // Transaction id, PDU type (6 push, 7 confirmed push), headers length,
    // then the content type first among the headers.
    if (wsp.size() < 3)
        return content;
    const quint8 type = static_cast<quint8>(wsp.at(1));
    if (type != 0x06 && type != 0x07)
        return content;
    int pos = 2;
    quint32 headersLength = 0;
    if (!Uintvar(wsp, &pos, &headersLength) || headersLength > quint32(wsp.size() - pos))
        return content;
    const int bodyStart = pos + int(headersLength);
    const QByteArray headers = wsp.mid(pos, headersLength);
    int hp = 0;
    int code = -1;
    if (!headers.isEmpty()) {
        const quint8 first = static_cast<quint8>(headers.at(0));
        if (first >= 0x80) {
            code = first & 0x7F; // a short integer
        } else if (first >= 0x20) {
            QByteArray text; // a text string
            if (NulString(headers, &hp, &text))
                content.contentType = QString::fromLatin1(text);
        } else {
            // The general form: a value length, then a short integer or a
            // text string, then parameters.
            hp = first == 0x1F ? 2 : 1;
            if (hp < headers.size()) {
                const quint8 media = static_cast<quint8>(headers.at(hp));
                if (media >= 0x80) {
                    code = media & 0x7F;
                } else {
                    QByteArray text;
                    if (NulString(headers, &hp, &text))
                        content.contentType = QString::fromLatin1(text);
                }
            }
        }
    }
    if (code >= 0)
        content.contentType = WellKnownContentType(code);
    const QByteArray body = wsp.mid(bodyStart);
    if (code == 0x2E || content.contentType == QLatin1String("application/vnd.wap.sic"))
        content.url = WbxmlHref(body, false);
    else if (code == 0x30 || content.contentType == QLatin1String("application/vnd.wap.slc"))
        content.url = WbxmlHref(body, true);
    else if (code == 0x3E || content.contentType == QLatin1String("application/vnd.wap.mms-message"))
        content.url = MmsContentLocation(body);
    return content;
}

namespace {

// Builds one SMS-DELIVER in the given alphabet without checking it against the text, so callers
// choose it with DeliverAlphabet first.
QString EncodeDeliverWith(const QString& text, Alphabet alphabet, const DeliverOptions& options)
{
    QByteArray tpdu;
    quint8 first = 0x04; // SMS-DELIVER, no more messages waiting
    QByteArray header;
    if (options.concatenated) {
        first |= 0x40;
        // The header has an 8-bit reference, so only the low octet of concatReference is written.
        header = ConcatHeader(static_cast<quint8>(options.concatReference), options.partCount, options.partNumber);
    }
    tpdu.append(static_cast<char>(first));
    // A sender that is no phone number is written as a name, cut to 11 septets.
    tpdu.append(IsPhoneNumber(options.originator) ? AddressField(options.originator)
                                                  : AlphanumericAddressField(options.originator));
    tpdu.append('\0'); // TP-PID
    tpdu.append(static_cast<char>(AlphabetBits(alphabet)));
    tpdu.append(TimestampOctets(options.timestamp));
    tpdu.append(UserDataField(alphabet, text, header));
    // Anything that is no phone number is replaced by an empty one, for which SmscField writes a
    // single zero octet.
    const QString smsc = IsPhoneNumber(options.smsc) ? options.smsc : QString();
    return ToHex(SmscField(smsc) + tpdu);
}

} // namespace

QString EncodeDeliver(const QString& text, const DeliverOptions& options)
{
    return EncodeDeliverWith(text, AlphabetFor(text, options.alphabet), options);
}

QList<QString> EncodeDeliverParts(const QString& text, const DeliverOptions& options)
{
    const Alphabet alphabet = AlphabetFor(text, options.alphabet);
    const QList<Atom> atoms = Atoms(text, alphabet);
    if (TotalCost(atoms) <= RoomUnits(alphabet, SinglePartRoom(alphabet))) {
        DeliverOptions single = options;
        single.concatenated = false;
        return {EncodeDeliverWith(text, alphabet, single)};
    }
    const int room = RoomUnits(alphabet, ConcatPartRoom(alphabet));
    const QStringList pieces = SplitText(
        text, atoms, [&](int) { return room; }, 255);
    QList<QString> out;
    for (int i = 0; i < pieces.size(); ++i) {
        DeliverOptions part = options;
        part.concatenated = true;
        part.partCount = int(pieces.size());
        part.partNumber = i + 1;
        out.append(EncodeDeliverWith(pieces.at(i), alphabet, part));
    }
    return out;
}

} // namespace pdu

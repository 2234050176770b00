/*
 * Converts message text between RTF and a list of aligned paragraphs. Writing is a single pass
 * that escapes what RTF would misread. Reading walks the input once with a stack of group states,
 * gathers encoded bytes until they can be decoded together, and closes a paragraph at its end
 * mark. Text that does not start as RTF takes the plain route, where each line becomes a
 * left-aligned paragraph, so callers may pass either kind.
 */
#include "base/compose/rtf_codec.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringView>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

// ---- document ----

QString RtfDocument::plainText() const
{
    QStringList texts;
    texts.reserve(paragraphs.size());
    for (const RtfParagraph& paragraph : paragraphs)
        texts.append(paragraph.text);
    // Line feeds stand between paragraphs, not after the last: "a" and "b" give "a\nb", and a
    // document without paragraphs gives an empty text.
    return texts.join(u'\n');
}

RtfDocument RtfDocument::fromPlainText(const QString& text)
{
    RtfDocument document;
    // Splitting an empty text would yield one empty line, and so one empty paragraph instead of
    // none.
    if (text.isEmpty())
        return document;
    QString normalised = text;
    // Pairs go first. If lone carriage returns were replaced before them, "a\r\nb" would become
    // "a\n\nb" and gain an empty paragraph.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(u'\r', u'\n');
    for (const QString& line : normalised.split(u'\n'))
        document.paragraphs.append({RtfParagraph::Align::Left, line});
    return document;
}

bool IsRtf(const QString& text)
{
    return QStringView(text).trimmed().startsWith(QLatin1String("{\\rtf"));
}

QString RtfPlainText(const QString& stored)
{
    if (IsRtf(stored))
        return ReadRtf(stored).plainText();
    // The detour through a document brings the line ends of plain text to the same single line
    // feed that RTF text gets.
    return RtfDocument::fromPlainText(stored).plainText();
}

// ---- writing ----

namespace {

const char* AlignWord(RtfParagraph::Align align)
{
    switch (align) {
    case RtfParagraph::Align::Right: return "\\qr";
    case RtfParagraph::Align::Center: return "\\qc";
    case RtfParagraph::Align::Justify: return "\\qj";
    case RtfParagraph::Align::Left: break;
    }
    return "\\ql";
}

void AppendEscaped(QString& out, const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += c;
        } else if (u == u'\t') {
            // The blank ends the control word and is swallowed on reading. Without it a following
            // "x" would make the word "tabx".
            out += QLatin1String("\\tab ");
        } else if (u == u'\n') {
            out += QLatin1String("\\line ");
        } else if (u >= 0x20 && u < 0x7f) {
            out += c;
        } else {
            // \uN takes a signed 16-bit number; "?" stands in for readers
            // that know no Unicode (\uc1).
            out += QLatin1String("\\u") + QString::number(qint16(u)) + u'?';
        }
    }
}

} // namespace

QString WriteRtf(const RtfDocument& document)
{
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
                                 "{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans Serif;}}\n");
    for (const RtfParagraph& paragraph : document.paragraphs) {
        // \pard clears the alignment of the paragraph before, so it has to precede the new one.
        // The blank after \f0 keeps a text that begins with a digit apart from the font number: "5
        // left" would otherwise read as \f05.
        out += QLatin1String("\\pard") + QLatin1String(AlignWord(paragraph.align)) + QLatin1String("\\f0 ");
        AppendEscaped(out, paragraph.text);
        out += QLatin1String("\\par\n");
    }
    out += u'}';
    return out;
}

// ---- reading ----

namespace {

// The code page of a font's character set (\fcharsetN).
int CodePageOfCharset(int charset)
{
    // flushBytes turns these numbers into decoder names, so charset 204 gives 1251 and then
    // "windows-1251".
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0; // the document's code page
    }
}

// Groups whose content is no text of the document.
bool IsSkippedDestination(QStringView word)
{
    static const QSet<QString> words{
        QStringLiteral("colortbl"),
        QStringLiteral("stylesheet"),
        QStringLiteral("info"),
        QStringLiteral("pict"),
        QStringLiteral("object"),
        QStringLiteral("header"),
        QStringLiteral("headerl"),
        QStringLiteral("headerr"),
        QStringLiteral("headerf"),
        QStringLiteral("footer"),
        QStringLiteral("footerl"),
        QStringLiteral("footerr"),
        QStringLiteral("footerf"),
        QStringLiteral("footnote"),
        QStringLiteral("fldinst"),
        QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"),
        QStringLiteral("revtbl"),
        QStringLiteral("rsidtbl"),
        QStringLiteral("generator"),
        QStringLiteral("xmlnstbl"),
        QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"),
        QStringLiteral("datastore"),
        QStringLiteral("latentstyles"),
        QStringLiteral("pgdsctbl"),
        QStringLiteral("filetbl"),
        QStringLiteral("author"),
        QStringLiteral("operator"),
        QStringLiteral("title"),
        QStringLiteral("subject"),
        QStringLiteral("keywords"),
        QStringLiteral("comment"),
        QStringLiteral("bkmkstart"),
        QStringLiteral("bkmkend"),
        QStringLiteral("nonshppict"),
        QStringLiteral("shpinst"),
        QStringLiteral("shppict"),
        QStringLiteral("private"),
        QStringLiteral("template"),
        QStringLiteral("annotation"),
        QStringLiteral("atnid"),
        QStringLiteral("atnauthor"),
        QStringLiteral("objdata"),
        QStringLiteral("blipuid"),
    };
    return words.contains(word.toString());
}

QChar SymbolOfWord(QStringView word)
{
    static const QHash<QString, char16_t> symbols{
        {QStringLiteral("emdash"), 0x2014},    {QStringLiteral("endash"), 0x2013},
        {QStringLiteral("bullet"), 0x2022},    {QStringLiteral("lquote"), 0x2018},
        {QStringLiteral("rquote"), 0x2019},    {QStringLiteral("ldblquote"), 0x201C},
        {QStringLiteral("rdblquote"), 0x201D}, {QStringLiteral("emspace"), 0x2003},
        {QStringLiteral("enspace"), 0x2002},   {QStringLiteral("qmspace"), 0x2005},
        {QStringLiteral("zwj"), 0x200D},       {QStringLiteral("zwnj"), 0x200C},
        {QStringLiteral("ltrmark"), 0x200E},   {QStringLiteral("rtlmark"), 0x200F},
        {QStringLiteral("tab"), u'\t'},        {QStringLiteral("line"), u'\n'},
    };
    const auto it = symbols.constFind(word.toString());
    // A null character tells word_ that the word is no symbol. The table holds "tab" and "line"
    // because AppendEscaped writes them, so both survive a round trip.
    return it == symbols.constEnd() ? QChar() : QChar(*it);
}

// Reads one RTF text in one pass; nothing is reset, so a reader serves for a single read(). The
// top of m_state holds the settings of the current group: an opening brace copies it, and the
// closing brace drops the copy, which undoes changes made inside. Characters go to m_text
// directly, while hex escapes wait in m_bytes. Whatever appends other text must call flushBytes
// first, or the waiting bytes would land behind it.
class RtfReader {
public:
    explicit RtfReader(const QString& rtf) : m_in(rtf) {}

    RtfDocument read()
    {
        // A base state below the outermost group keeps back() valid for text outside braces.
        m_state.push_back(State{});
        while (m_pos < m_in.size()) {
            const QChar c = m_in[m_pos++];
            if (c == u'{') {
                // Waiting bytes belong to the group being left, so they are decoded before its
                // skip flag and alignment change.
                flushBytes();
                // The copy hands down font, alignment and skipping, so groups nested in a skipped
                // one are skipped too.
                m_state.push_back(m_state.back());
                m_state.back().fallback = 0;
                m_state.back().firstInGroup = true;
            } else if (c == u'}') {
                flushBytes();
                // The base state stays even when there are more closing than opening braces.
                if (m_state.size() > 1)
                    m_state.pop_back();
                m_state.back().fallback = 0;
            } else if (c == u'\\') {
                controlWord();
                // Cleared after the word is handled, because word_ needs the flag to tell whether
                // the word opens its group.
                if (!m_state.empty())
                    m_state.back().firstInGroup = false;
            } else if (c == u'\r' || c == u'\n') {
                // Line ends of the RTF text itself are no content.
            } else {
                m_state.back().firstInGroup = false;
                if (takeFallback())
                    continue;
                flushBytes();
                appendText(c);
            }
        }
        // Input may end right after a hex escape, with its byte still undecoded.
        flushBytes();
        // The last paragraph needs no closing \par; an empty one after the
        // last \par is only the document's end.
        if (!m_text.isEmpty() || (m_document.paragraphs.isEmpty() && m_sawText))
            m_document.paragraphs.append({m_textAlign, m_text});
        return m_document;
    }

private:
    struct State {
        bool skip = false;
        bool fontTable = false;
        bool firstInGroup = false;
        int unicodeSkip = 1;
        int fallback = 0; // characters still to skip after \uN
        // Inside the font table this is the entry being defined, elsewhere the font in use; -1
        // means none yet.
        int font = -1;
        RtfParagraph::Align align = RtfParagraph::Align::Left;
    };

    State& state() { return m_state.back(); }

    // The characters after \uN stand in for it and are dropped.
    bool takeFallback()
    {
        if (state().fallback <= 0)
            return false;
        --state().fallback;
        return true;
    }

    void appendText(QChar c)
    {
        // Font names are ordinary characters inside the table's braces and would otherwise show up
        // in the message.
        if (state().skip || state().fontTable)
            return;
        m_text += c;
        m_sawText = true;
        m_textAlign = state().align;
    }

    void endParagraph()
    {
        // Decodes waiting bytes while m_text still belongs to the paragraph they were read in.
        flushBytes();
        if (state().skip || state().fontTable)
            return;
        // Takes the alignment in force at the end mark, which may differ from the one at the last
        // character.
        m_document.paragraphs.append({state().align, m_text});
        m_text.clear();
        m_sawText = true;
    }

    int codePage() const
    {
        const State& s = m_state.back();
        // The font's own page wins. A font missing from the table, or one whose charset gave 0,
        // falls back to the document's page.
        if (s.font >= 0) {
            const auto it = m_fontCodePages.constFind(s.font);
            if (it != m_fontCodePages.constEnd() && *it != 0)
                return *it;
        }
        return m_codePage;
    }

    void addByte(char byte)
    {
        // A character can span several escapes: in page 932, \'82\'a0 is the one character U+3042.
        // Bytes are therefore collected and decoded as a run, and a change of page ends the run.
        const int page = codePage();
        if (!m_bytes.isEmpty() && page != m_bytesCodePage)
            flushBytes();
        // Set after the flush, which still needs the page of the earlier bytes.
        m_bytesCodePage = page;
        m_bytes.append(byte);
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        // The buffer is emptied before the skip test, so bytes of a skipped group are dropped and
        // do not leak into later text.
        const QByteArray bytes = m_bytes;
        m_bytes.clear();
        if (m_state.back().skip || m_state.back().fontTable)
            return;
        QString text;
        if (m_bytesCodePage == 65001) {
            text = QString::fromUtf8(bytes);
        } else {
            // The first use of a page leaves an empty pointer here, which is then filled and kept
            // for later runs.
            auto& decoder = m_decoders[m_bytesCodePage];
            if (!decoder) {
                const QByteArray name = m_bytesCodePage == 10000 ? QByteArray("macintosh")
                    : m_bytesCodePage == 437 || m_bytesCodePage == 850
                    ? "IBM" + QByteArray::number(m_bytesCodePage)
                    : "windows-" + QByteArray::number(m_bytesCodePage);
                // A name this Qt cannot decode gives an invalid decoder. windows-1252 then takes
                // its place, and should that be unavailable too, each byte becomes the code point
                // of the same number.
                decoder = std::make_unique<QStringDecoder>(name.constData());
                if (!decoder->isValid())
                    decoder = std::make_unique<QStringDecoder>("windows-1252");
            }
            text = decoder->isValid() ? QString(decoder->decode(bytes)) : QString::fromLatin1(bytes);
        }
        m_text += text;
        m_sawText = true;
        m_textAlign = state().align;
    }

    void controlWord()
    {
        if (m_pos >= m_in.size())
            return;
        const QChar first = m_in[m_pos];
        // Anything but an ASCII letter is a symbol of exactly one character and takes neither
        // number nor delimiter.
        if (!first.isLetter() || first.unicode() > 0x7f) {
            ++m_pos;
            controlSymbol(first);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && m_in[m_pos].unicode() < 0x80 && m_in[m_pos].isLetter())
            ++m_pos;
        const QStringView word = QStringView(m_in).sliced(start, m_pos - start);
        bool hasParam = false;
        int param = 0;
        const qsizetype numberStart = m_pos;
        if (m_pos < m_in.size() && (m_in[m_pos] == u'-' || m_in[m_pos].isDigit())) {
            ++m_pos;
            while (m_pos < m_in.size() && m_in[m_pos].isDigit() && m_in[m_pos].unicode() < 0x80)
                ++m_pos;
            bool ok = false;
            const qlonglong value = QStringView(m_in).sliced(numberStart, m_pos - numberStart).toLongLong(&ok);
            hasParam = ok;
            // Clamping keeps the conversion to int in range. A number too long even for 64 bits,
            // or a lone "-", is no parameter: the position goes back, and those characters are
            // read as text.
            param = ok ? int(std::clamp<qlonglong>(value, -2147483647LL, 2147483647LL)) : 0;
            if (!ok)
                m_pos = numberStart;
        }
        // One blank after a control word is its delimiter.
        if (m_pos < m_in.size() && m_in[m_pos] == u' ')
            ++m_pos;
        // The position is already past number and delimiter, which \bin relies on to find the
        // start of its data.
        word_(word, hasParam, param);
    }

    void controlSymbol(QChar symbol)
    {
        switch (symbol.unicode()) {
        case u'\\':
        case u'{':
        case u'}':
            if (takeFallback())
                return;
            flushBytes();
            appendText(symbol);
            return;
        case u'~':
            if (takeFallback())
                return;
            flushBytes();
            appendText(QChar(0x00A0));
            return;
        case u'_':
            if (takeFallback())
                return;
            flushBytes();
            appendText(QChar(0x2011));
            return;
        case u'-': // optional hyphen
            return;
        // Marks a group that readers may ignore. This one skips it whole, up to the closing brace
        // that drops the state.
        case u'*': state().skip = true; return;
        case u'\'': {
            // Yields fewer than two characters at the end of the input, hence the size test below.
            const QString hex = m_in.mid(m_pos, 2);
            bool ok = false;
            const int value = hex.toInt(&ok, 16);
            if (!ok || hex.size() != 2) {
                m_pos += hex.size(); // a broken escape is dropped
                return;
            }
            m_pos += 2;
            if (takeFallback())
                return;
            if (state().fontTable || state().skip)
                return;
            addByte(char(value));
            return;
        }
        case u'\r':
        // A backslash directly before a line end means the same as \par.
        case u'\n': endParagraph(); return;
        default: return;
        }
    }

    void word_(QStringView word, bool hasParam, int param)
    {
        // The reference stays valid because nothing called from here pushes or pops a state.
        State& s = state();
        const bool first = s.firstInGroup;
        if (word == QLatin1String("bin")) {
            // Binary data of the given length follows.
            flushBytes();
            // A missing or negative length skips nothing, and one beyond the input stops at its
            // end.
            m_pos = std::min(m_in.size(), m_pos + qsizetype(std::max(0, param)));
            return;
        }
        if (word == QLatin1String("u") && hasParam) {
            if (takeFallback())
                return;
            flushBytes();
            // Undoes the signed form: -8704 + 65536 is 56832, or DE00.
            appendText(QChar(char16_t(param < 0 ? param + 65536 : param)));
            state().fallback = state().unicodeSkip;
            return;
        }
        if (s.fallback > 0) {
            // A control word also stands for one skipped character.
            --s.fallback;
            return;
        }
        if (word == QLatin1String("fonttbl")) {
            s.fontTable = true;
            return;
        }
        if (s.fontTable) {
            // \f has to come before \fcharset or \cpg in an entry, since both store their page
            // under the number it left in the state. A later one replaces an earlier one.
            if (word == QLatin1String("f") && hasParam)
                s.font = param;
            else if (word == QLatin1String("fcharset") && hasParam && s.font >= 0)
                m_fontCodePages.insert(s.font, CodePageOfCharset(param));
            else if (word == QLatin1String("cpg") && hasParam && s.font >= 0)
                m_fontCodePages.insert(s.font, param);
            return;
        }
        // Only the opening word of a group names its destination; the same word further on starts
        // no skipping.
        if (first && IsSkippedDestination(word)) {
            s.skip = true;
            return;
        }
        if (s.skip)
            return;
        if (word == QLatin1String("par") || word == QLatin1String("sect") || word == QLatin1String("row")) {
            endParagraph();
        } else if (word == QLatin1String("pard")) {
            flushBytes();
            s.align = RtfParagraph::Align::Left;
        } else if (word == QLatin1String("ql")) {
            s.align = RtfParagraph::Align::Left;
        } else if (word == QLatin1String("qr")) {
            s.align = RtfParagraph::Align::Right;
        } else if (word == QLatin1String("qc")) {
            s.align = RtfParagraph::Align::Center;
        } else if (word == QLatin1String("qj")) {
            s.align = RtfParagraph::Align::Justify;
        } else if (word == QLatin1String("uc") && hasParam) {
            s.unicodeSkip = std::max(0, param);
        } else if (word == QLatin1String("f") && hasParam) {
            flushBytes();
            s.font = param;
        } else if (word == QLatin1String("deff") && hasParam) {
            // The default font does not override one already chosen. It may be named before the
            // font table, as codePage() looks the number up only when a byte arrives.
            if (s.font < 0)
                s.font = param;
        } else if (word == QLatin1String("ansicpg") && hasParam) {
            // Kept for the whole document, not per group. \ansi sets 1252 again, so \ansicpg takes
            // effect when it follows \ansi, as WriteRtf puts it.
            m_codePage = param;
        } else if (word == QLatin1String("ansi")) {
            m_codePage = 1252;
        } else if (word == QLatin1String("mac")) {
            m_codePage = 10000;
        } else if (word == QLatin1String("pc")) {
            m_codePage = 437;
        } else if (word == QLatin1String("pca")) {
            m_codePage = 850;
        } else if (word == QLatin1String("cell")) {
            flushBytes();
            // A table row becomes one paragraph with a tab after each cell: "a\cell b\cell\row"
            // gives "a\tb\t".
            appendText(u'\t');
        } else if (const QChar symbol = SymbolOfWord(word); !symbol.isNull()) {
            flushBytes();
            appendText(symbol);
        }
        // Every other control word (character formatting, document
        // settings, words this reader does not know) changes no text.
    }

    // A reference, so the caller's string must outlive the reader.
    const QString& m_in;
    qsizetype m_pos = 0;
    std::vector<State> m_state;
    RtfDocument m_document;
    QString m_text;
    // The alignment in force where the paragraph's text was last seen: an
    // unfinished last paragraph ends outside every group.
    RtfParagraph::Align m_textAlign = RtfParagraph::Align::Left;
    bool m_sawText = false;
    int m_codePage = 1252;
    // From font number to code page, filled while the font table is read; 0 marks a charset
    // without a known page.
    QHash<int, int> m_fontCodePages;
    QByteArray m_bytes;
    int m_bytesCodePage = 1252;
    std::unordered_map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

} // namespace

RtfDocument ReadRtf(const QString& rtf)
{
    // Without this test the reader would drop the line ends of plain text and take its backslashes
    // and braces for markup.
    if (!IsRtf(rtf))
        return RtfDocument::fromPlainText(rtf);
    return RtfReader(rtf).read();
}

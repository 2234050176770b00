/*
 * Checks the conversion between formatted paragraphs and RTF text in both directions. One table
 * sends documents through the writer and back through the reader and expects them unchanged;
 * another feeds the reader handwritten RTF in the style of other programs and compares a short
 * description of the result. A sample file and a few plain text bodies complete the picture. The
 * codec keeps text, paragraph breaks and alignment, while other formatting such as bold is read
 * past.
 */
#include "base/compose/rtf_codec.h"

#include <QFile>
#include <QTest>

using Align = RtfParagraph::Align;

Q_DECLARE_METATYPE(RtfDocument)

namespace {

RtfDocument Doc(std::initializer_list<RtfParagraph> paragraphs)
{
    RtfDocument document;
    document.paragraphs = paragraphs;
    return document;
}

// Writes each paragraph as its alignment number in brackets followed by its text, joined with '|'.
// In the expected strings 0 is left, 1 right and 2 centred. A failed comparison then shows
// readable text.
QString Describe(const RtfDocument& document)
{
    QStringList parts;
    for (const RtfParagraph& p : document.paragraphs)
        parts.append(QStringLiteral("[%1]%2").arg(int(p.align)).arg(p.text));
    return parts.join(u'|');
}

} // namespace

// The template body codec: what the editor writes it reads back, and it
// reads what other programs write.
class TestRtfCodec : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<RtfDocument>("document");
        // No paragraph at all and one empty paragraph are different documents, described as
        // nothing and as "[0]", and must stay apart.
        QTest::newRow("empty") << RtfDocument{};
        QTest::newRow("one empty paragraph") << Doc({{Align::Left, ""}});
        QTest::newRow("one line") << Doc({{Align::Left, "Hello ~Name~"}});
        QTest::newRow("alignments") << Doc(
            {{Align::Left, "left"}, {Align::Right, "right"}, {Align::Center, "centre"}, {Align::Justify, "full"}});
        // The empty last paragraph is the one easily lost, when the closing \par is taken as a
        // mere end mark.
        QTest::newRow("empty paragraphs between and at the end")
            << Doc({{Align::Left, "a"}, {Align::Left, ""}, {Align::Right, "b"}, {Align::Left, ""}});
        // Backslash and braces must be escaped when written; otherwise the typed "\par" would come
        // back as a paragraph break.
        QTest::newRow("rtf's own characters") << Doc({{Align::Left, "a\\b {c} \\par d\te"}});
        QTest::newRow("line break inside a paragraph") << Doc({{Align::Right, "one\ntwo"}});
        QTest::newRow("blanks kept") << Doc({{Align::Left, "  two leading, two trailing  "}});
        // The emoji lies beyond 16 bits and takes two UTF-16 units, both of which must survive.
        QTest::newRow("unicode") << Doc({{Align::Right, "مرحبا أحمد"}, {Align::Left, "€ £ ¥ ¤ — 😀 Zürich"}});
        QTest::newRow("digits after unicode") << Doc({{Align::Left, "€10 ش5"}});
    }

    void roundTrip()
    {
        QFETCH(RtfDocument, document);
        const QString rtf = WriteRtf(document);
        QVERIFY(IsRtf(rtf));
        // Written as ASCII only, so any code page reads it.
        for (const QChar c : rtf)
            QVERIFY2(c.unicode() < 0x80, qPrintable(rtf));
        const RtfDocument read = ReadRtf(rtf);
        QCOMPARE(Describe(read), Describe(document));
        QCOMPARE(read.plainText(), document.plainText());
    }

    void readsWhatOtherProgramsWrite_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("expected");
        // A rich-text box with an Arabic font: \'hh in the font's code page.
        QTest::newRow("rich-text box, Arabic font")
            << "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset178 MS Sans Serif;}}\r\n"
               "\\viewkind4\\uc1\\pard\\lang1025\\b\\f0\\fs20 \\'e3\\'d1\\'cd\\'c8\\'c7 ~Name~\\par\r\n"
               "\\pard\\qr Right\\b0\\par\r\n}\r\n"
            << "[0]مرحبا ~Name~|[1]Right";
        // There is no font table, so the code page named in the header decides how the bytes are
        // read.
        QTest::newRow("document code page") << "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}"
                                            << "[0]Привет";
        // Each character here takes two \'hh escapes, so bytes must be collected before decoding;
        // one at a time they mean nothing.
        QTest::newRow("two-byte code page") << "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2}"
                                            << "[0]あい";
        QTest::newRow("uc2 fallbacks skipped") << "{\\rtf1\\uc2 a\\u8364\\'80\\'80b\\uc0\\u1575 c}"
                                               << "[0]a€bاc";
        // The number is a signed 16-bit value: -3913 + 65536 = 61623, or U+F0B7. The question mark
        // is the single fallback skipped by default.
        QTest::newRow("negative \\u") << "{\\rtf1 \\u-3913?}"
                                      << "[0]\xef\x82\xb7";
        // A group opened with \* and an unknown word is dropped whole. Without \* only the word
        // goes and its text stays, which leaves "bar" and "x".
        QTest::newRow("unknown words and groups") << "{\\rtf1{\\*\\unknowndest junk}{\\foo bar}\\zzz12 x\\par}"
                                                  << "[0]barx";
        // \bin3 means that three raw characters follow, here {}}. Read as braces they would close
        // the groups too early and lose the b.
        QTest::newRow("binary data") << "{\\rtf1 a{\\*\\blipuid 00}\\bin3 {}}b}"
                                     << "[0]ab";
        QTest::newRow("symbols") << "{\\rtf1 \\emdash\\~\\ldblquote q\\rdblquote\\-x\\_y}"
                                 << "[0]—\u00a0“q”x\u2011y";
        QTest::newRow("no closing par") << "{\\rtf1\\qc only}"
                                        << "[2]only";
        // \pard resets the alignment only inside its group; the closing brace brings right
        // alignment back for c.
        QTest::newRow("pard inside a group") << "{\\rtf1\\qr a\\par{\\pard b\\par}c}"
                                             << "[1]a|[0]b|[1]c";
        // A backslash before a line end means \par, and CR with LF counts as one end, not two.
        QTest::newRow("escaped line end is a paragraph") << "{\\rtf1 a\\\r\nb}"
                                                         << "[0]a|[0]b";
        QTest::newRow("not rtf") << "plain\r\ntext"
                                 << "[0]plain|[0]text";
        // The half-finished escape is dropped, and the text before it is kept although the closing
        // brace is missing.
        QTest::newRow("cut short") << "{\\rtf1 abc\\'e"
                                   << "[0]abc";
    }

    void readsWhatOtherProgramsWrite()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, expected);
        QCOMPARE(Describe(ReadRtf(rtf)), expected);
    }

    void readsAWordPadFile()
    {
        QFile file(QFINDTESTDATA("data/wordpad_template.rtf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Latin-1 maps each byte to the character of the same number, so nothing is lost before
        // the codec applies the file's own code pages.
        const RtfDocument document = ReadRtf(QString::fromLatin1(file.readAll()));
        QCOMPARE(Describe(document),
                 QStringLiteral("[0]Dear ~Name~,|[1]مرحبا €10 {net}|"
                                "[0]Tab\tend example.\nsecond line|[2]centré"));
        // Plain text must come out the same whether taken from the document or from its rewritten
        // RTF.
        QCOMPARE(RtfPlainText(WriteRtf(document)), document.plainText());
    }

    void plainTextOfStoredBodies()
    {
        QCOMPARE(RtfPlainText(""), QString());
        // Bodies that are not RTF pass through as text, with CR LF reduced to a single line feed.
        QCOMPARE(RtfPlainText("line one\r\nline two"), QStringLiteral("line one\nline two"));
        QCOMPARE(RtfPlainText(WriteRtf(RtfDocument::fromPlainText("a\nb"))), QStringLiteral("a\nb"));
        // Leading blanks do not matter, but the backslash after the brace does.
        QVERIFY(IsRtf("  {\\rtf1}"));
        QVERIFY(!IsRtf("{rtf1}"));
    }
};

QTEST_APPLESS_MAIN(TestRtfCodec)
#include "test_rtf_codec.moc"

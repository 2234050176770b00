#pragma once

#include <QList>
#include <QString>

// A message template's body as the message editor keeps it: paragraphs,
// each with its alignment and its text. This is all the editor produces, so
// it is all a stored template (`Tnote`) needs to carry.
struct RtfParagraph {
    enum class Align { Left, Right, Center, Justify };
    Align align = Align::Left;
    // Plain text of the paragraph; a line break inside it (not a new
    // paragraph) is "\n" here too.
    QString text;

    bool operator==(const RtfParagraph&) const = default;
};

struct RtfDocument {
    QList<RtfParagraph> paragraphs;

    // The paragraphs' texts joined by "\n": what the message becomes.
    QString plainText() const;
    // One left-aligned paragraph per line of the text.
    static RtfDocument fromPlainText(const QString& text);

    bool operator==(const RtfDocument&) const = default;
};

// Writes the document as one RTF document: ASCII only, every other
// character as \uN with a "?" for readers without Unicode, \par after every
// paragraph, \ql \qr \qc \qj for the alignments.
QString WriteRtf(const RtfDocument& document);

// Reads an RTF document, whoever wrote it: text, \par, \line, \tab, the
// alignments (\pard resets to left), \uN (with \ucN fallbacks skipped),
// \'hh in the code page of the document (\ansicpg) or of the current font
// (\fcharset), the common symbol words and escaped characters. Everything
// else is skipped: unknown control words, and destinations such as the
// font and colour tables, \* groups, pictures and field instructions.
// A text that does not begin with "{\rtf" is taken as plain text.
RtfDocument ReadRtf(const QString& rtf);

// Whether a stored text is an RTF document (begins with "{\rtf", blanks
// before it allowed).
bool IsRtf(const QString& text);

// The plain text of a stored template body, RTF or not.
QString RtfPlainText(const QString& stored);

#include "base/inbox/keyword_match.h"

bool KeywordMatches(const QString& keyword, const QString& text, const MatchOptions& options)
{
    if (keyword.isEmpty())
        return false;
    // Folded: both sides lower-cased, then compared character for character.
    const QString key = options.caseSensitive ? keyword : keyword.toLower();
    const QString body = options.caseSensitive ? text : text.toLower();
    // With folding on, "WIN" is found in "Window" in the anywhere mode, but fails the whole-text
    // comparison.
    return options.anywhere ? body.contains(key) : body == key;
}

std::optional<KeywordRow> FirstMatchingKeyword(const QList<KeywordRow>& rows, const QString& text,
                                               const MatchOptions& options)
{
    return FirstMatchingKeyword(rows, QStringList{text}, false, options);
}

std::optional<KeywordRow> FirstMatchingKeyword(const QList<KeywordRow>& rows, const QStringList& runs,
                                               bool partsMissing, const MatchOptions& options)
{
    if (!options.anywhere && (partsMissing || runs.size() != 1))
        return std::nullopt;
    for (const KeywordRow& row : rows) {
        for (const QString& run : runs) {
            if (KeywordMatches(row.KeyWord, run, options))
                return row;
        }
    }
    return std::nullopt;
}

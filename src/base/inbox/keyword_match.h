#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// One row of ResKey, as the interactive engine reads it (KeyID order).
struct KeywordRow {
    qint64 KeyID = 0;
    QString KeyWord;
    QString KeyMsg;
    QString KeyGroup;
    // The flags as stored (copied unchanged into the queued reply).
    QVariant KeyFlash;
    QVariant KeyLong;
    QVariant KeyUnicode;
};

// The two matching options of the interactive window.
struct MatchOptions {
    // "KeyWord Case Sensitive": false folds both sides to lower case.
    bool caseSensitive = false;
    // "KeyWord Any Where In The Content": the keyword may stand anywhere in
    // the text (a part of a longer word counts); otherwise the whole text
    // must equal it.
    bool anywhere = true;
};

// Whether text answers to keyword. Nothing is trimmed or normalised. An
// empty keyword answers to nothing: in the anywhere mode it would otherwise
// be found in every text.
bool KeywordMatches(const QString& keyword, const QString& text, const MatchOptions& options);

// The first row (in the order given, ascending KeyID) whose keyword the text
// answers to; nullopt when none does.
std::optional<KeywordRow> FirstMatchingKeyword(const QList<KeywordRow>& rows, const QString& text,
                                               const MatchOptions& options);

// The same over what the sender of a message wrote: runs holds the text of
// each run of parts present, partsMissing that parts are missing between
// or around them (the marks that stand for them are no part of it). A
// keyword is found within one run or not at all, since a missing part may
// hold anything; the whole text equals a keyword only when nothing is
// missing.
std::optional<KeywordRow> FirstMatchingKeyword(const QList<KeywordRow>& rows, const QStringList& runs,
                                               bool partsMissing, const MatchOptions& options);

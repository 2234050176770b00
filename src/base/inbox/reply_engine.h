#pragma once

// The keyword engine for one received message (ModifyDataBase): the black
// list, the keyword table, the client look-up and the queued reply.
//
//   1. With the black list in use, a sender found in BlackListp gets no reply
//      (nobody is added and the message stays on the device).
//   2. A sender that is a name gets no reply. ResKey is read afresh in
//      ascending KeyID order; the first row whose keyword what the sender
//      wrote answers to wins (see FirstMatchingKeyword: a missing part's
//      mark is no part of it). None: no reply. Then the message's
//      beforeReply runs; when it fails nothing is written (held).
//   3. The sender is looked up in Person by Ptel, exactly as received.
//      A client: the reply is the keyword's KeyMsg personalised with the
//      client's values; ResName = Pname, ResKnown 1.
//      No client: "~Phone~" becomes the sender and the other placeholders
//      empty; ResName stays empty (NULL), ResKnown 0. With "Add Non Contacts
//      To Group" on, the sender is added to Person with Ptel and PGroup (the
//      keyword's KeyGroup) and NULL in every other column, so that a second
//      unknown sender is never refused by the rule on client names.
//   4. The added client and the ResBoxSMS row (ResMsg as received, ResDate
//      the time text, the keyword's flags as stored) are written in one
//      transaction: both or neither.
// Throws AppError when the database refuses; nothing of the message is then
// stored.

#include "base/data/reply_queue.h"
#include "base/inbox/interactive_poll.h"
#include "base/inbox/keyword_match.h"

#include <optional>

class DbConnection;

struct ReplyEngineOptions {
    bool useBlackList = false;  // "Use Black List" (CHV3)
    MatchOptions match;         // CHV5 and CHV1
    bool addNonContacts = true; // "Add Non Contacts To Group" (CHV4)
};

struct ReplyOutcome {
    bool ReplyQueued = false;
    bool blackListed = false;
    bool clientAdded = false;
    bool held = false;           // a keyword matched, and beforeReply refused: nothing was written
    std::optional<ReplyRow> row; // the queued row, with its ResID
};

ReplyOutcome ModifyDataBase(const DbConnection& db, const ReplyEngineOptions& options, const ReceivedMessage& message);

// ResKey in ascending KeyID order.
QList<KeywordRow> ReadKeywords(const DbConnection& db);

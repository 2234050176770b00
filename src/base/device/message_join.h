#pragma once

// How the entries of a message listing become the device's message list:
// the parts of a multi-part message joined into one message.

#include "base/device/gsm_device.h"
#include "base/device/pdu.h"

#include <QList>

#include <optional>

// One entry of a message listing, decoded.
struct ListedPart {
    int index = 0; // where the device stores it
    int stat = 0;  // 0 REC UNREAD, 1 REC READ, 2 STO UNSENT, 3 STO SENT
    pdu::Deliver message;
    // An entry that is no received message (a status report, a stored
    // message): kept at its place as it is; message is not used.
    std::optional<DeviceMessage> ready;
};

// The entry of a status report or a stored message for sending, as the list
// shows it (read and let go).
DeviceMessage StatusReportEntry(int index, int stat, const pdu::StatusReport& report);
DeviceMessage StoredSubmitEntry(int index, int stat, const QString& destination, const QString& text);

// The messages the listed parts make, in listed order. Pure: it reads no
// device.
//
// With concatenate, the parts of one multi-part message (the same sender,
// concatenation reference and part count) become one entry at the place of
// its first listed part: the texts in part order, every part's storage
// index, unread when any part is, Index, sender and time those of its
// lowest part. Parts that are missing leave a mark in the text where they
// belong ("[part 2 of 3 missing]", "[parts 2-3 of 4 missing]") and are
// named in Info, so that the message is answered and stored once, and
// nobody takes it for whole. A part number listed twice for one key starts
// another message of that key (the reference has come round again).
//
// Such a message says so (PartsMissing) with the time stamp of its newest
// part, and its TextRuns hold what the sender wrote, run by run, without the
// marks.
//
// A message to an application port (a WAP push, an MMS notification) is no
// text: its parts' data are joined and its Text is one readable line,
// "WAP Push: " and the address it points to (or its content type), or
// "Data For Port <n> (<octets> Octets)" for another port.
//
// Without concatenate, and for a part whose number is outside its count,
// every part is an entry of its own ("part 2 of 3" in Info).
QList<DeviceMessage> JoinListedParts(const QList<ListedPart>& parts, bool concatenate);

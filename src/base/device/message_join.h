#pragma once

// How the entries of a message listing become the device's message list:
// the parts of a multi-part message joined into one message.

#include "base/device/gsm_device.h"
#include "base/device/pdu.h"

#include <QList>

// One entry of a message listing, decoded.
struct ListedPart {
    int index = 0; // where the device stores it
    int stat = 0;  // 0 REC UNREAD, 1 REC READ, 2 STO UNSENT, 3 STO SENT
    pdu::Deliver message;
};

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
// Without concatenate, and for a part whose number is outside its count,
// every part is an entry of its own ("part 2 of 3" in Info).
QList<DeviceMessage> JoinListedParts(const QList<ListedPart>& parts, bool concatenate);

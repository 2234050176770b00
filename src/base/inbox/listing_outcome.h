#pragma once

// What the two readers of the device's message list (the inbox and the
// interactive poll) share about the entries that are no plain text: the
// wait of a message whose parts are not all there, and how the status line
// tells what became of every entry.

#include "base/device/gsm_device.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// How long a message whose parts are not all on the device waits for them,
// in seconds: neither stored nor answered meanwhile. Parts sent together
// arrive within seconds; a network holding one back takes minutes.
constexpr qint64 MissingPartsWaitSecs = 600;

// A reader's memory of the messages waiting for their parts. The wait is
// measured from the service centre's time stamp of the newest part listed:
// the network's clock, the same for both readers and across a restart of the
// program, so a fragment that has lain on the SIM for days is taken at once.
// A time stamp ahead of this computer's clock would make the message wait
// longer; so the wait also ends once the reader has listed the message for
// MissingPartsWaitSecs (from the first time it saw it, while the reader's
// window is open).
class MissingPartsWait {
public:
    // Starts a reading: a message the reading does not list again is
    // forgotten at its end.
    void beginReading();
    void endReading();
    // True while message (which has PartsMissing) is to wait at now; memory
    // is the memory it was listed from.
    bool waiting(const QString& memory, const DeviceMessage& message, const QDateTime& now);

private:
    QHash<QString, QDateTime> m_firstSeen;
    QSet<QString> m_listed;
};

// What became of the entries of one reading that were no text to store or
// answer, for the status line.
struct ListingCounts {
    int statusReports = 0;  // read and let go
    int storedMessages = 0; // read and let go
    int letGoDeleted = 0;   // of those, deleted on the device
    int waiting = 0;        // messages whose other parts are waited for
    int pushes = 0;         // the poll: data for an application port, not answered
    int fromNames = 0;      // the poll: from a sender that is a name, not answered
    QList<UnreadableEntry> unreadable;

    // Counts a status report or stored message read and let go.
    void letGo(const DeviceMessage& entry);
};

// The status line's account of the counts, to follow "Total Messages: n",
// e.g. "; 1 Status Report Read And Let Go; 1 Message Waits For Its Other
// Parts; 1 Message Could Not Be Read (SM 5: truncated PDU)". Empty when
// there is nothing to tell. At most three unreadable entries are named;
// the rest are counted.
QString ListingOutcomeText(const ListingCounts& counts);

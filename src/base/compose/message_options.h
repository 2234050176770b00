#pragma once

// The message editor's three sending options, as its toggle buttons stand
// (pressed = true). Every window that queues, saves or sends a message reads
// them at that moment and writes each as 1 or 0.
struct MessageToggles {
    bool flash = false;   // "Flash SMS", toolbar number 12
    bool longSms = false; // "Long SMS", number 13: the long-message mode "Concatenate"
    bool unicode = false; // number 14: the Unicode (16-bit) character set

    bool operator==(const MessageToggles&) const = default;
};

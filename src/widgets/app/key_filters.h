#pragma once

class QWidget;

// Key filters of text boxes and drop-down lists. Each installs an event
// filter on the widget; typed characters that the filter does not allow are
// discarded. Navigation keys (arrows, Tab, Home, End) always pass.

// The ten digits, the full stop and Backspace.
void AllowNumberKeys(QWidget* box);
// The ten digits and Backspace.
void AllowDigitKeys(QWidget* box);
// The minus and plus signs, the ten digits, the full stop and Backspace.
void AllowPhoneKeys(QWidget* box);
// Nothing typed at all, Backspace and Delete included: a value can only be
// picked from the list (arrow keys still move the choice).
void BlockAllKeys(QWidget* list);

#pragma once

#include <QString>

// The SIM PIN is never stored in clear: it is enciphered with a per-user key
// kept in a 0600 file of the user's data folder, apart from the settings.
QString ProtectPin(const QString& pin);
// The PIN text back; empty when the stored form cannot be read back.
QString UnprotectPin(const QString& stored);

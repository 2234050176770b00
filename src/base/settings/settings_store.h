#pragma once

#include <QString>
#include <QVariant>

// The per-user settings store, under the application title "Pellora".
// Values are text; a key never written reads as the default given at that
// read (a number default comes back as its decimal text). Nothing is ever
// deleted. SMSCore/Pin is kept enciphered and read back as the PIN text.
// Callers name their keys through base/settings/setting_keys.h, which holds
// every key with its default.
// The store is one for the process, not handed in: the settings are the
// user's (one file per user, whichever window reads or writes them), and
// the file is opened and kept to its owner once for the run. Each test runs
// with a settings folder of its own (XDG_CONFIG_HOME).
QString ReadSetting(const QString& section, const QString& key, const QVariant& defaultValue);
// Writes and syncs the store; false when the value could not be kept (the
// settings file cannot be written).
bool WriteSetting(const QString& section, const QString& key, const QString& value);
// Whether what is written now would be kept; false (why says where) when the
// settings file cannot be written.
bool SettingsWritable(QString* why = nullptr);

namespace SettingsSection {
inline const QString SMSCore = QStringLiteral("SMSCore");
inline const QString SendSet = QStringLiteral("SendSet");
} // namespace SettingsSection

// Empties the store of this process's user (tests only).
void ClearSettingsForTesting();

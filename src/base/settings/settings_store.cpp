#include "base/settings/settings_store.h"

#include "base/app/app_folder.h"
#include "base/app/product.h"
#include "base/settings/pin_protection.h"

#include <QFileInfo>
#include <QSettings>

namespace {

QSettings& store()
{
    static QSettings settings(QSettings::NativeFormat, QSettings::UserScope, AppTitle(), AppTitle());
    // The settings hold the operator's port, PIN (enciphered) and options:
    // the operator's alone, whoever made the file.
    static const bool kept = KeepToOwner(settings.fileName());
    (void)kept;
    return settings;
}

// Before a write: the folder made for its owner alone when missing; after
// it, the file (a new one takes the umask's mode) kept to its owner.
void Written(QSettings& settings)
{
    settings.sync();
    KeepToOwner(settings.fileName());
}

void BeforeWrite(const QSettings& settings)
{
    MakeOwnFolder(QFileInfo(settings.fileName()).absolutePath());
}

bool isPin(const QString& section, const QString& key)
{
    return section == SettingsSection::SMSCore && key == QLatin1String("Pin");
}

QString defaultText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString();
}

} // namespace

QString ReadSetting(const QString& section, const QString& key, const QVariant& defaultValue)
{
    QSettings& settings = store();
    // Picks up changes written by other processes before looking.
    settings.sync();
    const QString path = section + QLatin1Char('/') + key;
    // Tests for presence, not for an empty value, so a setting stored empty is returned empty
    // instead of as the default.
    if (!settings.contains(path))
        return defaultText(defaultValue);
    const QString stored = settings.value(path).toString();
    if (isPin(section, key))
        return UnprotectPin(stored);
    return stored;
}

bool WriteSetting(const QString& section, const QString& key, const QString& value)
{
    QSettings& settings = store();
    const QString path = section + QLatin1Char('/') + key;
    BeforeWrite(settings);
    settings.setValue(path, isPin(section, key) ? ProtectPin(value) : value);
    Written(settings);
    return settings.status() == QSettings::NoError;
}

bool SettingsWritable(QString* why)
{
    QSettings& settings = store();
    settings.sync();
    if (settings.isWritable() && settings.status() == QSettings::NoError)
        return true;
    if (why)
        *why = QStringLiteral("the settings file %1 cannot be written").arg(settings.fileName());
    return false;
}

void ClearSettingsForTesting()
{
    store().clear();
    store().sync();
}

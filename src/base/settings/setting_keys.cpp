#include "base/settings/setting_keys.h"

#include "base/settings/settings_store.h"

QString ReadSetting(const SettingKey& key)
{
    return ReadSetting(key.sectionName(), key.keyName(), key.defaultText());
}

QString ReadSetting(const SettingKey& key, const QString& defaultValue)
{
    return ReadSetting(key.sectionName(), key.keyName(), defaultValue);
}

bool WriteSetting(const SettingKey& key, const QString& value)
{
    return WriteSetting(key.sectionName(), key.keyName(), value);
}

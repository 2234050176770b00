#include "base/device/device_settings.h"

#include "base/device/gsm_device.h"
#include "base/settings/number_text.h"
#include "base/settings/pin_protection.h"

#include <functional>
#include <limits>
#include <span>

namespace {

struct Field {
    const SettingKey* key;
    QString DeviceSettings::*member;
};

constexpr std::array<Field, 19> Fields{{
    {&SettingKeys::AutomaticTimer, &DeviceSettings::automaticTimer},
    {&SettingKeys::Port, &DeviceSettings::port},
    {&SettingKeys::BaudRate, &DeviceSettings::baudRate},
    {&SettingKeys::DataBits, &DeviceSettings::dataBits},
    {&SettingKeys::Parity, &DeviceSettings::parity},
    {&SettingKeys::StopBits, &DeviceSettings::stopBits},
    {&SettingKeys::DisableCheckPIN, &DeviceSettings::disableCheckPin},
    {&SettingKeys::SMSC, &DeviceSettings::smsc},
    {&SettingKeys::SendDelay, &DeviceSettings::sendDelay},
    {&SettingKeys::SendRetry, &DeviceSettings::sendRetry},
    {&SettingKeys::Timeout, &DeviceSettings::timeout},
    {&SettingKeys::Pin, &DeviceSettings::pin},
    {&SettingKeys::LongMsg, &DeviceSettings::longMsg},
    {&SettingKeys::Character, &DeviceSettings::character},
    {&SettingKeys::Validity, &DeviceSettings::validity},
    {&SettingKeys::ValidityTime, &DeviceSettings::validityTime},
    {&SettingKeys::WapValidity, &DeviceSettings::wapValidity},
    {&SettingKeys::WapValidityTime, &DeviceSettings::wapValidityTime},
    {&SettingKeys::WapAction, &DeviceSettings::wapAction},
}};

constexpr bool FieldsInDeclaredOrder()
{
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        if (Fields[i].key != SettingKeys::DeviceSettingsOrder[i])
            return false;
    }
    return true;
}
static_assert(FieldsInDeclaredOrder(), "one member per key, in the order the key table declares");

QString DeviceSettings::*MemberOf(const SettingKey& key)
{
    for (const Field& field : Fields) {
        if (field.key == &key)
            return field.member;
    }
    throw AppError(ErrorNumber::InvalidPropertyValue,
                   QStringLiteral("%1/%2 is no device setting").arg(key.sectionName(), key.keyName()));
}

using DefaultOf = std::function<QString(const SettingKey&)>;

DeviceSettings ReadKeys(std::span<const SettingKey* const> keys, const DefaultOf& defaultOf)
{
    DeviceSettings settings;
    for (const SettingKey* key : keys)
        settings[*key] = ReadSetting(*key, defaultOf(*key));
    return settings;
}

QString TableDefault(const SettingKey& key)
{
    return key.defaultText();
}

// What the device holds now for the keys that default to it, without asking
// the device; the table's default for the others.
QString HeldByDevice(const GsmDevice& device, const SettingKey& key)
{
    if (&key == &SettingKeys::BaudRate)
        return QString::number(device.BaudRate());
    if (&key == &SettingKeys::DataBits)
        return QString::number(device.DataBits());
    if (&key == &SettingKeys::Parity)
        return device.Parity();
    if (&key == &SettingKeys::StopBits)
        return device.StopBits();
    if (&key == &SettingKeys::LongMsg)
        return LongMessageName(device.LongMessage());
    if (&key == &SettingKeys::Character)
        return CharacterName(device.Character());
    return key.defaultText();
}

// The text of key made whole by convert; a failure names the key.
template <class Convert>
auto Checked(const DeviceSettings& settings, const SettingKey& key, Convert convert)
{
    try {
        return convert(settings[key]);
    } catch (const AppError& error) {
        throw SettingValueError(key, error);
    }
}

// Seconds as stored, made whole and turned into milliseconds.
qint32 Milliseconds(const QString& seconds)
{
    const qint64 ms = qint64(WholeNumber32(seconds)) * 1000;
    if (ms > std::numeric_limits<qint32>::max() || ms < std::numeric_limits<qint32>::min())
        throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return static_cast<qint32>(ms);
}

} // namespace

QString& DeviceSettings::operator[](const SettingKey& key)
{
    return this->*MemberOf(key);
}

const QString& DeviceSettings::operator[](const SettingKey& key) const
{
    return this->*MemberOf(key);
}

DeviceSettings ReadDeviceSettings(const GsmDevice& device, const QString& smscDefault)
{
    return ReadKeys(SettingKeys::DeviceSettingsOrder, [&](const SettingKey& key) {
        if (!key.deviceDefault)
            return key.defaultText();
        return &key == &SettingKeys::SMSC ? smscDefault : HeldByDevice(device, key);
    });
}

DeviceSettings ReadPortStepSettings()
{
    return ReadKeys(SettingKeys::PortStepOrder, TableDefault);
}

DeviceSettings ReadMessageStepSettings(GsmDevice& device)
{
    // Asked before the store is read, also when a service centre is stored.
    const QString deviceSmsc = device.SMSC();
    return ReadKeys(SettingKeys::MessageStepOrder, [&](const SettingKey& key) {
        return &key == &SettingKeys::SMSC ? deviceSmsc : HeldByDevice(device, key);
    });
}

SmsOptions ReadSendOptions(const SmsOptions& held)
{
    // The message step's reading of these four keys, its defaults the
    // device's values, and its conversion of them (MessageSettingsOf).
    static constexpr std::array<const SettingKey*, 4> Keys{&SettingKeys::LongMsg, &SettingKeys::Character,
                                                           &SettingKeys::Validity, &SettingKeys::ValidityTime};
    const DeviceSettings stored = ReadKeys(Keys, [&](const SettingKey& key) {
        if (&key == &SettingKeys::LongMsg)
            return LongMessageName(held.longMessage);
        if (&key == &SettingKeys::Character)
            return CharacterName(held.character);
        return key.defaultText();
    });
    return SmsOptions{LongMessageByName(stored.longMsg), CharacterByName(stored.character),
                      ValidityText(stored.validityTime, stored.validity)};
}

bool WriteDeviceSettings(const DeviceSettings& settings, QString* pinProblem)
{
    bool pinKept = true;
    for (const SettingKey* key : SettingKeys::DeviceSettingsOrder) {
        if (key == &SettingKeys::Pin)
            pinKept = StorePin(settings.pin, pinProblem);
        else
            WriteSetting(*key, settings[*key]);
    }
    return pinKept;
}

SettingValueError::SettingValueError(const SettingKey& key, const AppError& cause)
    : AppError(cause.record()), m_key(&key)
{
}

PortSettings PortSettingsOf(const DeviceSettings& settings)
{
    PortSettings port;
    port.port = settings.port;
    port.baudRate = Checked(settings, SettingKeys::BaudRate, WholeNumber32);
    port.dataBits = Checked(settings, SettingKeys::DataBits, WholeNumber16);
    port.parity = settings.parity;
    port.stopBits = settings.stopBits;
    port.pin = settings.pin.trimmed();
    port.disableCheckPin = settings.disableCheckPin == QLatin1String("1");
    return port;
}

MessageSettings MessageSettingsOf(const DeviceSettings& settings)
{
    MessageSettings message;
    message.validity = ValidityText(settings.validityTime, settings.validity);
    message.sendDelayMs = Checked(settings, SettingKeys::SendDelay, Milliseconds);
    message.sendRetry = Checked(settings, SettingKeys::SendRetry, WholeNumber16);
    message.timeoutMs = Checked(settings, SettingKeys::Timeout, Milliseconds);
    if (!settings.smsc.isEmpty())
        message.smsc = settings.smsc;
    message.longMessage = LongMessageByName(settings.longMsg);
    message.character = CharacterByName(settings.character);
    return message;
}

DeviceSettings::~DeviceSettings()
{
    ReleaseSecret(pin);
}

PortSettings::~PortSettings()
{
    ReleaseSecret(pin);
}

bool ApplyPortSettings(GsmDevice& device, const PortSettings& settings)
{
    if (device.IsOpen())
        return false;
    device.setPort(settings.port);
    device.setBaudRate(settings.baudRate);
    device.setDataBits(settings.dataBits);
    device.setParity(settings.parity);
    device.setStopBits(settings.stopBits);
    device.setPIN(settings.pin);
    if (settings.timeoutMs)
        device.setTimeout(*settings.timeoutMs);
    device.setDisableCheckPIN(settings.disableCheckPin);
    return true;
}

bool ApplyMessageSettings(GsmDevice& device, const MessageSettings& settings)
{
    bool smscTaken = true;
    if (settings.validity)
        device.setValidity(*settings.validity);
    if (settings.sendDelayMs)
        device.setSendDelay(*settings.sendDelayMs);
    if (settings.sendRetry)
        device.setSendRetry(*settings.sendRetry);
    if (settings.timeoutMs)
        device.setTimeout(*settings.timeoutMs);
    if (settings.smsc) {
        device.setSMSC(*settings.smsc);
        smscTaken = device.LastError() == 0;
    }
    if (settings.longMessage)
        device.setLongMessage(*settings.longMessage);
    if (settings.character)
        device.setCharacter(*settings.character);
    return smscTaken;
}

QString ValidityText(const QString& amount, const QString& unit)
{
    return amount + unit.left(1);
}

QString SecondsText(qint32 ms)
{
    return DecimalText(ms / 1000.0);
}

QString AutomaticTimerToStore(const QString& typed, bool* raised)
{
    const double minutes = LeadingNumber(typed);
    *raised = minutes < MinimumAutomaticTimer;
    return DecimalText(*raised ? MinimumAutomaticTimer : minutes);
}

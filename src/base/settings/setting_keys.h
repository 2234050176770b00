#pragma once

#include <QString>

#include <array>

// Every key of the settings store with the default its readers give. Read and
// write through these rather than spelling section and key at each call:
//
//     const QString delay = ReadSetting(SettingKeys::SendDelay);      // "1" when never written
//     WriteSetting(SettingKeys::CheckTimeV1, box->text());
//     ReadSetting(SettingKeys::SMSC, device.SMSC());                  // the device gives this default
//
// A key never written reads as its default; a key written empty reads empty.
struct SettingKey {
    const char* section;
    const char* name;
    // The default of every reader; for the keys whose default is the
    // device's value at that moment (deviceDefault), what the session's port
    // step uses when no device value is given.
    const char* defaultValue;
    // true where the default is asked of the device: SMSC, LongMsg and
    // Character for every reader; BaudRate, DataBits, Parity and StopBits for
    // the settings window (the port step uses the fixed default).
    bool deviceDefault = false;

    QString sectionName() const { return QString::fromLatin1(section); }
    QString keyName() const { return QString::fromLatin1(name); }
    QString defaultText() const { return QString::fromLatin1(defaultValue); }
};

namespace SettingKeys {

// SMSCore: the device keys, in the order the settings window writes them.
inline constexpr SettingKey Port{"SMSCore", "Port", "COM1"};
inline constexpr SettingKey BaudRate{"SMSCore", "BaudRate", "19200", true};
inline constexpr SettingKey DataBits{"SMSCore", "DataBits", "8", true};
inline constexpr SettingKey Parity{"SMSCore", "Parity", "N", true};
inline constexpr SettingKey StopBits{"SMSCore", "StopBits", "1", true};
// "1" switches the device's PIN status check off.
inline constexpr SettingKey DisableCheckPIN{"SMSCore", "DisableCheckPIN", "0"};
// Kept enciphered; read back as the PIN text.
inline constexpr SettingKey Pin{"SMSCore", "Pin", ""};
// The message keys. An empty SMSC leaves the device's own service centre.
inline constexpr SettingKey SMSC{"SMSCore", "SMSC", "", true};
inline constexpr SettingKey SendDelay{"SMSCore", "SendDelay", "1"}; // seconds
inline constexpr SettingKey SendRetry{"SMSCore", "SendRetry", "2"};
inline constexpr SettingKey Timeout{"SMSCore", "Timeout", "30"};         // seconds
inline constexpr SettingKey LongMsg{"SMSCore", "LongMsg", "", true};     // a mode by name
inline constexpr SettingKey Character{"SMSCore", "Character", "", true}; // a character set by name
inline constexpr SettingKey Validity{"SMSCore", "Validity", "Hour"};     // the unit's name
inline constexpr SettingKey ValidityTime{"SMSCore", "ValidityTime", "24"};
// The engine's own: a digest of the PIN the SIM last refused, so that the
// same wrong PIN is not entered again (three wrong entries lock the SIM).
inline constexpr SettingKey RejectedPin{"SMSCore", "RejectedPin", ""};
// The test WAP push of the settings window.
inline constexpr SettingKey WapValidity{"SMSCore", "WapValidity", "24"};
inline constexpr SettingKey WapValidityTime{"SMSCore", "WapValidityTime", "Hour"};
inline constexpr SettingKey WapAction{"SMSCore", "WapAction", "0"}; // list position

// SMSCore: the interactive window's options, "1" ticked and "0" not.
inline constexpr SettingKey CHV1{"SMSCore", "CHV1", "1"};               // keyword anywhere in the text
inline constexpr SettingKey CHV2{"SMSCore", "CHV2", "0"};               // SMS must come from contacts
inline constexpr SettingKey CHV3{"SMSCore", "CHV3", "0"};               // use the black list
inline constexpr SettingKey CHV4{"SMSCore", "CHV4", "1"};               // add non-contacts to the group
inline constexpr SettingKey CHV5{"SMSCore", "CHV5", "0"};               // keyword case sensitive
inline constexpr SettingKey CHV6{"SMSCore", "CHV6", "1"};               // delete the message
inline constexpr SettingKey CheckTimeV1{"SMSCore", "CheckTimeV1", "5"}; // minutes, as typed
inline constexpr SettingKey MsgMemoryV1{"SMSCore", "MsgMemoryV1", "0"}; // 0 SIM, 1 phone

// SendSet: minutes between automatic send sessions, never below 3 when written.
inline constexpr SettingKey AutomaticTimer{"SendSet", "AutomaticTimer", "5"};

// The nineteen keys the settings window loads and saves, in their order
// (base/device/device_settings.h).
inline constexpr std::array<const SettingKey*, 19> DeviceSettingsOrder{
    &AutomaticTimer, &Port,         &BaudRate,    &DataBits,        &Parity,   &StopBits, &DisableCheckPIN,
    &SMSC,           &SendDelay,    &SendRetry,   &Timeout,         &Pin,      &LongMsg,  &Character,
    &Validity,       &ValidityTime, &WapValidity, &WapValidityTime, &WapAction};
// What a session's port step reads, in its order.
inline constexpr std::array<const SettingKey*, 7> PortStepOrder{&Port,     &BaudRate,        &DataBits, &Parity,
                                                                &StopBits, &DisableCheckPIN, &Pin};
// What a session's message step reads, in its order.
inline constexpr std::array<const SettingKey*, 8> MessageStepOrder{&SMSC,    &SendDelay, &SendRetry, &Timeout,
                                                                   &LongMsg, &Character, &Validity,  &ValidityTime};
// The interactive window's options in the order it reads and writes them.
inline constexpr std::array<const SettingKey*, 8> InteractiveOrder{&CHV1, &CHV2, &CHV3,        &CHV4,
                                                                   &CHV5, &CHV6, &CheckTimeV1, &MsgMemoryV1};

} // namespace SettingKeys

// The stored text of the key, or its default when never written.
QString ReadSetting(const SettingKey& key);
// The same with the default given here: the device's value for the keys
// that take it (see SettingKey::deviceDefault).
QString ReadSetting(const SettingKey& key, const QString& defaultValue);
// False when the value could not be kept (see settings_store.h).
bool WriteSetting(const SettingKey& key, const QString& value);

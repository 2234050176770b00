#pragma once

#include "base/app/error_record.h"
#include "base/device/outgoing_sms.h"
#include "base/device/pdu.h"
#include "base/settings/setting_keys.h"

#include <QString>

#include <optional>

class GsmDevice;

// The device and message settings in one place: the nineteen texts the
// settings window shows and saves (SettingKeys::DeviceSettingsOrder), the
// checks that turn them into what the device takes, and the two functions
// that give them to the device. The settings window and every session's
// set-up go through the same ones:
//
//     const DeviceSettings stored = ReadPortStepSettings();
//     ApplyPortSettings(device, PortSettingsOf(stored)); // SettingValueError when a number is bad

// The texts as the store keeps them, one member per key.
struct DeviceSettings {
    QString automaticTimer; // minutes between automatic send sessions, written out
    QString port;
    QString baudRate;
    QString dataBits;
    QString parity;
    QString stopBits;
    QString disableCheckPin; // "1": the PIN status check is off
    QString smsc;            // empty: the device keeps its own service centre
    QString sendDelay;       // seconds
    QString sendRetry;
    QString timeout;   // seconds
    QString pin;       // the PIN text; the store keeps it enciphered
    QString longMsg;   // a mode by name (LongMessageNames)
    QString character; // a character set by name (CharacterNames)
    QString validity;  // the unit's name
    QString validityTime;
    QString wapValidity;     // the test push's expiry amount
    QString wapValidityTime; // its unit's name
    QString wapAction;       // the position of its action in the list

    DeviceSettings() = default;
    DeviceSettings(const DeviceSettings&) = default;
    DeviceSettings& operator=(const DeviceSettings&) = default;
    // The PIN is overwritten by its last holder (base/settings/pin_protection.h).
    ~DeviceSettings();

    // The member that holds key; key is one of DeviceSettingsOrder (any
    // other throws AppError).
    QString& operator[](const SettingKey& key);
    const QString& operator[](const SettingKey& key) const;
    bool operator==(const DeviceSettings&) const = default;
};

// The settings window's reading: the nineteen keys in their order. A key
// never stored reads as the key table's default, except those whose default
// is the device's (SettingKey::deviceDefault): BaudRate, DataBits, Parity,
// StopBits, LongMsg and Character read as what the device holds now, SMSC as
// smscDefault (asking the device would talk to it).
DeviceSettings ReadDeviceSettings(const GsmDevice& device, const QString& smscDefault);
// The port step's reading (SettingKeys::PortStepOrder) with the key table's
// defaults; the other members stay empty.
DeviceSettings ReadPortStepSettings();
// The message step's reading (SettingKeys::MessageStepOrder): the device is
// asked for its service centre first; SMSC, LongMsg and Character never
// stored read as the device's. The other members stay empty.
DeviceSettings ReadMessageStepSettings(GsmDevice& device);
// The options the message step gives every message that asks for none of its
// own, read without asking the device anything: LongMsg and Character as
// stored, each never stored read as held's (what the device holds now), and
// the validity of Validity and ValidityTime as stored (never stored: the key
// table's defaults, as the message step reads them). The counters count with
// these.
SmsOptions ReadSendOptions(const SmsOptions& held);
// Writes the nineteen in their order, the PIN through StorePin (never in
// clear). False when the PIN could not be kept (pinProblem then says why, for
// the operator); the others are written all the same.
bool WriteDeviceSettings(const DeviceSettings& settings, QString* pinProblem);

// A text the device cannot take as the number it needs: AppError 13 "Type
// mismatch" (no number) or 6 "Overflow" (out of its range), with the key the
// text belongs to.
class SettingValueError : public AppError {
public:
    SettingValueError(const SettingKey& key, const AppError& cause);
    const SettingKey& key() const { return *m_key; }

private:
    const SettingKey* m_key;
};

// The port settings as the device takes them.
struct PortSettings {
    QString port;
    qint32 baudRate = 19200;
    qint16 dataBits = 8;
    QString parity = QStringLiteral("N");
    QString stopBits = QStringLiteral("1");
    QString pin;
    bool disableCheckPin = false;
    // A wait of its own for the connection probe (the quick send's); unset:
    // not written.
    std::optional<qint32> timeoutMs;

    PortSettings() = default;
    PortSettings(const PortSettings&) = default;
    PortSettings& operator=(const PortSettings&) = default;
    // The PIN is overwritten by its last holder.
    ~PortSettings();
};
// BaudRate and DataBits made whole (a half to the even neighbour) and checked
// against the device's 32- and 16-bit range, in this order; the PIN without
// blanks around it (a PIN entered wrongly three times locks the SIM);
// DisableCheckPIN "1" switches the check off, any other text leaves it on.
// Port, Parity and StopBits as they are. Throws SettingValueError.
PortSettings PortSettingsOf(const DeviceSettings& settings);

// The message settings as the device takes them; a value left unset is not
// written, and the device keeps the one it has.
struct MessageSettings {
    std::optional<QString> validity; // the amount and the unit's first letter: "24H"
    std::optional<qint32> sendDelayMs;
    std::optional<qint16> sendRetry;
    std::optional<qint32> timeoutMs;
    std::optional<QString> smsc;
    std::optional<pdu::LongMode> longMessage;
    std::optional<pdu::Alphabet> character;
};
// Every message setting: SendDelay, SendRetry and Timeout made whole and
// checked in this order (the delay and the time-out as milliseconds in the
// 32-bit range, the retries in the 16-bit range); SMSC only when not empty;
// LongMsg and Character by their exact names (any other text gives the
// first). Throws SettingValueError, before anything reaches a device.
MessageSettings MessageSettingsOf(const DeviceSettings& settings);

// Writes the port settings into the device while its line is closed, in this
// order: Port, BaudRate, DataBits, Parity, StopBits, PIN, the time-out when
// set, DisableCheckPIN. While the line is open nothing is written (they apply
// once it has been closed) and false is returned.
bool ApplyPortSettings(GsmDevice& device, const PortSettings& settings);
// Writes what is set, in this order: Validity, SendDelay, SendRetry, Timeout,
// SMSC, LongMessage, Character. False when the device refused the service
// centre (its reason stays in LastError); the rest is written all the same.
bool ApplyMessageSettings(GsmDevice& device, const MessageSettings& settings);

// The device's validity text: the amount followed by the unit's first letter
// ("12" and "Day" give "12D").
QString ValidityText(const QString& amount, const QString& unit);
// The device's milliseconds as the seconds the settings show (1500 gives
// "1.5", 30000 gives "30").
QString SecondsText(qint32 ms);

// The fewest minutes between automatic send sessions that are stored.
inline constexpr int MinimumAutomaticTimer = 3;
// The "Automatic Send Timer" box as it is stored: the number its text begins
// with (none gives 0), written out (7.5, 3, no leading zeros), and never
// below MinimumAutomaticTimer; *raised tells whether it was raised to that.
QString AutomaticTimerToStore(const QString& typed, bool* raised);

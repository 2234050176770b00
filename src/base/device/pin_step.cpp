#include "base/device/pin_step.h"

#include "base/device/gsm_device.h"
#include "base/settings/pin_protection.h"
#include "base/settings/setting_keys.h"
#include "base/settings/settings_store.h"

#include <QRegularExpression>

namespace {

PinDecision Next(PinDecision::Step step)
{
    return PinDecision{step, 0, QString()};
}

PinDecision Refuse(qint32 error, const QString& text)
{
    return PinDecision{PinDecision::Step::Refuse, error, text};
}

} // namespace

PinDecision DecidePin(const PinFacts& facts)
{
    const QString& state = facts.simState;
    if (state == QLatin1String("READY") || state == QLatin1String("SIM PIN2") || state == QLatin1String("SIM PUK2"))
        return Next(PinDecision::Step::Ready);
    if (state == QLatin1String("SIM PUK"))
        return Refuse(GsmDevice::ErrorPukRequired,
                      QStringLiteral("The SIM is locked and asks for its PUK. Unlock it in a phone with the PUK "
                                     "from the network operator; this program does not enter it."));
    if (state != QLatin1String("SIM PIN"))
        return Refuse(
            GsmDevice::ErrorPinRequired,
            state.isEmpty()
                ? QStringLiteral("The device did not tell whether the SIM is ready.")
                : QStringLiteral("The device asks for \"%1\", which this program does not enter.").arg(state));
    if (facts.pin.isEmpty())
        return Refuse(GsmDevice::ErrorPinRequired, QStringLiteral("The SIM asks for its PIN and no PIN is set."));
    static const QRegularExpression pinForm(QStringLiteral("^[0-9]{4,8}$"));
    if (!pinForm.match(facts.pin).hasMatch())
        return Refuse(
            GsmDevice::ErrorPinRequired,
            QStringLiteral("The SIM asks for its PIN and the PIN set is not 4 to 8 digits; it was not sent."));
    if (!facts.refusedBefore)
        return Next(PinDecision::Step::LookUpRecord);
    if (*facts.refusedBefore)
        return Refuse(GsmDevice::ErrorPinRejected,
                      QStringLiteral("The SIM refused this PIN before. It is not entered again until a different PIN "
                                     "is saved (three wrong entries lock the SIM)."));
    // With fewer than two attempts left one more wrong entry locks the SIM:
    // that is for the operator to decide, in a phone.
    if (!facts.attemptsLeft)
        return Next(PinDecision::Step::AskAttempts);
    const int left = *facts.attemptsLeft;
    if (left >= 0 && left < 2)
        return Refuse(GsmDevice::ErrorPinAttempts,
                      QStringLiteral("The SIM has %1 PIN attempt%2 left, so the PIN is not entered: a wrong one would "
                                     "lock the SIM. Check the PIN and enter it in a phone.")
                          .arg(left)
                          .arg(left == 1 ? QString() : QStringLiteral("s")));
    // Where a refusal could not be recorded, the same PIN would be entered
    // again at every start.
    if (!facts.cannotKeep)
        return Next(PinDecision::Step::CheckKeepable);
    if (!facts.cannotKeep->isEmpty())
        return Refuse(GsmDevice::ErrorPinRequired,
                      QStringLiteral("The SIM asks for its PIN, but %1, so a refusal of the PIN could not be recorded "
                                     "and the PIN would be entered again at every start (three wrong entries lock the "
                                     "SIM). The stored PIN is not entered until a refusal can be recorded and a PIN is "
                                     "saved.")
                          .arg(*facts.cannotKeep));
    return Next(PinDecision::Step::Enter);
}

QString PinRefusedText(const QString& refusal, const QString& notKept)
{
    QString text = QStringLiteral(
                       "The SIM refused the PIN (%1). It is not entered again until a different PIN is saved.")
                       .arg(refusal);
    if (!notKept.isEmpty())
        text += QStringLiteral(" The refusal could not be recorded (%1): no stored PIN is entered until a PIN is "
                               "saved.")
                    .arg(notKept);
    return text;
}

// --- StoredRefusedPin ----------------------------------------------------------

bool StoredRefusedPin::holds(const QString& pin) const
{
    const QString digest = PinDigest(pin);
    return !digest.isEmpty() && (ReadSetting(SettingKeys::RejectedPin) == digest || digest == m_runDigest);
}

QString StoredRefusedPin::whyNotKept(const QString& pin) const
{
    if (PinDigest(pin).isEmpty())
        return QStringLiteral("the key that guards the PIN cannot be had");
    QString unwritable;
    if (!SettingsWritable(&unwritable))
        return unwritable;
    return QString();
}

bool StoredRefusedPin::keep(const QString& pin, QString* why)
{
    const QString digest = PinDigest(pin);
    if (digest.isEmpty()) {
        *why = QStringLiteral("the key that guards the PIN cannot be had");
        return false;
    }
    m_runDigest = digest;
    if (WriteSetting(SettingKeys::RejectedPin, digest) && ReadSetting(SettingKeys::RejectedPin) == digest)
        return true;
    QString unwritable;
    SettingsWritable(&unwritable);
    *why = unwritable.isEmpty() ? QStringLiteral("the settings did not keep it") : unwritable;
    return false;
}

void StoredRefusedPin::clear()
{
    m_runDigest.clear();
    if (!ReadSetting(SettingKeys::RejectedPin).isEmpty())
        WriteSetting(SettingKeys::RejectedPin, QString());
}

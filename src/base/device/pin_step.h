#pragma once

// The PIN step of opening the line, as a decision over what is known: the
// SIM's state, the PIN set, whether the SIM refused that PIN before, how many
// attempts are left and whether a refusal could be recorded. Three wrong
// entries lock the SIM, so the PIN is entered only when none of these speaks
// against it. The engine gathers the facts the decision asks for, one at a
// time (each may cost an exchange with the modem or a look at the settings),
// and enters the PIN when the decision says so. No device, no widgets.

#include <QString>

#include <optional>

// What the PIN step knows so far. A fact left unset is not known yet: the
// decision asks for it when it comes to matter.
struct PinFacts {
    QString simState; // what +CPIN: told ("READY", "SIM PIN", ...), quotes and blanks removed, upper case
    QString pin;      // the PIN set, without blanks around it
    std::optional<bool> refusedBefore; // the record holds a refusal of this very PIN
    std::optional<int> attemptsLeft;   // -1: the device does not tell
    std::optional<QString> cannotKeep; // why a refusal could not be recorded; empty: it can be
};

// What to do next.
struct PinDecision {
    enum class Step {
        Ready,         // the SIM wants no PIN: go on
        LookUpRecord,  // find out refusedBefore
        AskAttempts,   // find out attemptsLeft
        CheckKeepable, // find out cannotKeep
        Enter,         // enter the PIN
        Refuse,        // do not enter it: error and text say why
    };
    Step step = Step::Refuse;
    qint32 error = 0; // with Refuse: the GsmDevice error
    QString text;     // with Refuse: what the operator is told

    bool operator==(const PinDecision&) const = default;
};

// The next step for these facts. PIN2 and PUK2 only guard some phone-book
// functions: the SIM is ready. A PUK, any other state, no PIN, a PIN that is
// not 4 to 8 digits, a PIN the SIM refused before, fewer than two attempts
// left and a refusal that could not be recorded each refuse, in this order.
PinDecision DecidePin(const PinFacts& facts);

// The error text of a PIN the SIM refused (refusal: how it refused); notKept
// is why the refusal could not be recorded, empty when it was.
QString PinRefusedText(const QString& refusal, const QString& notKept);

// Where a PIN the SIM refused is remembered, so that it is never entered
// again: entering it at every start would lock the SIM.
class RefusedPinRecord {
public:
    virtual ~RefusedPinRecord() = default;
    // Whether the SIM refused this very PIN before.
    virtual bool holds(const QString& pin) const = 0;
    // Why a refusal of pin could not be recorded; empty when it can.
    virtual QString whyNotKept(const QString& pin) const = 0;
    // The SIM refused pin. False, with why, when the record did not keep it.
    virtual bool keep(const QString& pin, QString* why) = 0;
    // The SIM took a PIN: no refusal stands any longer.
    virtual void clear() = 0;
};

// The record of the program: a keyed digest of the refused PIN (never the
// PIN) in the settings (SMSCore/RejectedPin), which later starts read, and
// the same for this run alone, for when the settings did not keep it.
class StoredRefusedPin : public RefusedPinRecord {
public:
    bool holds(const QString& pin) const override;
    QString whyNotKept(const QString& pin) const override;
    bool keep(const QString& pin, QString* why) override;
    void clear() override;

private:
    QString m_runDigest;
};

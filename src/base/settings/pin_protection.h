#pragma once

#include <QByteArray>
#include <QString>

// The SIM PIN is never stored in clear: it is enciphered with a per-user key
// kept in a file of the user's data folder that only its owner may read,
// apart from the settings.

// The stored form of pin; empty when pin is empty or it cannot be protected
// (why then says in plain words what failed, when given).
QString ProtectPin(const QString& pin, QString* why = nullptr);
// The PIN text back; empty when the stored form cannot be read back.
QString UnprotectPin(const QString& stored);

// Stores pin as SMSCore/Pin in its protected form. False when it cannot be
// kept (the key file cannot be made or read, ...): then no PIN is stored at
// all, never the PIN in clear, and problem holds a sentence to show the
// operator. An empty pin stores "no PIN" and always succeeds.
bool StorePin(const QString& pin, QString* problem);

// A keyed digest of pin (never the PIN itself), to recognise a PIN the SIM
// refused without keeping it; empty when no key can be had.
QString PinDigest(const QString& pin);

// Where the key lives (for messages and tests).
QString PinKeyFilePath();

// Lets go of a secret (a PIN, a command that carries one): when this is the
// last holder of its characters they are overwritten first, so the PIN does
// not stay in freed memory; a holder that shares them leaves them to the
// last one. The text is empty afterwards.
void ReleaseSecret(QString& text);
void ReleaseSecret(QByteArray& bytes);

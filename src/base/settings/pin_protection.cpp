#include "base/settings/pin_protection.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <sodium.h>

namespace {

const QByteArray Prefix = "sb1:";

QString keyFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Pellora");
    return folder + QStringLiteral("/pin.key");
}

// Reads the user's key, creating it (0600) on first use when create is true.
bool loadKey(unsigned char key[crypto_secretbox_KEYBYTES], bool create)
{
    const QString path = keyFilePath();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (bytes.size() == crypto_secretbox_KEYBYTES) {
            memcpy(key, bytes.constData(), crypto_secretbox_KEYBYTES);
            return true;
        }
        file.close();
        if (!create)
            return false;
    }
    if (!create)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    crypto_secretbox_keygen(key);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const qint64 written = out.write(reinterpret_cast<const char*>(key), crypto_secretbox_KEYBYTES);
    out.close();
    return written == crypto_secretbox_KEYBYTES;
}

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString ProtectPin(const QString& pin)
{
    if (pin.isEmpty())
        return QString();
    if (!sodiumReady())
        return QString();
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(key, true))
        return QString();
    const QByteArray plain = pin.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce, key);
    sodium_memzero(key, sizeof key);
    return QString::fromLatin1(Prefix + box.toBase64());
}

QString UnprotectPin(const QString& stored)
{
    if (stored.isEmpty() || !sodiumReady())
        return QString();
    const QByteArray latin = stored.toLatin1();
    if (!latin.startsWith(Prefix))
        return QString();
    const QByteArray box = QByteArray::fromBase64(latin.mid(Prefix.size()));
    if (box.size() < static_cast<int>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return QString();
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(key, false))
        return QString();
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const int cipherSize = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                              nonce + crypto_secretbox_NONCEBYTES,
                                              static_cast<unsigned long long>(cipherSize), nonce, key);
    sodium_memzero(key, sizeof key);
    if (rc != 0)
        return QString();
    return QString::fromUtf8(plain);
}

#include "base/settings/pin_protection.h"

#include "base/app/app_folder.h"
#include "base/settings/setting_keys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Marks the stored format. UnprotectPin refuses text without it, so changing it makes PINs already
// stored unreadable.
const QByteArray Prefix = "sb1:";

bool sodiumReady()
{
    // sodium_init gives 0 on the first start, 1 when already started and -1 on failure. The
    // outcome is kept for the life of the process, so a failed start is not retried.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Reads the user's key; with create, makes it on first use: the file is
// created with owner-only permissions from the start (never readable by
// others, not even for a moment) and never replaces an existing one.
bool loadKey(unsigned char key[crypto_secretbox_KEYBYTES], bool create, QString* why)
{
    const QString path = PinKeyFilePath();
    const QByteArray native = QFile::encodeName(path);
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        unsigned char bytes[crypto_secretbox_KEYBYTES + 1];
        ssize_t got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, bytes + got, sizeof bytes - static_cast<size_t>(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        ::close(fd);
        if (got != crypto_secretbox_KEYBYTES) {
            sodium_memzero(bytes, sizeof bytes);
            return fail(QStringLiteral("The PIN key file %1 is damaged.").arg(path));
        }
        memcpy(key, bytes, crypto_secretbox_KEYBYTES);
        sodium_memzero(bytes, sizeof bytes);
        return true;
    }
    if (errno != ENOENT)
        return fail(QStringLiteral("The PIN key file %1 cannot be read: %2.")
                        .arg(path, QString::fromLocal8Bit(strerror(errno))));
    if (!create)
        return fail(QStringLiteral("There is no PIN key file %1.").arg(path));
    const QString folder = QFileInfo(path).absolutePath();
    if (!MakeOwnFolder(folder))
        return fail(QStringLiteral("The folder %1 for the PIN key cannot be made.").arg(folder));
    fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno == EEXIST)
        return loadKey(key, false, why); // made meanwhile by another run
    if (fd < 0)
        return fail(QStringLiteral("The PIN key file %1 cannot be made: %2.")
                        .arg(path, QString::fromLocal8Bit(strerror(errno))));
    // The umask may only take bits away; make sure of the rest.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    crypto_secretbox_keygen(key);
    size_t done = 0;
    bool ok = true;
    while (done < crypto_secretbox_KEYBYTES) {
        const ssize_t n = ::write(fd, key + done, crypto_secretbox_KEYBYTES - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    const int saved = errno;
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    if (!ok) {
        ::unlink(native.constData());
        sodium_memzero(key, crypto_secretbox_KEYBYTES);
        return fail(QStringLiteral("The PIN key file %1 cannot be written: %2.")
                        .arg(path, QString::fromLocal8Bit(strerror(saved))));
    }
    return true;
}

} // namespace

void ReleaseSecret(QString& text)
{
    // Only characters this string alone holds, on the heap: a literal's or
    // a shared buffer's are not written.
    if (text.isDetached() && text.capacity() > 0)
        sodium_memzero(const_cast<QChar*>(text.constData()), size_t(text.capacity()) * sizeof(QChar));
    text = QString();
}

void ReleaseSecret(QByteArray& bytes)
{
    if (bytes.isDetached() && bytes.capacity() > 0)
        sodium_memzero(const_cast<char*>(bytes.constData()), size_t(bytes.capacity()));
    bytes = QByteArray();
}

QString PinKeyFilePath()
{
    // GenericDataLocation does not depend on the application name set in main. If this path
    // changes, the existing key is no longer found and the stored PIN cannot be opened.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Pellora");
    return folder + QStringLiteral("/pin.key");
}

QString ProtectPin(const QString& pin, QString* why)
{
    if (pin.isEmpty())
        return QString();
    if (!sodiumReady()) {
        if (why)
            *why = QStringLiteral("The cipher library cannot be started.");
        return QString();
    }
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(key, true, why))
        return QString();
    QByteArray plain = pin.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce, key);
    sodium_memzero(key, sizeof key);
    ReleaseSecret(plain);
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
    if (!loadKey(key, false, nullptr))
        return QString();
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const int cipherSize = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                              nonce + crypto_secretbox_NONCEBYTES,
                                              static_cast<unsigned long long>(cipherSize), nonce, key);
    sodium_memzero(key, sizeof key);
    if (rc != 0) {
        ReleaseSecret(plain);
        return QString();
    }
    const QString pin = QString::fromUtf8(plain);
    ReleaseSecret(plain);
    return pin;
}

bool StorePin(const QString& pin, QString* problem)
{
    if (pin.isEmpty()) {
        WriteSetting(SettingKeys::Pin, QString());
        return true;
    }
    QString why;
    const QString probe = ProtectPin(pin, &why);
    if (!probe.isEmpty()) {
        WriteSetting(SettingKeys::Pin, pin);
        QString readBack = ReadSetting(SettingKeys::Pin);
        const bool same = readBack == pin;
        ReleaseSecret(readBack);
        if (same)
            return true;
        why = QStringLiteral("The PIN stored could not be read back.");
    }
    WriteSetting(SettingKeys::Pin, QString());
    if (problem)
        *problem = QStringLiteral("The PIN cannot be kept: %1 No PIN is stored, so none will be entered; "
                                  "enter it again once this is put right.")
                       .arg(why);
    return false;
}

QString PinDigest(const QString& pin)
{
    if (pin.isEmpty() || !sodiumReady())
        return QString();
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(key, true, nullptr))
        return QString();
    // A key of its own for the digest, drawn from the PIN key.
    unsigned char digestKey[crypto_generichash_KEYBYTES];
    static const char context[] = "Pellora rejected PIN";
    crypto_generichash(digestKey, sizeof digestKey, reinterpret_cast<const unsigned char*>(context), sizeof context - 1,
                       key, crypto_secretbox_KEYBYTES);
    sodium_memzero(key, sizeof key);
    QByteArray plain = pin.toUtf8();
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(plain.constData()),
                       static_cast<unsigned long long>(plain.size()), digestKey, sizeof digestKey);
    sodium_memzero(digestKey, sizeof digestKey);
    ReleaseSecret(plain);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toBase64());
}

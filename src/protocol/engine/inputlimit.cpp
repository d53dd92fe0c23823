/*
 * Converts the stored limit from MiB to bytes, with the default for unusable text.
 */
#include "protocol/engine/inputlimit.h"

#include "core/settings/localsettings.h"

#include <QString>

namespace {

constexpr qint64 mebibyte = 1024 * 1024;

} // namespace

qint64 InputLimit::bytes()
{
    return fromSetting(NYX::readLocalSetting(QStringLiteral("protocol"), QStringLiteral("max_envelope_mib")));
}

qint64 InputLimit::fromSetting(const QString &text)
{
    bool ok = false;
    const qint64 mib = text.trimmed().toLongLong(&ok);
    // The upper bound also keeps the product within qint64: 65536 MiB are 2^36 bytes.
    if (!ok || mib <= 0 || mib > largestMiB) {
        return defaultMiB * mebibyte;
    }
    return mib * mebibyte;
}

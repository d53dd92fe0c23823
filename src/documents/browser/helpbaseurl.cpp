/*
 * Keeps one replaceable reader function; the address is not cached but asked for anew on each
 * call, and is empty until a reader is installed.
 */
#include "documents/browser/helpbaseurl.h"

namespace NYX::HelpBaseUrl {

namespace {

std::function<QString()> &source()
{
    static std::function<QString()> installed;
    return installed;
}

} // namespace

QString current()
{
    const std::function<QString()> &read = source();
    return read ? read() : QString();
}

void setSource(std::function<QString()> read)
{
    source() = std::move(read);
}

} // namespace NYX::HelpBaseUrl

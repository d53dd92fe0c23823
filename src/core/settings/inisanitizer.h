#pragma once

#include <QString>
#include <QStringList>

namespace NYX {

// Returns the text of settings.ini without its corrupt content: sections whose header carries a broken
// number (with every line up to the next clean header), lines without "=", typed values ("@ByteArray(",
// "@Variant(", "@String(") that are cut off or hold control characters, oversized lines, URL-encoded
// lines, XML fragments and values with broken numbers. Each removal is reported on standard error; the
// notes, when given, collect the removed sections and typed values (at most 40, then one truncation
// note). Kept lines come back byte for byte. Pure text operation: takes no lock.
QString sanitizeIniContent(const QString &text, QStringList *notes = nullptr);

} // namespace NYX

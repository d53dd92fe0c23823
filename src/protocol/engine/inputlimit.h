#pragma once

#include <QtGlobal>

// The most bytes one connection may make the client hold before they are handled: a line without its
// line end, or an envelope without its closing tag (with the complete lines waiting behind a busy run).
// Far above the largest FILE a program sends; a peer past it has its connection closed. Set in
// settings-local.ini as "max_envelope_mib" of the group "protocol" (MiB, a whole number above 0);
// absent or invalid means the default.
class InputLimit
{
public:
    static constexpr qint64 defaultMiB = 256;
    static constexpr qint64 largestMiB = 64 * 1024;

    // The limit in bytes, read from settings-local.ini.
    static qint64 bytes();
    // The limit in bytes for a stored text.
    static qint64 fromSetting(const QString &text);

    InputLimit() = delete;
};

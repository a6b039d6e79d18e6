#pragma once
// The painter's two ways to a QString: a UTF-8 literal of the source, and the book's Shift-JIS.

#include "platform/Sjis.h"

#include <QString>

#include <string>

namespace zf::sheet {

inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline QString FromSj(const std::string& s) {
    return QString::fromStdString(SjisToUtf8(s));
}

} // namespace zf::sheet

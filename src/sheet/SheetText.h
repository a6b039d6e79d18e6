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

// A negative amount as the form writes it: △ in place of the minus sign ("-1,234" -> "△1,234";
// the blanks of "%11.0n" stay). The command line keeps "-".
inline QString FormAmountText(QString text) {
    const qsizetype minus = text.indexOf(QLatin1Char('-'));
    if (minus >= 0 && text.left(minus).trimmed().isEmpty())
        text.replace(minus, 1, QChar(0x25B3));
    return text;
}

} // namespace zf::sheet

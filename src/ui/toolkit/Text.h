#pragma once
// The one place where Shift-JIS bytes of the core meet QString.
#include <QString>

#include <string>
#include <string_view>

namespace zf {

QString FromSjis(std::string_view sjis);
std::string ToSjis(const QString& text);
// The text a user typed for the book: throws, naming it, when a character has no Shift-JIS form,
// so that no "?" is stored in its place.
std::string ToSjisForBook(const QString& text);
// A UTF-8 literal of the source as QString.
inline QString Qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace zf

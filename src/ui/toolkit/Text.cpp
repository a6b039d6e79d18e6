#include "toolkit/Text.h"

#include "platform/Sjis.h"

namespace zf {

QString FromSjis(std::string_view sjis) {
    return QString::fromStdString(SjisToUtf8(sjis));
}

std::string ToSjis(const QString& text) {
    return Utf8ToSjis(text.toStdString());
}

} // namespace zf

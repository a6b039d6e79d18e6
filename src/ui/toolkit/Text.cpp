#include "toolkit/Text.h"

#include "platform/Errors.h"
#include "platform/Sjis.h"

#include <algorithm>

namespace zf {

QString FromSjis(std::string_view sjis) {
    return QString::fromStdString(SjisToUtf8(sjis));
}

std::string ToSjis(const QString& text) {
    return Utf8ToSjis(text.toStdString());
}

std::string ToSjisForBook(const QString& text) {
    const std::string utf8 = text.toStdString();
    if (SjisCanEncode(utf8))
        return Utf8ToSjis(utf8);
    // The message shows the text around its first such character, with "?" for each of them.
    QString shown;
    qsizetype first = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, n);
        if (c == QLatin1String("\r")) {
            // a line break is shown as one blank
        } else if (SjisCanEncode(c.toStdString())) {
            shown += c == QLatin1String("\n") ? QString(" ") : c;
        } else {
            if (first < 0)
                first = shown.size();
            shown += QLatin1Char('?');
        }
        i += n - 1;
    }
    const QString excerpt = shown.mid(std::max<qsizetype>(0, first - 10), 30);
    throw Exception(Utf8ToSjis(excerpt.toStdString()) +
                    sj(" は使えません（?の文字はシフトJISで表せません）"));
}

} // namespace zf

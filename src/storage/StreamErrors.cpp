/*
 * Turns read failures into an exception that ends the read, or a message the nearest data
 * component may accept so that reading goes on.
 */
#include "storage/StreamErrors.h"

#include "platform/Errors.h"
#include "platform/Sjis.h"
#include "storage/ValueStream.h"

#include <cstdio>

namespace zf::reading {

void ThrowBadFormat() {
    throw EReadError(BadFormatText());
}

void ReportReadError(TComponent* c, const std::string& message) {
    // The search starts at c itself; once the nearest data component refuses, those further up are
    // not asked.
    for (TComponent* x = c; x; x = x->Owner()) {
        if (auto* d = As<TDataComponent>(x)) {
            if (!d->HandleReadError(message))
                throw EReadError(message);
            return;
        }
    }
    std::fprintf(stderr, "%s\n", SjisToUtf8(message).c_str());
}

std::string PropertyErrorText(const TComponent& c, std::string_view propName,
                              const std::string& reason) {
    // A nameless TOpenDialog failing on Title starts the text with "TOpenDialog.Title".
    std::string text = c.Name().empty() ? c.ClassName() : std::string(c.Name());
    text += '.';
    text.append(propName);
    text += sj(" の読み込み中のｴﾗｰ: ");
    text += reason;
    return text;
}

} // namespace zf::reading

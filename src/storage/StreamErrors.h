#pragma once
// The reader's error helpers, shared by the reader, the name table, the reference containers and
// the resolution of references without their including each other.
#include "model/DataCmpo.h"

#include <string>
#include <string_view>

namespace zf::reading {

// "不正なｽﾄﾘｰﾑ ﾌｫｰﾏｯﾄ": a structure the reader cannot take (the reader tells where).
[[noreturn]] void ThrowBadFormat();

// Hands a recoverable error to the nearest data component; one that does not handle it ends
// the read. Without a data component above c the message goes to standard error.
void ReportReadError(TComponent* c, const std::string& message);

// "%s.%s の読み込み中のｴﾗｰ: %s" with the object's name (its class name when the name is empty),
// the property name as read and the reason.
std::string PropertyErrorText(const TComponent& c, std::string_view propName,
                              const std::string& reason);

} // namespace zf::reading

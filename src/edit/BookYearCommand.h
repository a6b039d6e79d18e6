#pragma once
#include "model/AcntCls.h"

namespace zf {

// 会計年度の設定: ChangeBookYear, every slip it moves recorded as re-dated, announced.
void SetBookYear(TAccountBook* book, int32_t year);

} // namespace zf

#include "entry/InvEdit.h"

namespace zf {

TInvEditFm* InvEditFm = nullptr;

TInvEditFm::TInvEditFm(QWidget* parent) : TForm("InvEditFm", parent) {}

} // namespace zf

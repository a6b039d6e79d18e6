#include "settlement/StlForm.h"

namespace zf {

TSettleForm* SettleForm = nullptr;

TSettleForm::TSettleForm(QWidget* parent) : TForm("SettleForm", parent) {}

} // namespace zf

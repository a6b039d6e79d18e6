#include "entry/SlpEdtFm.h"

namespace zf {

TSlipEdit* SlipEdit = nullptr;

TSlipEdit::TSlipEdit(QWidget* parent) : TForm("SlipEdit", parent) {}

} // namespace zf

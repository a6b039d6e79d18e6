#include "entry/SlpEdtFm.h"

namespace zf {

TSlipEdit* SlipEdit = nullptr;

TSlipEdit::TSlipEdit(QWidget* parent) : TForm("SlipEdit", parent) {}

void TSlipEdit::EditSlip(TSlip*) {}

void TSlipEdit::SendSubjectToSlip(TAcntSubject*, TDrCr) {}

} // namespace zf

#include "settlement/DPPanel.h"

namespace zf {

TDPPanelFm* DPPanelFm = nullptr;

TDPPanelFm::TDPPanelFm(QWidget* parent) : TStatementPanelFm("DPPanelFm", parent) {}

} // namespace zf

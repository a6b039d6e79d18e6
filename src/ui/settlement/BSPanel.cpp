#include "settlement/BSPanel.h"

namespace zf {

TBSPanelFm* BSPanelFm = nullptr;

TBSPanelFm::TBSPanelFm(QWidget* parent) : TStatementPanelFm("BSPanelFm", parent) {}

} // namespace zf

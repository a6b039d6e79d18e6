#include "settlement/PLPanel.h"

namespace zf {

TPLPanelFm* PLPanelFm = nullptr;

TPLPanelFm::TPLPanelFm(QWidget* parent) : TStatementPanelFm("PLPanelFm", parent) {}

} // namespace zf

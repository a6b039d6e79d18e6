#pragma once
#include "settlement/StatementPanel.h"

namespace zf {

class TDPPanelFm : public TStatementPanelFm {
    Q_OBJECT
public:
    explicit TDPPanelFm(QWidget* parent = nullptr);
};

extern TDPPanelFm* DPPanelFm;

} // namespace zf

#pragma once
#include "settlement/StatementPanel.h"

namespace zf {

class TBSPanelFm : public TStatementPanelFm {
    Q_OBJECT
public:
    explicit TBSPanelFm(QWidget* parent = nullptr);
};

extern TBSPanelFm* BSPanelFm;

} // namespace zf

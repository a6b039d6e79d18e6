#pragma once
#include "settlement/StatementPanel.h"

namespace zf {

class TPLPanelFm : public TStatementPanelFm {
    Q_OBJECT
public:
    explicit TPLPanelFm(QWidget* parent = nullptr);
};

extern TPLPanelFm* PLPanelFm;

} // namespace zf

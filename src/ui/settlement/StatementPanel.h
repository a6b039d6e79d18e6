#pragma once
// Common part of the three statement panels: a window whose main panel (Panel1) the settlement
// window borrows while it runs.
#include "toolkit/Form.h"

#include <QFrame>

namespace zf {

class TStatementPanelFm : public TForm {
    Q_OBJECT
public:
    explicit TStatementPanelFm(const QString& objectName, QWidget* parent = nullptr);

    QFrame* Panel1;

    // Gives Panel1 back to this window when another window shows it.
    void TakeBackPanel();
    void PrepareStateWrite() override { TakeBackPanel(); }
};

} // namespace zf

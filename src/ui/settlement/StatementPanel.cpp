#include "settlement/StatementPanel.h"

namespace zf {

TStatementPanelFm::TStatementPanelFm(const QString& objectName, QWidget* parent)
    : TForm(objectName, parent) {
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    setCentralWidget(Panel1);
}

void TStatementPanelFm::TakeBackPanel() {
    if (centralWidget() != Panel1) {
        Panel1->setParent(this);
        setCentralWidget(Panel1);
    }
}

} // namespace zf

#pragma once
#include "toolkit/Form.h"

namespace zf {

class TSettleForm : public TForm {
    Q_OBJECT
public:
    explicit TSettleForm(QWidget* parent = nullptr);

public slots:
    // Rebuilds the window from CurrentBook after a book was replaced.
    void ReloadData() {}
};

extern TSettleForm* SettleForm;

} // namespace zf

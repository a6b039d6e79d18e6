#pragma once
#include "toolkit/Form.h"

namespace zf {

class TSlipEdit : public TForm {
    Q_OBJECT
public:
    explicit TSlipEdit(QWidget* parent = nullptr);
    // Closed before the window states are written.
    void PrepareStateWrite() override { hide(); }
};

extern TSlipEdit* SlipEdit;

} // namespace zf

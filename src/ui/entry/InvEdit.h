#pragma once
#include "toolkit/Form.h"

namespace zf {

class TInvEditFm : public TForm {
    Q_OBJECT
public:
    explicit TInvEditFm(QWidget* parent = nullptr);
    // Closed before the window states are written.
    void PrepareStateWrite() override { hide(); }
};

extern TInvEditFm* InvEditFm;

} // namespace zf

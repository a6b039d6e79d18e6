#pragma once
#include "toolkit/Form.h"

namespace zf {

class TInvEditFm : public TForm {
    Q_OBJECT
public:
    explicit TInvEditFm(QWidget* parent = nullptr);
};

extern TInvEditFm* InvEditFm;

} // namespace zf

#pragma once
#include "toolkit/Form.h"

namespace zf {

class TSlipEdit : public TForm {
    Q_OBJECT
public:
    explicit TSlipEdit(QWidget* parent = nullptr);
};

extern TSlipEdit* SlipEdit;

} // namespace zf

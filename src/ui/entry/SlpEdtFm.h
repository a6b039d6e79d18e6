#pragma once
#include "model/AcntCls.h"
#include "toolkit/Form.h"

namespace zf {

class TSlipEdit : public TForm {
    Q_OBJECT
public:
    explicit TSlipEdit(QWidget* parent = nullptr);

    // Opens the editor on a slip of the book (null: a new slip).
    void EditSlip(TSlip* slip);
    // Puts the subject's name into the first empty subject field of the side's column.
    void SendSubjectToSlip(TAcntSubject* subject, TDrCr side);
};

extern TSlipEdit* SlipEdit;

} // namespace zf

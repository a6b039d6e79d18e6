#pragma once
// The depreciation entry: edits one asset's depreciation parameters and records the year's
// depreciation slip "減価償却実施".
#include "edit/DeprecEntry.h"
#include "toolkit/Form.h"

#include <exception>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zf {

class TDeprecProperty;

class TDPEditFm : public TDialogForm {
    Q_OBJECT
public:
    explicit TDPEditFm(QWidget* parent = nullptr);

    // The asset whose parameters are shown and edited; set before EditDeprec.
    TDeprecProperty* Asset = nullptr;

    // Opens the dialog modally (after the check that the book has the expense 減価償却費); an
    // error that ends a button's command is shown and the dialog is shown again. True when it
    // was closed by recording.
    bool EditDeprec();
    void ShowDeprec();
    void ReadDeprec();
    // The buttons; they raise what fails (the dialog's run shows it).
    void OkBtnClick();
    void OnlyNoteSummaryClick();
    void CancelBtnClick();

    // The result of closing by "償却の計算のみ": neither OK nor cancel.
    static constexpr int NoteOnlyResult = 2;

    QLabel* NameLabel;
    QLabel* KindLabel;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QComboBox* ComboBox5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QLineEdit* Edit8;
    QLineEdit* Edit11; // 改定取得価額
    QLineEdit* Edit9;
    QLineEdit* Edit10;
    QPushButton* OkBtn;
    QPushButton* OnlyNoteSummary;
    QPushButton* CancelBtn;

protected:
    // FormKeyPress: Enter in a field moves to the next control.
    void keyPressEvent(QKeyEvent* e) override;

private:
    DeprecFields Typed() const;
    template <class F> void Run(F&& command);
    DeprecFields shown_;
    std::exception_ptr escaped_;
};

} // namespace zf

#pragma once
// The transfer slip editor: a date, a summary, the slip number and eight lines of debit subject,
// amount and credit subject; saves a new slip or the slip being edited.
#include "edit/SlipLines.h"
#include "model/AcntCls.h"
#include "toolkit/Form.h"

#include <array>

class QCheckBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace zf {

struct DragPayload;
class TSubjectCompleter;

class TSlipEdit : public TForm {
    Q_OBJECT
public:
    explicit TSlipEdit(QWidget* parent = nullptr);
    // Closed before the window states are written.
    void PrepareStateWrite() override { hide(); }
    ~TSlipEdit() override;

    // Null: new-slip mode.
    TSlip* EditedSlip() const { return editedSlip_; }
    void EditSlip(TSlip* slip);
    void SendSubjectToSlip(TAcntSubject* s, TDrCr side);
    // True while the grid holds only the first lines of a slip too long for it.
    bool ShowsPartOfSlip() const { return partLines_ > 0; }

    void LoadState(const ObjectRecord& record) override;

    QLineEdit* DateEdit;
    QLineEdit* SummEdit;
    // 取引先, completing from the partners of the book's slips.
    QLineEdit* PartnerEdit;
    QLineEdit* SlipNoEdit;
    QPushButton* CallByNoBtn;
    QCheckBox* ByCodeChk;
    QFrame* GridPanel;
    QLabel* VLabelL;
    QLabel* VLabelR;
    QLabel* PartLabel;
    QPushButton* TakeOverBtn;
    QPushButton* SaveNewBtn;
    QPushButton* SaveCloseBtn;
    QPushButton* CloseBtn;
    QPushButton* NewBtn;
    QPushButton* Button1;
    // 源泉徴収ありの入金, 定型仕訳 and 毎月の伝票を作成, in the popup of AidBtn.
    QPushButton* AidBtn;
    QMenu* AidMenu;
    // Serves the 16 subject fields.
    TSubjectCompleter* Completer;
    // Edit00..Edit07, Edit10..Edit17, Edit20..Edit27 by line.
    std::array<QLineEdit*, kSlipLines> DebitEdits{};
    std::array<QLineEdit*, kSlipLines> AmountEdits{};
    std::array<QLineEdit*, kSlipLines> CreditEdits{};
    // The 消費税 class of each side of each line (DebitClass0.., CreditClass0..): empty shows the
    // subject's class greyed; F4 in a subject field goes to its class, Enter there goes back.
    std::array<QLineEdit*, kSlipLines> DebitClassEdits{};
    std::array<QLineEdit*, kSlipLines> CreditClassEdits{};

public slots:
    void SaveNewBtnClick();
    void SaveCloseBtnClick();
    void CloseBtnClick();
    void NewBtnClick();
    void TakeOverBtnClick();
    void CallByNoBtnClick();
    void ByCodeChkClick();
    void Button1Click();
    void EditLRVExit();
    void DelBtnClick();
    void ShowSlipLines();
    void SaveSlip();
    void WithholdingClick();
    // The fields of the template of that name (the date kept).
    void FillFromTemplate(const std::string& name);
    // Keeps the fields as the template named by the summary.
    void KeepTemplateClick();
    void DeleteTemplate(const std::string& name);
    void MonthlyClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    class SlipWatch;
    enum Column { colDebit = 0, colAmount = 1, colCredit = 2 };
    void BuildControls();
    void SetEditedSlip(TSlip* slip);
    void SlipDestroyed();
    QLineEdit* LineField(int column, int line) const;
    // Column and line (0-based) of a line field; false for any other widget.
    bool FindLineField(const QObject* o, int& column, int& line) const;
    bool KeyDown(QWidget* w, QKeyEvent* e);
    bool MoveFocus(int column, int line, QKeyEvent* e);
    void SubjectDrop(QLineEdit* field, TDrCr side, const DragPayload& payload);
    void ApplyInputModes();
    void ShowPart(int placedLines);
    SlipGrid GridTexts() const;
    void ShowGrid(const SlipGrid& lines);
    void BuildAidMenu();
    void ShowClassPlaceholder(int line, TDrCr side);
    // The subject as a subject field takes it: its code in code-input mode (if it has one).
    QString SubjectText(const TAcntSubject* s) const;

    TSlip* editedSlip_ = nullptr;
    SlipWatch* watch_ = nullptr;
    unsigned editGeneration_ = 0; // counts EditedSlip changes
    int partLines_ = 0;           // placed lines of the partly shown slip, else 0
};

extern TSlipEdit* SlipEdit;

} // namespace zf

#pragma once
// The inventory count window: the stock at the previous count and the purchases since, the
// counted value, the cost subject that takes the reduction, and the count sheet memo.
#include "model/AcntCls.h"
#include "toolkit/DragPayload.h"
#include "toolkit/Form.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zf {

class TInventoryProperty;

class TInvEditFm : public TForm {
    Q_OBJECT
public:
    explicit TInvEditFm(QWidget* parent = nullptr);
    // Closed before the window states are written.
    void PrepareStateWrite() override { hide(); }
    ~TInvEditFm() override;

    // Opens the window for an inventory subject; anything else, or none, does nothing.
    void EditInventory(TAcntSubject* subject);
    void ShowCountValues(TDateTime date);

    TInventoryProperty* Asset() const { return asset_; }
    TAcntSubject* CostSubject() const { return costSubject_; }

    QLineEdit* CarryoverLabel;
    QLineEdit* InputValueLabel;
    QLineEdit* DateEdit;
    QLineEdit* InvValueEdit;
    QLineEdit* CostSbjEdit;
    QPlainTextEdit* Memo1;
    QPushButton* OkBtn;
    QPushButton* OnlyNoteSummary;
    QPushButton* CancelBtn;
    QPushButton* FontBtn;

public slots:
    void DateEditExit();
    void OkBtnClick();
    void OnlyNoteSummaryClick();
    void CancelBtnClick();
    void FontBtnClick();

public:
    // Enter in a field moves to the next control; true when the key was consumed.
    bool FormKeyPress(QWidget* field, int key);
    bool CostSbjEditDragOver(const DragPayload& payload) const;
    void CostSbjEditDragDrop(const DragPayload& payload);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Moves the destruction watch from one kept subject to the next.
    void Rewatch(TComponent* old, TComponent* now);
    class Watcher;
    Watcher* watch_;
    TInventoryProperty* asset_ = nullptr;
    TAcntSubject* costSubject_ = nullptr;
};

extern TInvEditFm* InvEditFm;

} // namespace zf

#pragma once
// "減価償却資産の登録...": an asset placed on the depreciation schedule and opened in the entry
// dialog, from the explorer's popups, the settlement window's menu and an empty schedule row.
class QListWidget;
class QPushButton;
class QWidget;

#include <QDialog>

#include <vector>

namespace zf {

class TAcntSubject;
class TDeprecProperty;

// The list of the assets the schedule does not show yet; Enter or a double click chooses.
class TDPAssetDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDPAssetDlg(QWidget* parent = nullptr);
    void SetAssets(const std::vector<TDeprecProperty*>& assets);
    // The chosen asset after OK, else null.
    TDeprecProperty* Chosen() const;

    QListWidget* ListBox1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    std::vector<TDeprecProperty*> assets_;
};

// Asks which asset to register; null when there is none to offer (said so) or the user cancels.
TDeprecProperty* ChooseDeprecAsset(QWidget* parent);
// Places the asset on the schedule's row (or its first empty row for a row below 0) unless it
// stands on one already, then opens the entry dialog for it; Cancel there takes back the
// placement made here. The check that the book has the expense 減価償却費 comes first, so a
// refusal changes nothing.
void RegisterDeprecAsset(QWidget* parent, TAcntSubject* asset, int row = -1);

} // namespace zf

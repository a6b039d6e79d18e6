#pragma once
// The general ledger list of the explorer: a table model over the rows the core computes, and the
// picture list shared with the subject tree.
#include "report/LedgerRows.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <functional>
#include <vector>

namespace zf {

// The ledger list's rows: a view over the rows computed in the core, one model row per row.
class LedgerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LedgerListModel(QObject* parent = nullptr);
    void SetRows(LedgerRows rows);
    void Clear() { SetRows({}); }
    const LedgerRow* Row(int i) const;
    // The picture list, by index (0 unused).
    void SetPictures(std::vector<QIcon> pictures) { pictures_ = std::move(pictures); }
    // What a drag of the selected rows carries; no drag without it.
    void SetDragMime(std::function<QMimeData*()> make) { dragMime_ = std::move(make); }
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The design width of column 0 to 5.
    static int ColumnWidth(int column);

private:
    LedgerRows rows_;
    std::vector<QIcon> pictures_;
    std::function<QMimeData*()> dragMime_;
};

// The picture list, by LedgerPicture: 1 subject, 2 entry, 3 total.
std::vector<QIcon> MakeLedgerPictures();

} // namespace zf

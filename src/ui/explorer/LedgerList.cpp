/*
 * Feeds the explorer's ledger table: a Qt table model wraps rows that were computed elsewhere, and
 * a builder paints the small pictures those rows refer to by index. SetRows replaces the whole
 * content in one model reset; after that a view asks data() for text, alignment and picture cell
 * by cell. One column table supplies headings, alignments and widths, so cells and header stay in
 * step.
 */
#include "explorer/LedgerList.h"

#include "toolkit/Text.h"

#include <QPainter>
#include <QPixmap>

namespace zf {

namespace {

struct Column {
    const char* heading;
    int width;
    Qt::Alignment align;
};
// Order matters: column 0 shows the row's caption and column n shows text[n - 1], so column 3
// takes text[2]. The literals 6 and 5 in the methods below follow this size.
const Column kColumns[6] = {
    {"日付", 85, Qt::AlignLeft},  {"摘要", 200, Qt::AlignLeft}, {"相手科目", 150, Qt::AlignLeft},
    {"借方", 95, Qt::AlignRight}, {"貸方", 95, Qt::AlignRight}, {"差引合計", 95, Qt::AlignRight},
};

} // namespace

std::vector<QIcon> MakeLedgerPictures() {
    // Slot 0 stays a null icon, and data() skips it, so an image index of 0 means no picture.
    std::vector<QIcon> icons(4);
    auto draw = [](auto paint) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(p);
        return QIcon(pm);
    };
    icons[lpSubject] = draw([](QPainter& p) {
        p.setPen(QColor(120, 90, 0));
        p.setBrush(QColor(240, 200, 60));
        p.drawRect(1, 4, 13, 10);
        p.drawRect(1, 2, 6, 2);
    });
    icons[lpEntry] = draw([](QPainter& p) {
        p.setPen(Qt::darkGray);
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 10, 13);
        for (int y = 4; y < 13; y += 3)
            p.drawLine(5, y, 11, y);
    });
    // The four strokes join up to a capital sigma.
    icons[lpTotal] = draw([](QPainter& p) {
        p.setPen(QPen(QColor(0, 70, 160), 2));
        p.drawLine(12, 2, 3, 2);
        p.drawLine(3, 2, 8, 8);
        p.drawLine(8, 8, 3, 14);
        p.drawLine(3, 14, 12, 14);
    });
    return icons;
}

LedgerListModel::LedgerListModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset makes attached views drop their selection and cached indexes. Pointers obtained from
// Row() do not outlive it.
void LedgerListModel::SetRows(LedgerRows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

const LedgerRow* LedgerListModel::Row(int i) const {
    return i >= 0 && i < int(rows_.size()) ? &rows_[size_t(i)] : nullptr;
}

int LedgerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int LedgerListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 6;
}

QVariant LedgerListModel::data(const QModelIndex& index, int role) const {
    const LedgerRow* row = Row(index.row());
    const int col = index.column();
    if (!row || col < 0 || col > 5)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return FromSjis(col == 0 ? row->caption : row->text[size_t(col - 1)]);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(kColumns[col].align | Qt::AlignVCenter);
    case Qt::DecorationRole:
        if (col == 0 && row->imageIndex > 0 && row->imageIndex < int(pictures_.size()))
            return pictures_[size_t(row->imageIndex)];
        return {};
    default:
        return {};
    }
}

QVariant LedgerListModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section > 5)
        return {};
    if (role == Qt::DisplayRole)
        return Qs(kColumns[section].heading);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(kColumns[section].align | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags LedgerListModel::flags(const QModelIndex& index) const {
    // An invalid index stands for the empty area outside the rows. That area accepts drops; a row
    // can be dragged but is no drop target.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QMimeData* LedgerListModel::mimeData(const QModelIndexList& indexes) const {
    return dragMime_ && !indexes.isEmpty() ? dragMime_() : nullptr;
}

int LedgerListModel::ColumnWidth(int column) {
    return column >= 0 && column < 6 ? kColumns[column].width : 0;
}

} // namespace zf

#pragma once
// The row of a dialog's OK and キャンセル buttons, right-aligned below its content.
#include <QString>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace zf {

struct ButtonRow {
    QPushButton* ok;     // objectName "OkBtn"
    QPushButton* cancel; // objectName "CancelBtn"
};

// Adds the row to `layout`. With `okIsDefault`, Enter anywhere in the dialog presses OK; without,
// neither button takes Enter (a dialog whose fields use it themselves).
ButtonRow AddButtonRow(QWidget* dialog, QBoxLayout* layout, const QString& okText,
                       const QString& cancelText, bool okIsDefault);

} // namespace zf

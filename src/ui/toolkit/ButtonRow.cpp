/*
 * Lays out a dialog's OK and cancel buttons at the right end of a row; the dialog owns them, and
 * connecting their signals is left to the caller.
 */
#include "toolkit/ButtonRow.h"

#include <QBoxLayout>
#include <QPushButton>

namespace zf {

ButtonRow AddButtonRow(QWidget* dialog, QBoxLayout* layout, const QString& okText,
                       const QString& cancelText, bool okIsDefault) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ButtonRow b{new QPushButton(okText, dialog), new QPushButton(cancelText, dialog)};
    b.ok->setObjectName("OkBtn");
    b.cancel->setObjectName("CancelBtn");
    if (okIsDefault) {
        b.ok->setDefault(true);
    } else {
        // In a QDialog, push buttons are auto-default unless switched off.
        b.ok->setAutoDefault(false);
        b.cancel->setAutoDefault(false);
    }
    row->addWidget(b.ok);
    row->addWidget(b.cancel);
    layout->addLayout(row);
    return b;
}

} // namespace zf

/*
 * Runs a small modal prompt around a single text field. The text passes from Value into the field
 * when the dialog is shown and goes back only on confirmation, so a cancelled edit leaves Value as
 * the caller set it. Keys and the popup menu end in the same two slots, which close the dialog
 * with accept or reject. Value and the position must therefore be set before exec().
 */
#include "explorer/EditForm.h"

#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

namespace zf {

TEditForm::TEditForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("EditForm");
    setWindowTitle("EditForm");
    setFont(Gothic(17));
    setFixedSize(180, 32);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(3, 5, 173, 21);
    Edit1->setFrame(false);
    Edit1->setAttribute(Qt::WA_InputMethodEnabled, false); // direct input
    Edit1->setToolTip(Qs("Enterで確定，ESCで中断"));
    Edit1->setContextMenuPolicy(Qt::PreventContextMenu);
    // Key and mouse presses go to the focused field, not to the dialog, so they are caught here
    // before the field acts on them.
    Edit1->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    OK1 = PopupMenu1->addAction("OK");
    OK1->setObjectName("OK1");
    Cancel1 = PopupMenu1->addAction("Cancel");
    Cancel1->setObjectName("Cancel1");
    connect(OK1, &QAction::triggered, this, &TEditForm::OK1Click);
    connect(Cancel1, &QAction::triggered, this, &TEditForm::Cancel1Click);
}

void TEditForm::CentreOnScreen() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void TEditForm::MoveTopLeftTo(const QPoint& globalPos) {
    // Kept on the screen: a pointer near its right or bottom edge, as when the popup was opened
    // from the keyboard, would leave the editor out of sight.
    QRect r(globalPos, frameGeometry().size());
    // Null when the point lies on no screen; the primary screen's bounds then apply.
    QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        // With a frame 180 wide at x 1900 and an available right edge of 1919, right() is 2079, so
        // the left edge moves to 1740.
        if (r.right() > avail.right())
            r.moveRight(avail.right());
        if (r.bottom() > avail.bottom())
            r.moveBottom(avail.bottom());
        // Left and top are checked last, so they win if the window is larger than the available
        // area.
        if (r.left() < avail.left())
            r.moveLeft(avail.left());
        if (r.top() < avail.top())
            r.moveTop(avail.top());
    }
    move(r.topLeft());
}

void TEditForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TEditForm::FormShow() {
    Edit1->setText(Value);
    Edit1->resize(width(), Edit1->height());
    Edit1->setFocus();
}

bool TEditForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Edit1) {
        if (e->type() == QEvent::KeyPress)
            return Edit1KeyPress(static_cast<QKeyEvent*>(e)->key());
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            return Edit1MouseDown(m->button(), m->globalPosition().toPoint());
        }
    }
    return QDialog::eventFilter(watched, e);
}

// True consumes the key, so the dialog's own Enter and Escape handling does not run as well.
bool TEditForm::Edit1KeyPress(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        OK1Click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        Cancel1Click();
        return true;
    }
    return false;
}

bool TEditForm::Edit1MouseDown(Qt::MouseButton button, const QPoint& globalPos) {
    if (button != Qt::RightButton)
        return false;
    // popup() returns at once; the choice arrives later through the actions' triggered signals.
    PopupMenu1->popup(globalPos);
    return true;
}

void TEditForm::OK1Click() {
    // Stored before accept() ends exec(), unchecked: empty text is accepted too.
    Value = Edit1->text();
    accept();
}

void TEditForm::Cancel1Click() {
    reject();
}

} // namespace zf

#pragma once
// The in-place editor: asks for one line of text (a subject code, an opening balance, the year).
#include <QDialog>
#include <QString>

class QLineEdit;
class QMenu;
class QAction;

namespace zf {

class TEditForm : public QDialog {
    Q_OBJECT
public:
    // The caller sets Value, the caption and the position, runs exec() and reads Value after OK.
    explicit TEditForm(QWidget* owner);

    QString Value;

    QLineEdit* Edit1;
    QMenu* PopupMenu1;
    QAction* OK1;
    QAction* Cancel1;

    // Placements the callers use.
    void CentreOnScreen();
    void MoveTopLeftTo(const QPoint& globalPos);

public slots:
    void OK1Click();
    void Cancel1Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormShow();
    bool Edit1KeyPress(int key);
    bool Edit1MouseDown(Qt::MouseButton button, const QPoint& globalPos);
};

} // namespace zf

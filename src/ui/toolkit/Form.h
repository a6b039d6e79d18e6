#pragma once
// Windows of the program and the state each keeps in the window-state file.
#include "storage/ValueStream.h"

#include <QDialog>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <string>
#include <string_view>

namespace zf {

// What a window keeps from one run to the next, as one object record of the component stream:
// class name = the window class ("TSbjExplr"), name = its objectName, properties Left, Top,
// Width, Height, Font.Name, Font.Height, then one child record per kept control (found by
// objectName) with what that control keeps:
//   QSplitter: Sizes (list of integers)          item views: Columns (list of column widths)
//   checkable QAction / button: Checked          QPlainTextEdit / QTextEdit: Lines (the text)
//   QLineEdit: Text                              QTabWidget: ActivePage (page objectName)
// Reading is lenient per property: a value of an unexpected kind, or a control that no longer
// exists, is skipped. Windows add their own properties by overriding SaveState/LoadState.
class FormState {
public:
    explicit FormState(QWidget* self) : self_(self) {}
    virtual ~FormState() = default;
    FormState(const FormState&) = delete;
    FormState& operator=(const FormState&) = delete;

    QWidget* Widget() const { return self_; }
    // The class name of window streams: the meta-object class name without namespace.
    virtual QString FormClassName() const;

    void KeepControls(std::initializer_list<const char*> objectNames);

    virtual void SaveState(ObjectRecord& record) const;
    virtual void LoadState(const ObjectRecord& record);
    // Before an orderly end writes the settings and window states (the explorer empties its
    // subject tree here so that no book data goes into the window-state file).
    virtual void PrepareOrderlyEnd() {}
    // Before any window's state is written: a window that shows parts of another hands them
    // back, one that should not come back open closes.
    virtual void PrepareStateWrite() {}

    ObjectRecord StateRecord() const;
    // "TPF0" and the record: one window stream.
    void WriteStateStream(ValueWriter& w) const;

    // Case-insensitive property look-up in a record; null when absent.
    static const Value* FindProp(const ObjectRecord& r, std::string_view name);

private:
    QWidget* self_;
    QStringList kept_;
};

// A top-level window with menus and a status bar.
class TForm : public QMainWindow, public FormState {
    Q_OBJECT
public:
    explicit TForm(const QString& objectName, QWidget* parent = nullptr);
};

// A modal dialog window.
class TDialogForm : public QDialog, public FormState {
    Q_OBJECT
public:
    explicit TDialogForm(const QString& objectName, QWidget* parent = nullptr);
};

// Asks every descendant widget of the control that is not a window of its own to repaint.
void RepaintDescendants(QWidget* control);

} // namespace zf

#pragma once
// The child-kind dialog: the subject classes that fit under a parent, and the new child.
#include "toolkit/Form.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace zf {

struct ClassInfo;
class TAcntSubject;

class TSubjectMakeDlg : public TDialogForm {
    Q_OBJECT
public:
    explicit TSubjectMakeDlg(QWidget* parent = nullptr);

    // The classes of the registry that are the parent's class or derive from it, by Description;
    // a parent with none gets a child of its own class without the dialog. Null when cancelled.
    TAcntSubject* CreateChildSubject(TAcntSubject* parent);

    // The class an item of ListBox1 stands for.
    const ClassInfo* ItemClass(int row) const;

    QListWidget* ListBox1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

public slots:
    void ListBox1DblClick(QListWidgetItem* item);
};

extern TSubjectMakeDlg* SubjectMakeDlg;

} // namespace zf

/*
 * Lets the user pick which kind of child subject to create under a parent, and creates it.
 * CreateChildSubject refills the list on each call with the fitting registered classes, and each
 * item carries the ClassInfo pointer it stands for, so the choice is read back through ItemClass
 * rather than from the text shown. The dialog runs only when the list has an item. With or without
 * it, the new subject comes from CreateSubjectOf, which returns a subject or throws.
 */
#include "explorer/SbjMake.h"

#include "model/AcntCls.h"
#include "platform/Sjis.h"
#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace zf {

TSubjectMakeDlg* SubjectMakeDlg = nullptr;

namespace {

TAcntSubject* CreateSubjectOf(const ClassInfo& cls, TAcntSubject* parent) {
    if (!cls.create)
        throw EComponentError(cls.name + sj("は作成できません"));
    TComponent* c = cls.create(parent);
    if (auto* s = As<TAcntSubject>(c))
        return s;
    // The object exists but is no subject, and the throw below would lose the only pointer held
    // here, so it is freed first.
    c->Free();
    throw EComponentError(cls.name + sj("は作成できません"));
}

} // namespace

TSubjectMakeDlg::TSubjectMakeDlg(QWidget* parent) : TDialogForm("SubjectMakeDlg", parent) {
    setWindowTitle(Qs("作成する子科目の種類を選択"));
    setFont(PGothic(15));
    setFixedSize(285, 130);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setGeometry(0, 0, 285, 90);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setToolTip(Qs("作成する子科目の種類をクリックして下さい"));
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TSubjectMakeDlg::ListBox1DblClick);

    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setGeometry(47, 97, 94, 31);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    CancelBtn = new QPushButton(Qs("ｷｬﾝｾﾙ"), this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(147, 97, 94, 31);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects too
}

// A row outside the list, -1 for no current row included, has no item and gives null.
const ClassInfo* TSubjectMakeDlg::ItemClass(int row) const {
    QListWidgetItem* item = ListBox1->item(row);
    return item ? static_cast<const ClassInfo*>(item->data(Qt::UserRole).value<const void*>())
                : nullptr;
}

TAcntSubject* TSubjectMakeDlg::CreateChildSubject(TAcntSubject* parent) {
    if (!parent)
        return nullptr;
    ListBox1->clear();
    const ClassInfo& parentClass = parent->ClassType();
    if (SubjectClassRegistry) {
        for (const ClassInfo* cls : *SubjectClassRegistry) {
            if (!cls->InheritsFrom(parentClass))
                continue;
            auto* item = new QListWidgetItem(FromSjis(TAcntSubject::ClassDescription(*cls)));
            item->setData(Qt::UserRole, QVariant::fromValue(static_cast<const void*>(cls)));
            item->setSizeHint(QSize(0, 15));
            ListBox1->addItem(item);
        }
    }
    // Also reached when the registry pointer is null, since the loop is then skipped.
    if (ListBox1->count() == 0)
        return CreateSubjectOf(parentClass, parent);
    ListBox1->setCurrentRow(0);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    if (exec() != QDialog::Accepted)
        return nullptr;
    const ClassInfo* chosen = ItemClass(ListBox1->currentRow());
    // A row can stay current after its selection is removed, so both are tested; accepting with
    // nothing selected creates nothing, like a cancel.
    if (!chosen || ListBox1->selectedItems().isEmpty())
        return nullptr;
    return CreateSubjectOf(*chosen, parent);
}

// accept ends the exec in CreateChildSubject, which then reads the current row, so the clicked
// item has to be current before it.
void TSubjectMakeDlg::ListBox1DblClick(QListWidgetItem* item) {
    if (item)
        ListBox1->setCurrentItem(item);
    accept();
}

} // namespace zf

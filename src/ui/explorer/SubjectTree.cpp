/*
 * Builds the tree of subjects and maps between nodes and subjects in both directions.
 * NewSubjectNode stores a bare subject pointer in the node's user data, SubjectOf reads it back,
 * and SubjectNode searches the nodes for it. The pointers own nothing, so the tree has to be
 * emptied or refilled before its subjects are destroyed.
 */
#include "explorer/SubjectTree.h"

#include "model/AcntCls.h"
#include "toolkit/Text.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <vector>

namespace zf {

TAcntSubject* SubjectOf(const QTreeWidgetItem* item) {
    return item ? static_cast<TAcntSubject*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

QTreeWidgetItem* NewSubjectNode(const QString& text, TAcntSubject* s, const QIcon& icon) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(s)));
    item->setIcon(0, icon);
    return item;
}

QTreeWidgetItem* SubjectNode(const QTreeWidget* tree, const TAcntSubject* s) {
    if (!s)
        return nullptr;
    // A linear walk over all nodes that compares pointers and never follows them. The iterator
    // takes only a non-const tree, hence the cast; nothing is changed.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        if (SubjectOf(*it) == s)
            return *it;
    return nullptr;
}

SubjectTreeNodes FillSubjectTree(QTreeWidget* tree, TAcntLedger* ledger, const QIcon& icon,
                                 const TAcntSubject* find) {
    SubjectTreeNodes nodes;
    tree->clear();
    if (!ledger)
        return nodes;
    nodes.root = NewSubjectNode(Qs("総勘定元帳"), ledger, icon);
    if (ledger == find)
        nodes.found = nodes.root;
    struct Frame {
        QTreeWidgetItem* node;
        const TAcntSubject* subject;
    };
    std::vector<Frame> stack{{nodes.root, ledger}};
    std::vector<Frame> added;
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        added.clear();
        for (TAcntSubject* c : f.subject->Children()) {
            // An entry gets no node and is not pushed either, so nothing below it is visited.
            if (As<TAllotNote>(c))
                continue;
            QTreeWidgetItem* node = NewSubjectNode(FromSjis(c->SubjectName()), c, icon);
            f.node->addChild(node);
            if (c == find)
                nodes.found = node;
            added.push_back({node, c});
        }
        // Pushed in reverse because the stack hands out the last one first: children A, B, C go on
        // as C, B, A, so A and its whole branch are done before B.
        for (auto it = added.rbegin(); it != added.rend(); ++it)
            stack.push_back(*it);
    }
    tree->addTopLevelItem(nodes.root);
    return nodes;
}

} // namespace zf

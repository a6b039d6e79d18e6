#pragma once
// The explorer's subject tree: one node per subject of the ledger, built from the book that is
// current. Nodes are rebuilt whenever the book changes, so a node's subject is never stale.
#include <QIcon>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace zf {

class TAcntLedger;
class TAcntSubject;

TAcntSubject* SubjectOf(const QTreeWidgetItem* item);
QTreeWidgetItem* NewSubjectNode(const QString& text, TAcntSubject* s, const QIcon& icon);
// The node of the subject, or null.
QTreeWidgetItem* SubjectNode(const QTreeWidget* tree, const TAcntSubject* s);

struct SubjectTreeNodes {
    QTreeWidgetItem* root = nullptr;  // "総勘定元帳", the ledger
    QTreeWidgetItem* found = nullptr; // the node of the subject asked for, or null
};
// Empties the tree and fills it depth first in ownership order (entries are not nodes).
SubjectTreeNodes FillSubjectTree(QTreeWidget* tree, TAcntLedger* ledger, const QIcon& icon,
                                 const TAcntSubject* find);

} // namespace zf

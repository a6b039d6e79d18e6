#pragma once
// The one way windows hear of a change of CurrentBook: the edit layer announces what changed
// (edit/BookNotice.h), once the book is whole again, and the binding passes it on as a signal to
// every window that shows the book.
#include "edit/BookNotice.h"

#include <QObject>

namespace zf {

class TBookBinding : public QObject {
    Q_OBJECT
public:
    static TBookBinding& Instance();

signals:
    void BookChanged(zf::BookChange what);

private:
    TBookBinding();
};

} // namespace zf

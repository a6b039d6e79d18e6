/*
 * Sends a dragged subject and its entries through QMimeData and back, then resolves them against
 * the current book, which must yield nothing once that book has been replaced.
 */
#include "toolkit/DragPayload.h"
#include "model/AcntCls.h"
#include "model/DefaultBook.h"
#include "platform/Sjis.h"

#include <QMimeData>
#include <gtest/gtest.h>

#include <memory>

using namespace zf;

TEST(DragPayload, ResolvesSubjectAndEntriesOnlyInTheCurrentBook) {
    TAccountBook* book = NewDefaultBook(1998);
    TAcntSubject* cash = FindSubject(Ledger(book), sj("現金"));
    TAcntSubject* sales = FindSubject(Ledger(book), sj("売上"));
    ASSERT_TRUE(cash && sales);
    TSlip* slip = NewSlip(nullptr, cash, sales, Currency::FromYen(1000));
    SlipFolder(book)->InsertSlip(slip);
    TAllotNote* note = cash->GetNote(0);
    ASSERT_TRUE(note);
    DragPayload p = SubjectDrag("SbjExplr", "TreeView1", cash);
    std::unique_ptr<QMimeData> mime(NewDragMime(p));
    std::optional<DragPayload> back = DragPayloadOf(mime.get());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->From("SbjExplr", "TreeView1"));
    EXPECT_FALSE(back->From("SbjExplr", "ListView1"));
    EXPECT_EQ(PayloadSubject(*back), cash);

    // Of the three entries only the first is genuine: the second has the note's index but a wrong
    // name, the third an index that cash has no component for. Both must be dropped quietly,
    // leaving the list with the one note.
    p.entries = {EntryOf(note), DragEntry{note->ComponentIndex(), "Nother"}, DragEntry{99, ""}};
    mime.reset(NewDragMime(p));
    back = DragPayloadOf(mime.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(PayloadEntries(*back), std::vector<TAllotNote*>{note});

    // A foreign format and a replaced book resolve to nothing.
    QMimeData text;
    text.setText("N0123");
    EXPECT_FALSE(DragPayloadOf(&text));
    // The result is ignored because the call itself makes the new book current. From here cash and
    // note belong to the former book and may not be dereferenced.
    NewDefaultBook(1998);
    EXPECT_EQ(PayloadSubject(*back), nullptr);
    EXPECT_TRUE(PayloadEntries(*back).empty());
}

// The in-place editor, the child-kind dialog and the cell drawing helper of the explorer.
#include "explorer/EditForm.h"
#include "explorer/SbjExpFm.h"
#include "explorer/SbjMake.h"
#include "model/AcntCls.h"
#include "model/DefaultBook.h"
#include "platform/Sjis.h"
#include "toolkit/Text.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "ModalHelpers.h"

#include <functional>

namespace zf {
namespace {

// Each case acts on the form while exec runs, then compares the dialog result and Value. Value
// takes the edited text only on acceptance; Escape, closing the window and the Cancel item leave
// it at 101.
TEST(ExplorerEditForm, EnterConfirmsEscapeAndClosingCancel) {
    struct Case {
        const char* name;
        std::function<void(TEditForm*)> act;
        int result;
        QString value;
    } cases[] = {
        {"enter",
         [](TEditForm* e) {
             EXPECT_EQ(e->Edit1->text(), "101");
             // End puts the cursor behind the text and removes a selection, so the digit is
             // appended: 101 and 9 give 1019. The cancelling cases can do without it because their
             // text is thrown away.
             QTest::keyClick(e->Edit1, Qt::Key_End);
             QTest::keyClicks(e->Edit1, "9");
             QTest::keyClick(e->Edit1, Qt::Key_Return);
         },
         QDialog::Accepted, "1019"},
        {"escape",
         [](TEditForm* e) {
             QTest::keyClicks(e->Edit1, "9");
             QTest::keyClick(e->Edit1, Qt::Key_Escape);
         },
         QDialog::Rejected, "101"},
        {"closed",
         [](TEditForm* e) {
             QTest::keyClicks(e->Edit1, "9");
             e->close();
         },
         QDialog::Rejected, "101"},
        {"menu OK",
         [](TEditForm* e) {
             QTest::keyClick(e->Edit1, Qt::Key_End);
             QTest::keyClicks(e->Edit1, "7");
             QTest::mouseClick(e->Edit1, Qt::RightButton, {}, QPoint(10, 8));
             EXPECT_TRUE(e->PopupMenu1->isVisible());
             // The menu has to open at the clicked point, so the position inside the edit is
             // converted to screen coordinates for the comparison.
             EXPECT_EQ(e->PopupMenu1->pos(), e->Edit1->mapToGlobal(QPoint(10, 8)));
             // The popup is hidden before the action is triggered, so that no open menu is left
             // over when the form closes.
             e->PopupMenu1->hide();
             e->OK1->trigger();
         },
         QDialog::Accepted, "1017"},
        {"menu Cancel",
         [](TEditForm* e) {
             QTest::keyClicks(e->Edit1, "7");
             e->Cancel1->trigger();
         },
         QDialog::Rejected, "101"},
    };
    for (Case& c : cases) {
        TEditForm form(nullptr);
        form.setWindowTitle(Qs("科目コード設定"));
        form.Value = "101";
        // Registered before exec, which blocks until this handler ends the dialog.
        WhenModal<TEditForm>(c.act);
        EXPECT_EQ(form.exec(), c.result) << c.name;
        EXPECT_EQ(form.Value, c.value) << c.name;
    }
}

TEST(ExplorerEditForm, PlacedAtThePointerYetWhollyOnTheScreen) {
    // The available area leaves out task bars and the like, so it can be smaller than the screen
    // and need not start at 0,0. All positions are therefore taken relative to it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    TEditForm form(nullptr);
    form.MoveTopLeftTo(screen.topLeft() + QPoint(10, 20));
    // A point with enough room is used as it is, without any correction.
    EXPECT_EQ(form.frameGeometry().topLeft(), screen.topLeft() + QPoint(10, 20));
    // The three points are the corner itself, one 300 pixels beyond it, and one close to the right
    // edge only. The last needs a horizontal shift alone.
    for (QPoint at : {screen.bottomRight(), screen.bottomRight() + QPoint(300, 300),
                      QPoint(screen.right() - 5, screen.top() + 10)}) {
        form.MoveTopLeftTo(at);
        // The frame is tested rather than the client area, so the window's borders have to fit as
        // well.
        EXPECT_TRUE(screen.contains(form.frameGeometry())) << at.x() << "," << at.y();
    }
}

TEST(ExplorerEditForm, DesignParts) {
    TEditForm form(nullptr);
    EXPECT_EQ(form.size(), QSize(180, 32));
    EXPECT_EQ(form.Edit1->geometry(), QRect(3, 5, 173, 21));
    EXPECT_FALSE(form.Edit1->hasFrame());
    EXPECT_EQ(form.Edit1->toolTip(), Qs("Enterで確定，ESCで中断"));
    EXPECT_EQ(form.OK1->text(), "OK");
    EXPECT_EQ(form.Cancel1->text(), "Cancel");
}

class ChildKindTest : public ::testing::Test {
protected:
    // The dialog is built before SetUp makes the book and is used again for several parents. Its
    // list therefore has to be filled on each call of CreateChildSubject, replacing the former
    // kinds.
    TSubjectMakeDlg dlg;
    TAcntLedger* root = nullptr;
    void SetUp() override {
        NewDefaultBook(1998);
        root = Ledger(CurrentBook);
    }
    QStringList Items() {
        QStringList out;
        for (int i = 0; i < dlg.ListBox1->count(); ++i)
            out << dlg.ListBox1->item(i)->text();
        return out;
    }
};

TEST_F(ChildKindTest, KindsOfEachParentClassInRegistryOrder) {
    struct Case {
        TAcntSubject* parent;
        QStringList items;
    } cases[] = {
        {AssetRoot(root),
         {Qs("資産に属する科目"), Qs("有形固定資産科目"), Qs("減価償却をする無形固定資産科目"),
          Qs("棚卸資産に属する科目")}},
        {LiabilityRoot(root), {Qs("負債に属する科目")}},
        {CapitalRoot(root), {Qs("資本に属する科目"), Qs("所得（利益）"), Qs("元入金")}},
        {ExpenseRoot(root),
         {Qs("経費に属する科目"), Qs("売上原価に属する科目"), Qs("消耗品費に属する科目")}},
        {RevenueRoot(root), {Qs("収入（収益）に属する科目")}},
        {FindSubject(root, sj("建物")),
         {Qs("有形固定資産科目"), Qs("減価償却をする無形固定資産科目")}},
        {FindSubject(root, sj("売上原価")), {Qs("売上原価に属する科目")}},
    };
    // The kinds depend on the parent's class: 資産 offers four, while 建物 below it offers only the
    // two fixed asset kinds.
    for (Case& c : cases) {
        ASSERT_NE(c.parent, nullptr);
        const int before = c.parent->ComponentCount();
        WhenModal<TSubjectMakeDlg>([&](TSubjectMakeDlg* d) {
            EXPECT_EQ(Items(), c.items) << SjisToUtf8(c.parent->SubjectName());
            // The first kind is preselected, so OK works without a choice.
            EXPECT_EQ(d->ListBox1->currentRow(), 0);
            d->CancelBtn->click();
        });
        // Cancelling gives null and must not leave a half-made child behind, which the component
        // count confirms.
        EXPECT_EQ(dlg.CreateChildSubject(c.parent), nullptr);
        EXPECT_EQ(c.parent->ComponentCount(), before);
    }
}

TEST_F(ChildKindTest, OkCreatesTheChosenKindAsTheLastChild) {
    TAcntSubject* debts = LiabilityRoot(root);
    WhenModal<TSubjectMakeDlg>([](TSubjectMakeDlg* d) { d->OKBtn->click(); });
    TAcntSubject* made = dlg.CreateChildSubject(debts);
    ASSERT_NE(made, nullptr);
    // OK was pressed without choosing, so the class is that of the first kind for liabilities.
    EXPECT_EQ(made->ClassName(), "TAcntDebt");
    EXPECT_EQ(made->Owner(), debts);
    EXPECT_EQ(debts->Components(debts->ComponentCount() - 1), made);
    // The new subject has neither name nor code; naming it is left to the caller.
    EXPECT_TRUE(made->SubjectName().empty());
    EXPECT_TRUE(made->Code().empty());

    TAcntSubject* assets = AssetRoot(root);
    WhenModal<TSubjectMakeDlg>([](TSubjectMakeDlg* d) {
        // Row 1 is 有形固定資産科目, which is created as TDeprecProperty.
        QListWidgetItem* item = d->ListBox1->item(1);
        const QPoint at = d->ListBox1->visualItemRect(item).center();
        QTest::mouseClick(d->ListBox1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(d->ListBox1->viewport(), Qt::LeftButton, {}, at);
        // If the double click did not close the dialog, exec would never return and the run would
        // hang. Rejecting it here turns that into an ordinary failure.
        if (d->isVisible()) {
            ADD_FAILURE() << "the double click did not close the dialog";
            d->reject();
        }
    });
    made = dlg.CreateChildSubject(assets);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), "TDeprecProperty");
    EXPECT_EQ(made->Owner(), assets);
}

TEST(ExplorerDrawing, DrawCellTextFillsTheCellAndClipsTheText) {
    struct Case {
        const char* text;
        int alignment;
        // The ranges encode the alignments: 0 draws at the left, 1 at the right, 2 in the middle.
        // The long row of W does not fit, so its ink must stop at 67, inside the cell.
        int minLeft, maxRight; // where ink may appear
    } cases[] = {
        {"12", 0, 12, 40},
        {"12", 1, 40, 67},
        {"12", 2, 25, 55},
        {"WWWWWWWWWWWWWWWWWWWWWWWW", 0, 12, 67},
    };
    for (const Case& c : cases) {
        // The image is larger than the cell, so anything painted outside the cell shows up on the
        // white border.
        QImage img(100, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.setBrush(QColor(255, 255, 0));
            p.setPen(Qt::black);
            QFont f = p.font();
            // A size in pixels keeps the text width independent of the screen resolution, which
            // the fixed ranges rely on.
            f.setPixelSize(12);
            p.setFont(f);
            TSbjExplr::DrawCellText(Qs(c.text), p, QRect(10, 5, 60, 24), c.alignment);
        }
        // The cell covers x 10 to 69 and y 5 to 28. Its first and last pixels must have the brush
        // colour, and the one diagonally beyond must still be white.
        EXPECT_EQ(img.pixelColor(10, 5), QColor(255, 255, 0)) << c.text;
        EXPECT_EQ(img.pixelColor(69, 28), QColor(255, 255, 0)) << c.text;
        EXPECT_EQ(img.pixelColor(70, 29), QColor(Qt::white)) << c.text;
        // Both start outside the image on opposite sides. If nothing is drawn, left stays 100 and
        // right -1, and the final comparison fails.
        int left = 100, right = -1;
        // Only dark pixels count as ink. The yellow background has a grey value of about 215, far
        // above the limit of 100.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x)
                if (qGray(img.pixel(x, y)) < 100) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_GE(left, c.minLeft) << c.text << " " << c.alignment;
        EXPECT_LE(right, c.maxRight) << c.text << " " << c.alignment;
        EXPECT_LT(left, right) << "no text drawn";
    }
}

} // namespace
} // namespace zf

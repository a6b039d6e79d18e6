// The depreciation entry dialog: what it shows, its buttons, Escape, and the dialog shown again
// after an error.
#include "ModalHelpers.h"
#include "SettleFixture.h"
#include "model/BookText.h"
#include "model/BookYear.h"
#include "platform/Errors.h"
#include "settlement/DPEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace zf {
namespace {

// Checks the depreciation entry dialog on an asset with a cost of 300,000 yen, a life of 5 years,
// 9 months of use and an OccRatio of 60. Some tests call the dialog's methods directly, with
// ShowDeprec filling the fields before ReadDeprec or OkBtnClick takes them back. Others go through
// Edit, which runs the modal EditDeprec and plays one action for each showing. The outcome is read
// from the asset's TDepreciation, from the TDeprecSlip entries in the book and from the recorded
// error dialogs.
class SettleDeprecTest : public SettleFixture {
protected:
    TDeprecProperty* car = nullptr;
    TDepreciation* dep = nullptr;
    TDPEditFm dlg;

    void SetUp() override {
        SettleFixture::SetUp();
        car = As<TDeprecProperty>(S("車両運搬具"));
        // A subject of another class would leave car null, and the lines below dereference it.
        ASSERT_TRUE(car);
        // Gives the asset a balance in the book equal to the cost set below.
        Post(car, S("現金"), 300000);
        dep = car->Deprec();
        dep->SetAcquisitionDate(EncodeDate(1998, 4, 15));
        dep->SetAcValue(Currency::FromYen(300000));
        dep->SetDurable(5);
        dep->SetDeprecTerm(9);
        dep->SetOccRatio(60);
        dlg.Asset = car;
    }
    // Picks slips by type, because the purchase posted in SetUp is in the same folder and would
    // spoil a plain count. The pointers still belong to the folder.
    std::vector<TSlip*> DeprecSlips() const {
        std::vector<TSlip*> out;
        TSlipFolder* f = SlipFolder(CurrentBook);
        for (int i = 0; i < f->SlipCount(); ++i)
            if (f->GetSlip(i)->Is<TDeprecSlip>())
                out.push_back(f->GetSlip(i));
        return out;
    }
    // Runs EditDeprec, acting on the dialog each time it is shown.
    bool Edit(std::vector<std::function<void(TDPEditFm*)>> shows) {
        // The counter is shared by the callbacks of successive showings, so each one takes the
        // next action.
        auto step = std::make_shared<size_t>(0);
        // shows and arm are captured by reference, which holds because EditDeprec does not return
        // to this frame until the dialog is finished.
        std::function<void()> arm = [&, step] {
            WhenModal<TDPEditFm>([&, step](TDPEditFm* w) {
                const size_t i = (*step)++;
                // The next showing is armed before the action, since the action may end this one.
                // After the last action nothing is armed, as a waiting callback would report a
                // missing dialog. With two actions, i = 0 arms and i = 1 does not.
                if (i + 1 < shows.size())
                    arm();
                // With an empty list, i = 0 is already past the end and the dialog is rejected, so
                // the modal loop still ends.
                if (i < shows.size())
                    shows[i](w);
                else
                    w->reject();
            });
        };
        // Has to come before EditDeprec, which blocks in its own event loop; the timer fires
        // inside that loop.
        arm();
        return dlg.EditDeprec();
    }
};

TEST_F(SettleDeprecTest, ShowsTheAssetsParameters) {
    dep->SetVolume(2.5);
    dlg.ShowDeprec();
    EXPECT_EQ(dlg.windowTitle(), Qs("車両運搬具 についての詳細"));
    EXPECT_EQ(dlg.NameLabel->text(), Qs("車両運搬具"));
    EXPECT_EQ(dlg.KindLabel->text(), Qs("有形固定資産科目"));
    EXPECT_EQ(dlg.Edit1->text(), "2.5");
    // The year is cut to two digits and the month is not padded: 1998-04-15 becomes 98/4/15.
    EXPECT_EQ(dlg.Edit2->text(), "98/4/15");
    EXPECT_EQ(dlg.Edit3->text(), "300,000");
    EXPECT_TRUE(dlg.Edit4->isReadOnly());
    QStringList modes;
    for (int i = 0; i < dlg.ComboBox5->count(); ++i)
        modes << dlg.ComboBox5->itemText(i);
    EXPECT_EQ(modes, (QStringList{Qs("定額法"), Qs("定率法"), Qs("その他"), Qs("一括償却資産"),
                                  Qs("少額減価償却資産")}));
    // SetUp chooses no mode, and the dialog shows the first entry, 定額法.
    EXPECT_EQ(dlg.ComboBox5->currentIndex(), 0);
    EXPECT_EQ(dlg.Edit7->text(), "9");
    EXPECT_EQ(dlg.Edit9->text(), "60");
    EXPECT_EQ(dlg.OkBtn->text(), Qs("減価償却費を伝票に記録"));
    EXPECT_EQ(dlg.OnlyNoteSummary->text(), Qs("償却の計算のみ"));
}

TEST_F(SettleDeprecTest, AmountsBeyondTwelveCharactersAreKeptWhole) {
    // Shown and read back untouched, a cost of 30,000,000,000 stays what it is.
    dep->SetAcValue(Currency::FromYen(30'000'000'000));
    dlg.ShowDeprec();
    EXPECT_EQ(dlg.Edit3->text(), "30,000,000,000");
    // Full-width digits and commas are accepted like the plain ones.
    dlg.Edit8->setText(Qs("１２３，４５６，７８９，０１２"));
    dlg.ReadDeprec();
    EXPECT_EQ(dep->AcValue(), Currency::FromYen(30'000'000'000));
    EXPECT_EQ(dep->SpecialDeprecValue(), Currency::FromYen(123'456'789'012));
    // Beyond the money range: refused by name, nothing cut.
    dlg.Edit3->setText("99,999,999,999,999,999");
    EXPECT_THROW(dlg.ReadDeprec(), EAmountTooLarge);
    EXPECT_EQ(dep->AcValue(), Currency::FromYen(30'000'000'000));
    // Taken whole, a cost whose year's figure passes the 32-bit range gets that limit's message
    // on recording, and nothing is posted.
    d.shown.clear();
    // The first showing fails on recording and comes back; the second action cancels it, hence
    // false.
    EXPECT_FALSE(Edit(
        {[](TDPEditFm* w) { w->OkBtn->click(); }, [](TDPEditFm* w) { w->CancelBtn->click(); }}));
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Error),
              std::vector<QString>{Qs("算術演算でオーバーフローしました")});
    EXPECT_TRUE(DeprecSlips().empty());
}

TEST_F(SettleDeprecTest, RecordingPostsTheSlipAndClosesWithOk) {
    EXPECT_TRUE(Edit({[](TDPEditFm* w) { w->OkBtn->click(); }}));
    const std::vector<TSlip*> slips = DeprecSlips();
    ASSERT_EQ(slips.size(), 1u);
    EXPECT_EQ(slips[0]->Summary(), sj("減価償却実施"));
    // The slip is dated the last day of the book's year, whatever the asset's own dates are.
    EXPECT_EQ(slips[0]->Date(), EncodeDate(CurrentBook->Year(), 12, 31));
    EXPECT_TRUE(d.log.empty());
}

TEST_F(SettleDeprecTest, CancelAndEscapeCloseWithoutReading) {
    EXPECT_FALSE(Edit({[](TDPEditFm* w) {
        w->Edit9->setText("10");
        w->CancelBtn->click();
    }}));
    // The same dialog object is opened a second time, now closed by Escape. The typed 10 must not
    // reach the asset either way.
    EXPECT_FALSE(Edit({[](TDPEditFm* w) {
        w->Edit9->setText("10");
        QTest::keyClick(w, Qt::Key_Escape);
    }}));
    EXPECT_EQ(dep->OccRatio(), 60);
    EXPECT_TRUE(DeprecSlips().empty());
}

TEST_F(SettleDeprecTest, AnErrorIsShownAndTheDialogShownAgainWithTheTypedTexts) {
    QString secondMonths;
    const bool ok = Edit({[](TDPEditFm* w) {
                              w->Edit6->setText("4");
                              w->Edit7->setText("13");
                              w->OkBtn->click();
                          },
                          [&](TDPEditFm* w) {
                              secondMonths = w->Edit7->text();
                              w->CancelBtn->click();
                          }});
    EXPECT_FALSE(ok);
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Error),
              std::vector<QString>{Qs("償却期間が間違っています")});
    // The second showing keeps the typed 13; filling the fields again from the asset would have
    // shown 9.
    EXPECT_EQ(secondMonths, "13");
    EXPECT_EQ(dep->Durable(), 4); // read before the failing field
    // The refused 13 is not stored, while the life read just before it is: a failed read is not
    // rolled back.
    EXPECT_EQ(dep->DeprecTerm(), 9);
    EXPECT_TRUE(DeprecSlips().empty());
}

TEST_F(SettleDeprecTest, CalculationOnlyStoresTheParametersAndPostsNothing) {
    EXPECT_FALSE(Edit({[](TDPEditFm* w) {
        w->Edit9->setText("150");
        w->OnlyNoteSummary->click();
    }}));
    // The dialog closes with a result of its own, so EditDeprec returns false although the
    // parameters were stored.
    EXPECT_EQ(dlg.result(), TDPEditFm::NoteOnlyResult);
    // The typed 150 is brought down to 100 instead of being refused.
    EXPECT_EQ(dep->OccRatio(), 100);
    EXPECT_TRUE(DeprecSlips().empty());
}

TEST_F(SettleDeprecTest, AFailedRecordingKeepsTheEarlierPosting) {
    dlg.ShowDeprec();
    dlg.OkBtnClick();
    ASSERT_EQ(DeprecSlips().size(), 1u);
    TSlip* earlier = DeprecSlips()[0];
    dlg.ShowDeprec();
    dlg.Edit6->setText("1");
    // Called directly, the handler lets the exception through to the test; inside EditDeprec it
    // would become an error dialog.
    EXPECT_THROW(dlg.OkBtnClick(), Exception);
    // Compares pointers, so an equal slip posted anew in place of the earlier one would fail too.
    EXPECT_EQ(DeprecSlips(), std::vector<TSlip*>{earlier});
}

TEST_F(SettleDeprecTest, OpeningNeedsTheDepreciationExpenseAndShowsNoDialog) {
    // The expense account is looked up by its name, so renaming it is enough to make the lookup
    // fail.
    S("減価償却費")->SetSubjectName(sj("償却費"));
    // Were the dialog to open, its modal loop would hold the test for good. The timer would fire
    // inside that loop, record the failure and close it. When EditDeprec throws at once, the timer
    // is destroyed without firing.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the dialog was shown";
        dlg.reject();
    });
    guard.start(300);
    try {
        dlg.EditDeprec();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(FromSjis(e.Message()), Qs("経費の子科目に減価償却費がありません"));
    }
}

// A declining-balance asset of the law of 2007 whose opening no path from its purchase reaches:
// the base is left empty until the 改定取得価額 is typed (between 割増 and 事業専用割合), then the
// recording posts 改定取得価額 x 改定償却率.
TEST_F(SettleDeprecTest, TypedRevisedValueLetsTheRecordingThrough) {
    ChangeBookYear(CurrentBook, 2029);
    auto* copier = new TDeprecProperty(S("工具器具備品"));
    copier->SetSubjectName(sj("複合機"));
    copier->SetCarriedValue(Currency::FromYen(250000));
    TDepreciation* d2 = copier->Deprec();
    d2->SetAcquisitionDate(EncodeDate(2026, 4, 15));
    d2->SetMode(dmExp);
    d2->SetAcValue(Currency::FromYen(1000000));
    d2->SetDurable(5);
    // Turns the dialog from the asset of SetUp to this one.
    dlg.Asset = copier;
    // Filled while the dialog is open and compared after it closes; the pointer stays valid
    // because dlg belongs to the fixture.
    QWidget* afterSpecial = nullptr;
    EXPECT_TRUE(Edit({[&](TDPEditFm* w) {
        EXPECT_EQ(w->Edit4->text(), "");
        EXPECT_EQ(w->Edit11->text(), "");
        w->Edit8->setFocus();
        QTest::keyClick(w->Edit8, Qt::Key_Return);
        afterSpecial = w->focusWidget();
        w->Edit11->setText("250,000");
        w->OkBtn->click();
    }}));
    EXPECT_EQ(afterSpecial, dlg.Edit11);
    EXPECT_EQ(d2->RevisedAcValue(), Currency::FromYen(250000));
    ASSERT_EQ(DeprecSlips().size(), 1u);
    // 250,000 x 0.5 = 125,000.
    EXPECT_EQ(DeprecSlips()[0]->GetNote(0)->V(), Currency::FromYen(125000));
}

TEST_F(SettleDeprecTest, EnterInAFieldMovesToTheNextField) {
    QWidget* after = nullptr;
    Edit({[&](TDPEditFm* w) {
        w->Edit3->setFocus();
        QTest::keyClick(w->Edit3, Qt::Key_Return);
        // The dialog's own focusWidget is asked, which works even when the window is not the
        // active one.
        after = w->focusWidget();
        w->CancelBtn->click();
    }});
    EXPECT_EQ(after, dlg.ComboBox5); // the read-only Edit4 is skipped
    // Enter must only move the focus and not press the recording button.
    EXPECT_TRUE(DeprecSlips().empty());
}

} // namespace
} // namespace zf

// The slip editor's 消費税 class fields: a slip's own classes shown, the subject's class as the
// placeholder, F4 there and back, a changed class saved into the line.
#include "ProgramFixture.h"
#include "entry/SlpEdtFm.h"
#include "model/TaxClass.h"
#include "platform/Sjis.h"
#include "toolkit/Text.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace zf {
namespace {

class SlipClassTest : public ProgramFixture {
protected:
    TAcntSubject* S(const char* name) { return FindSubject(Ledger(CurrentBook), sj(name)); }
};

TEST_F(SlipClassTest, ClassesShownChangedAndSaved) {
    TSlip* slip = Post(3, 5, S("接待交際費"), S("現金"), 1080);
    TAllotNote* debit = slip->GetNote(0)->DrCr() == dcDebtor ? slip->GetNote(0) : slip->GetNote(1);
    debit->SetTaxClassByte(uint8_t(TaxClass::Purchase8));
    TSlipEdit* w = SlipEdit;
    ASSERT_NE(w, nullptr);
    w->EditSlip(slip);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_EQ(w->DebitClassEdits[0]->text(), Qs("課税仕入8%（軽減）"));
    EXPECT_EQ(w->CreditClassEdits[0]->text(), QString());
    EXPECT_EQ(w->CreditClassEdits[0]->placeholderText(), Qs("対象外"));
    // The placeholder follows the subject typed.
    w->DebitEdits[1]->setText(Qs("通信費"));
    EXPECT_EQ(w->DebitClassEdits[1]->placeholderText(), Qs("課税仕入10%"));
    w->DebitEdits[1]->clear();
    // F4 from the subject to its class, Enter back.
    w->DebitEdits[0]->setFocus();
    QTest::keyClick(w->DebitEdits[0], Qt::Key_F4);
    EXPECT_EQ(QApplication::focusWidget(), w->DebitClassEdits[0]);
    QTest::keyClick(w->DebitClassEdits[0], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->DebitEdits[0]);
    // Cleared: the line takes its subject's class again when saved.
    w->DebitClassEdits[0]->clear();
    w->CreditClassEdits[0]->setText(Qs("非課税仕入"));
    w->SaveCloseBtnClick();
    const TAllotNote* d0 =
        slip->GetNote(0)->DrCr() == dcDebtor ? slip->GetNote(0) : slip->GetNote(1);
    const TAllotNote* c0 = d0 == slip->GetNote(0) ? slip->GetNote(1) : slip->GetNote(0);
    EXPECT_EQ(TaxClass(d0->TaxClassByte()), TaxClass::None);
    EXPECT_EQ(TaxClass(c0->TaxClassByte()), TaxClass::ExemptPurchase);
}

} // namespace
} // namespace zf

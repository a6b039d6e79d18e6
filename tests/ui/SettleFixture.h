#pragma once
// The settlement window and its panels on the default book of a set-up module in a scratch
// folder, with scripted dialogs and printing.
#include "ProgramFixture.h"
#include "model/AcntCls.h"
#include "platform/Sjis.h"
#include "report/Statements.h"
#include "settlement/BSPanel.h"
#include "settlement/DPPanel.h"
#include "settlement/PLPanel.h"
#include "settlement/StlForm.h"
#include "toolkit/Dialogs.h"
#include "toolkit/DragPayload.h"
#include "toolkit/Printing.h"
#include "toolkit/Text.h"

#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace zf {

class SettleFixture : public ProgramFixture {
protected:
    ScriptedPrinting printing;
    PrintingScope printingScope{printing};
    TAcntLedger* ledger = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        ASSERT_TRUE(SettleForm && PLPanelFm && BSPanelFm && DPPanelFm);
        d.shown.clear();
        d.log.clear();
        ledger = Ledger(CurrentBook);
    }

    void TearDown() override {
        EXPECT_EQ(printing.unscripted, 0);
        ProgramFixture::TearDown();
    }

    TAcntSubject* S(const char* name) { return FindSubject(ledger, sj(name)); }

    TSlip* Post(TAcntSubject* debit, TAcntSubject* credit, int64_t yen, int month = 6) {
        return ProgramFixture::Post(month, 1, debit, credit, yen);
    }

    // A drag from the explorer's subject tree (or from another control) carrying the subject.
    static std::unique_ptr<QMimeData> Drag(const TAcntSubject* s,
                                           const char* control = "TreeView1") {
        return std::unique_ptr<QMimeData>(NewDragMime(SubjectDrag("SbjExplr", control, s)));
    }
    // The middle of a grid row.
    static QPoint RowPoint(const TStatementGrid* g, int row) {
        return g->CellRect(0, row).center();
    }
    static QString Amount(int64_t yen) { return FromSjis(FormatAmount(Currency::FromYen(yen))); }
    std::vector<QString> Messages() const { return d.ShownOf(ScriptedDialogs::Kind::Message); }
};

} // namespace zf

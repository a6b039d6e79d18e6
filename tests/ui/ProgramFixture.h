#pragma once
// A test of the windows on the default book of a setup module started in a scratch folder, with
// scripted dialogs that the test must use up.
#include "AppWindows.h"
#include "model/AcntCls.h"
#include "platform/Sjis.h"
#include "toolkit/Dialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

// Readable texts in failure output.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace zf {

class ProgramFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedDialogs d;
    DialogsScope scope{d};

    // A subclass calls it through ASSERT_NO_FATAL_FAILURE, so a failure here ends its SetUp too.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // No data file yet: a new book, of the year offered first.
        d.AnswerConfirm(DialogResult::No).AnswerNewBookDefault();
        SetupModule = new TSetupModule(dir.path().toStdString(), ApplicationWindows());
        SetupModule->SetUp1Create();
    }
    void TearDown() override {
        EXPECT_TRUE(d.Done()) << "a scripted answer was not used";
        if (SetupModule)
            SetupModule->Free();
        SetupModule = nullptr;
    }

    // A slip of one debit and one credit note in the current book's year.
    static TSlip* Post(int month, int day, TAcntSubject* debit, TAcntSubject* credit, int64_t yen,
                       const char* summary = "") {
        TSlip* slip = NewSlip(nullptr, debit, credit, Currency::FromYen(yen));
        slip->SetDate(EncodeDate(CurrentBook->Year(), month, day));
        slip->SetSummary(sj(summary));
        SlipFolder(CurrentBook)->InsertSlip(slip);
        return slip;
    }
};

} // namespace zf

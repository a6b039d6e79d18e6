#pragma once
// A test on a fresh default book: its subjects by name, slips posted into it, and the message
// of what a command throws.
#include "model/DefaultBook.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zf::test {

class DefaultBookFixture : public ::testing::Test {
protected:
    void SetUp() override {
        book = NewDefaultBook(1998);
        ledger = Ledger(book);
    }
    TAcntSubject* S(const char* name) { return FindSubject(ledger, sj(name)); }
    // A slip of one debit and one credit note in the book's year.
    TSlip* Post(int month, int day, TAcntSubject* debit, TAcntSubject* credit, int64_t yen) {
        TSlip* slip = NewSlip(nullptr, debit, credit, Currency::FromYen(yen));
        slip->SetDate(EncodeDate(book->Year(), month, day));
        SlipFolder(book)->InsertSlip(slip);
        return slip;
    }
    static std::string Thrown(const std::function<void()>& f) {
        try {
            f();
        } catch (const Exception& e) {
            return e.Message();
        }
        return "(nothing thrown)";
    }

    TAccountBook* book = nullptr;
    TAcntLedger* ledger = nullptr;
};

// The default book made with today fixed at 10 May 1998, and its slip folder.
class TodayFixedFixture : public DefaultBookFixture {
protected:
    void SetUp() override {
        SetTodayProvider([] { return EncodeDate(1998, 5, 10); });
        DefaultBookFixture::SetUp();
        folder = SlipFolder(book);
    }
    void TearDown() override { SetTodayProvider({}); }

    TSlipFolder* folder = nullptr;
};

} // namespace zf::test

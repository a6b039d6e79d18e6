// "電子申告用データの作成(e-Tax)..." and "申告者の情報(e-Tax)..." of the settlement window.
#include "ModalHelpers.h"
#include "SettleFixture.h"
#include "Setups.h"
#include "model/BookYear.h"
#include "settlement/EtaxDlg.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zf {
namespace {

// Drives the two e-Tax actions of the settlement window on a 2026 book holding one sale and one
// expense. Each test triggers a menu action, then reads the outcome from the book's filer data,
// from the dialogs recorded in d or from the XML written to the scratch folder. Handlers for modal
// dialogs and answers to file dialogs have to be in place before the trigger, because the action
// runs through its dialogs before it returns.
class SettleEtaxTest : public SettleFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SettleFixture::SetUp());
        ChangeBookYear(CurrentBook, 2026);
        Post(S("現金"), S("商品の売上"), 300000);
        Post(S("通信費"), S("現金"), 12000);
        SettleForm->show();
    }
};

TEST_F(SettleEtaxTest, RefusedWithTheReasonsBeforeAnyFileIsAskedFor) {
    SettleForm->Etax1->trigger();
    const std::vector<QString> errors = d.ShownOf(ScriptedDialogs::Kind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(Qs("申告者の利用者識別番号：入力されていません")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(Qs("申告者の住所：入力されていません")))
        << errors[0].toStdString();
    // The missing data ends the action with a single error box, so nobody picks a file name for
    // data that cannot be written.
    EXPECT_TRUE(d.fileDialogs.empty());
}

TEST_F(SettleEtaxTest, TheFilersDataThroughTheDialogThenTheFileAndItsSummary) {
    WhenModal<TEtaxFilerDlg>([](TEtaxFilerDlg* dlg) {
        dlg->UserIdEdit->setText(QStringLiteral("1234567890123456"));
        dlg->TaxOfficeEdit->setText(Qs("01103 神田"));
        dlg->BirthdayEdit->setText(QStringLiteral("1980-04-01"));
        dlg->PostalCodeEdit->setText(QStringLiteral("1010021"));
        dlg->OkBtn->click();
    });
    SettleForm->EtaxFiler1->trigger();
    EXPECT_EQ(CurrentBook->Filer()->Datum(FilerDatum::UserId), "1234567890123456");
    // The field takes code and name together, but the book keeps the code alone: "01103 神田" is
    // stored as "01103".
    EXPECT_EQ(CurrentBook->Filer()->Datum(FilerDatum::TaxOffice), "01103");
    EXPECT_EQ(CurrentBook->Filer()->Datum(FilerDatum::PostalCode), "1010021");
    SettleForm->HeaderField("Memo1")->setPlainText(Qs("東京都千代田区外神田1-1"));
    SettleForm->HeaderField("Memo2")->setPlainText(Qs("ﾐﾎﾝ ﾀﾛｳ\n見本　太郎"));

    // Given without an extension; the save adds .xtx to it.
    const QString path = dir.filePath("kessan");
    d.AnswerSaveFile(path);
    SettleForm->Etax1->trigger();
    ASSERT_EQ(d.fileDialogs.size(), 1u);
    // No file bound: the name of no book (the e2e run offers the bound book's stem).
    EXPECT_EQ(QFileInfo(d.fileDialogs[0].fileName).fileName(), Qs("決算書-kessan.xtx"));
    EXPECT_TRUE(d.ShownOf(ScriptedDialogs::Kind::Error).empty());
    ASSERT_TRUE(QFile::exists(path + ".xtx"));
    const std::vector<QString> messages = d.ShownOf(ScriptedDialogs::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(Qs("作成済みデータの利用"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(Qs("送信するまで確かめられていません")))
        << messages[0].toStdString();
    QFile file(path + ".xtx");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(xml.contains(Qs("<NOZEISHA_NM_KN ID=\"NOZEISHA_NM_KN\">ミホン　タロウ<")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<AMF00100>300000</AMF00100>")));
    // 本年中における特殊事情 as the schedule's page shows it.
    EXPECT_TRUE(xml.contains(Qs("<AMF02110>特になし</AMF02110>"))) << xml.left(200).toStdString();
}

TEST_F(SettleEtaxTest, TheDialogSaysWhatIsWrongAndKeepsTheBook) {
    WhenModal<TEtaxFilerDlg>([this](TEtaxFilerDlg* dlg) {
        dlg->UserIdEdit->setText(QStringLiteral("12345"));
        dlg->OkBtn->click(); // refused: stays open
        EXPECT_TRUE(dlg->isVisible());
        dlg->UserIdEdit->setText(QStringLiteral("1234567890123456"));
        dlg->TaxOfficeEdit->setText(Qs("どこにもない"));
        // The number is valid by now, so this second refusal comes from the tax office.
        dlg->OkBtn->click();
        EXPECT_TRUE(dlg->isVisible());
        dlg->CancelBtn->click();
    });
    d.shown.clear();
    SettleForm->EtaxFiler1->trigger();
    // The valid number of the second attempt is not stored either: a refused OK followed by Cancel
    // leaves the filer's data untouched.
    EXPECT_TRUE(CurrentBook->Filer()->Datum(FilerDatum::UserId).empty());
    const std::vector<QString> messages = d.ShownOf(ScriptedDialogs::Kind::Message);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], Qs("利用者識別番号は16桁の数字です"));
    EXPECT_TRUE(messages[1].contains(Qs("どこにもない")));
}

} // namespace
} // namespace zf

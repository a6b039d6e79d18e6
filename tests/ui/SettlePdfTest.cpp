// "PDFに保存...": the four pages of the form as vector text, checked through pdftotext.
#include "SettleFixture.h"
#include "edit/ListPlacement.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

namespace zf {
namespace {

QString Squeezed(QString s) {
    return s.remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
}

// The text of a PDF in content order, without blanks; empty when pdftotext is missing.
QString PdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-raw", "-enc", "UTF-8", path, "-"});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return Squeezed(QString::fromUtf8(p.readAllStandardOutput()));
}

// Every text a sheet shows: captions (those written across), cells, boxes, labels, fields.
QStringList SheetTexts(const sheet::Layout& layout, const sheet::Content& content) {
    QStringList out;
    for (const sheet::Item& it : layout.items)
        if (!it.vertical)
            out << it.text;
    for (const auto& [name, rows] : content.grids)
        for (const auto& row : rows)
            for (const sheet::Cell& c : row)
                out << c.text;
    for (const auto& [tag, c] : content.boxes)
        out << c.text;
    for (const sheet::TextPlace& t : layout.texts) {
        auto it = content.texts.find(t.name);
        out << (it != content.texts.end() ? it->second : t.text);
    }
    QStringList texts;
    for (const QString& s : out)
        if (!Squeezed(s).isEmpty())
            texts << Squeezed(s);
    return texts;
}

class SettlePdfTest : public SettleFixture {};

TEST_F(SettlePdfTest, SavesEveryCaptionAndFigureOfTheFourPagesAsText) {
    // Figures on every statement: sales, an expense, an opening balance that breaks the
    // balance sheet's opening column, an asset on the schedule.
    Post(S("現金"), S("商品の売上"), 1234567);
    Post(S("租税公課"), S("現金"), 43210);
    S("現金")->SetCarriedValue(Currency::FromYen(1));
    auto* car = As<TDeprecProperty>(S("車両運搬具"));
    Post(car, S("現金"), 300000);
    car->Deprec()->SetAcValue(Currency::FromYen(300000));
    car->Deprec()->SetDurable(5);
    car->Deprec()->SetDeprecTerm(9);
    car->Deprec()->SetAcquisitionDate(EncodeDate(1998, 4, 15));
    PlaceOnRow(EnsureRefList(CurrentBook, StatementList::DeprecAssets), car, 0);

    SettleForm->show(); // shown: reloaded
    SettleForm->HeaderField("Memo1")->setPlainText(Qs("札幌市中央区北一条"));
    DPPanelFm->FieldNamed("Memo1")->setPlainText(Qs("店舗改装"));
    // The balance sheet scrolled: the PDF still holds the whole statement.
    BSPanelFm->ScrollBox1->verticalScrollBar()->setValue(300);
    const QString path = dir.filePath("form.pdf");
    d.AnswerSaveFile(dir.filePath("form"));
    SettleForm->SavePdf1->trigger();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(d.ShownOf(ScriptedDialogs::Kind::Error).empty());

    const QString text = PdfText(path);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QStringList expected = {Squeezed(SettleForm->windowTitle()),
                            Qs("札幌市中央区北一条"),
                            Qs("店舗改装"),
                            Qs("1,234,567"),
                            Qs("43,210"),
                            Qs("車両運搬具"),
                            Qs("合計")};
    for (const QString& caption : sheet::PageCaptions())
        expected << Squeezed(caption);
    for (TStatementPanelFm* p :
         std::initializer_list<TStatementPanelFm*>{PLPanelFm, DPPanelFm, BSPanelFm})
        expected << SheetTexts(p->SheetLayout(), p->SheetContent());
    for (const QString& e : expected)
        EXPECT_TRUE(text.contains(e)) << e.toStdString();
    // The sides differ: the pages handed in carry the form's words alone.
    EXPECT_FALSE(text.contains(Qs("貸借合計が違います")));
}

TEST_F(SettlePdfTest, ACancelledSaveWritesNothingAndAFailedOneSaysSo) {
    d.AnswerSaveFile(std::nullopt);
    SettleForm->SavePdf1Click();
    EXPECT_TRUE(d.ShownOf(ScriptedDialogs::Kind::Error).empty());
    // The dialog starts beside the book, named after it; a book without a file has no name.
    EXPECT_EQ(QFileInfo(d.fileDialogs.back().fileName), QFileInfo(dir.filePath(Qs("決算書.pdf"))));
    SetupModule->BindBookFile(dir.filePath("honyaku2026.dfm"));
    d.AnswerSaveFile(std::nullopt);
    SettleForm->SavePdf1Click();
    EXPECT_EQ(d.fileDialogs.back().fileName, dir.filePath("honyaku2026.pdf"));
    d.AnswerSaveFile(dir.filePath("no/such/folder/form.pdf"));
    SettleForm->SavePdf1Click();
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Error).size(), 1u);
}

} // namespace
} // namespace zf

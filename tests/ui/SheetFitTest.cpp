// Every text of the four pages lies inside its box, with the widest value each box must hold:
// on screen (the ink of each text, painted alone) and in the PDF (pdftotext's word boxes).
#include "SettleFixture.h"
#include "edit/ListPlacement.h"
#include "model/DefaultBook.h"
#include "sheet/FormSheet.h"
#include "sheet/StatementSheet.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

namespace zf {
namespace {

// 12 characters less the separators, negative as the form writes it
const QString kWidest = QString::fromUtf8("△99,999,999,999");

// Checks that fitted sheet text stays inside its box, first against painted pixels and then
// against a finished PDF. Recorder hooks the draw observer for its lifetime, so it must exist
// before painting starts; its destructor clears the hook because the lambda holds this. The screen
// test paints worst-case content and measures the ink, while others call the fitting functions
// directly. The PDF test pairs recorded texts with pdftotext's words by page and position, after
// converting the writer's pixels to points.
struct Recorder {
    std::vector<sheet::DrawnText> drawn;
    Recorder() {
        sheet::SetDrawObserver([this](const sheet::DrawnText& t) { drawn.push_back(t); });
    }
    ~Recorder() { sheet::SetDrawObserver({}); }
};

bool Within(const QRectF& inner, const QRectF& outer, qreal tolerance) {
    return inner.left() >= outer.left() - tolerance && inner.top() >= outer.top() - tolerance &&
           inner.right() <= outer.right() + tolerance &&
           inner.bottom() <= outer.bottom() + tolerance;
}

// The pixels a text inks when painted alone as it was drawn, in sheet coordinates.
QRect InkOf(const sheet::DrawnText& t) {
    // The 40 pixel rim leaves room for ink that strays outside the box. On an image of the box
    // alone a spill would be clipped and go unseen.
    const QRect around = t.box.toAlignedRect().adjusted(-40, -40, 40, 40);
    QImage img(around.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Moves the rim's corner to pixel (0,0) so that the area can be used as recorded; the return
    // statement undoes the shift.
    p.translate(-around.topLeft());
    p.setFont(t.font);
    p.setPen(Qt::black);
    p.drawText(t.area, t.flags, t.text);
    p.end();
    // Starts as a null rectangle, which a union ignores, so the first inked pixel sets it. If
    // nothing is inked, the shifted result sits at the rim's corner, outside the box, and Within
    // fails: a blank text does not pass.
    QRect ink;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) > 0)
                ink |= QRect(x, y, 1, 1);
    }
    return ink.translated(around.topLeft());
}

// The widest content of a sheet: every amount box and amount column holds kWidest, every name
// and free text a long text, the schedule's other columns their widest values.
sheet::Content WidestContent(const sheet::Layout& layout) {
    const QString name = Qs("長い名前の減価償却資産・工具器具備品その他");
    // The schedule's columns: empty for an amount.
    const QStringList dp = {name,  "99999.9", Qs("H31.12"), {},  {}, Qs("定額法"),
                            "50",  "0.250",   "12/12",      {},  {}, {},
                            "100", {},        {},           name};
    sheet::Content c;
    for (const sheet::GridPlace& g : layout.grids) {
        const bool schedule = g.list == StatementList::DeprecAssets;
        auto& rows = c.grids[g.name];
        rows.resize(size_t(g.rows));
        for (int r = 0; r < g.rows; ++r)
            for (size_t col = 0; col < g.colWidths.size(); ++col) {
                sheet::Cell cell;
                cell.fontPx = g.fontPx;
                cell.text = schedule ? dp[int(col)] : col == 0 ? name : QString();
                // An empty text marks an amount and must be read before the text is replaced. In
                // the other grids each column after the first is empty and so becomes an amount.
                const bool amount = cell.text.isEmpty();
                if (amount)
                    cell.text = kWidest;
                cell.fit = amount                  ? sheet::Fit::Amount
                           : col == 0 || col == 15 ? sheet::Fit::Wrap
                                                   : sheet::Fit::Line;
                cell.align = amount ? Qt::AlignRight : Qt::AlignHCenter;
                rows[size_t(r)].push_back(cell);
            }
    }
    for (const sheet::BoxPlace& b : layout.boxes) {
        // Tags below 100 give a negative column and so an amount. Tag 100 gives 計, 103 the dashes,
        // and 109 column 9, an amount again.
        const int col = b.tag - 100;
        const bool sum = col < 0 || col == 9 || col == 10 || col == 11 || col == 13 || col == 14;
        c.boxes[b.tag] = sum ? sheet::AmountCell(Currency::FromYen(-99999999999))
                             : sheet::Cell{col == 0 ? Qs("計") : Qs("---")};
    }
    for (const sheet::TextPlace& t : layout.texts)
        c.texts[t.name] = t.field    ? name + name + name
                          : t.amount ? kWidest
                                     : Qs("令和10年12月31日現在");
    return c;
}

// Each layout is painted once, then every recorded text is judged twice: by its recorded bounds
// and by the pixels it really inks. The two can differ, as glyphs may reach past their measured
// bounds.
TEST(SheetFit, EveryTextOfEverySheetInksOnlyItsBoxAndAmountsPrintWhole) {
    for (const sheet::Layout* layout :
         {&sheet::HeaderLayout(), &sheet::PLLayout(), &sheet::DPLayout(), &sheet::BSLayout(),
          &sheet::Page2Layout()}) {
        const sheet::Content content = WidestContent(*layout);
        // Created inside the loop, so each layout starts with an empty list and the old observer
        // is gone before the next is set.
        Recorder rec;
        QImage img(layout->size, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        sheet::PaintSheet(p, *layout, content);
        p.end();
        ASSERT_FALSE(rec.drawn.empty());
        int amounts = 0;
        for (const sheet::DrawnText& t : rec.drawn) {
            SCOPED_TRACE(t.text.toStdString());
            EXPECT_TRUE(Within(t.bounds, t.box, 0.01));
            const QRect ink = InkOf(t);
            EXPECT_TRUE(Within(QRectF(ink), t.box, 0.01))
                << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height()
                << " box " << t.box.x() << "," << t.box.y() << " " << t.box.width() << "x"
                << t.box.height();
            if (t.fit == sheet::Fit::Amount) {
                ++amounts;
                EXPECT_EQ(t.text, kWidest)
                    << t.box.width() << "x" << t.box.height() << " px " << t.font.pixelSize();
            }
        }
        // Guards the count: a layout with boxes or amount texts must have drawn at least one
        // amount, and one with neither must have drawn none.
        const bool amountTexts = std::any_of(layout->texts.begin(), layout->texts.end(),
                                             [](const sheet::TextPlace& t) { return t.amount; });
        EXPECT_EQ(amounts > 0, !layout->boxes.empty() || amountTexts);
    }
}

// A font may shrink only to kFloorPx. Past that an Amount becomes stars, since a shortened number
// would read as a different amount, while a Wrap text is cut with an ellipsis. In the same 77
// pixel box the 11 digits of kWidest still fit, but the 13 digits of -9,999,999,999,999 do not.
TEST(SheetFit, OnlyAnAmountTooWideAtTheFloorPrintsStarsAndATextIsNeverStars) {
    const QFont font = sheet::Font(15);
    struct Case {
        QRect box;
        QString text;
        sheet::Fit fit;
        QString drawn; // empty: the text itself
    } cases[] = {
        {QRect(0, 0, 39, 21), Qs("12/12"), sheet::Fit::Line, {}},
        {QRect(0, 0, 39, 21), Qs("0.250"), sheet::Fit::Line, {}},
        {QRect(0, 0, 77, 21), Qs("       -44,999,999"), sheet::Fit::Amount, Qs("-44,999,999")},
        {QRect(0, 0, 77, 21), kWidest, sheet::Fit::Amount, {}},
        {QRect(0, 0, 77, 21), Qs("-9,999,999,999,999"), sheet::Fit::Amount, Qs("****")},
        {QRect(0, 0, 250, 35),
         Qs("東京都千代田区千代田一丁目一番一号見本ビル十階"),
         sheet::Fit::Wrap,
         {}},
    };
    for (const Case& c : cases) {
        const QRect& box = c.box;
        const sheet::Fitted f = sheet::FitText(box, c.text, font, c.fit, Qt::AlignRight);
        // The padded case expects its leading blanks gone: only -44,999,999 comes back, so the
        // padding takes no width.
        EXPECT_EQ(f.text, c.drawn.isEmpty() ? c.text : c.drawn);
        EXPECT_GE(f.font.pixelSize(), sheet::kFloorPx);
        EXPECT_TRUE(Within(f.bounds, QRectF(box), 0.01)) << c.text.toStdString();
    }
    // A text far too long for its box at the floor ends in "…", never in "****".
    const sheet::Fitted f = sheet::FitText(QRect(0, 0, 40, 20), Qs("摘要").repeated(30), font,
                                           sheet::Fit::Wrap, Qt::AlignLeft);
    EXPECT_TRUE(f.text.endsWith(QChar(0x2026)));
    EXPECT_TRUE(Within(f.bounds, QRectF(0, 0, 40, 20), 0.01));
}

class SheetFitPdfTest : public SettleFixture {};

struct Word {
    int page;
    QRectF box; // points from the page's top left
    QString text;
};

// Runs pdftotext with its output on stdout. A missing program, a timeout after 20 seconds or a
// non-zero exit gives an empty list, which fails the caller's checks rather than skipping them.
std::vector<Word> PdfWords(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-bbox", "-enc", "UTF-8", path, "-"});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // One pattern finds both page starts and words, so matches come in document order and a word
    // belongs to the last page start seen. Groups 1 to 4 are the corners, 5 the text.
    static const QRegularExpression word(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Word> out;
    int page = -1;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        out.push_back({page,
                       QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                              QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                       m.captured(5)});
    }
    return out;
}

TEST_F(SheetFitPdfTest, EveryWordOfThePdfLiesInsideTheBoxThePainterDrewItIn) {
    // Amounts of 12 characters on every statement, a long name and summary on the schedule.
    Post(S("租税公課"), S("現金"), 99999999999);
    auto* car = As<TDeprecProperty>(S("車両運搬具"));
    Post(car, S("普通預金") ? S("普通預金") : S("当座預金"), 9999999999);
    car->Deprec()->SetAcValue(Currency::FromYen(99999999999));
    car->Deprec()->SetDurable(2);
    car->Deprec()->SetDeprecTerm(12);
    car->Deprec()->SetAcquisitionDate(EncodeDate(1998, 12, 15));
    car->Deprec()->SetSpecialDeprecValue(Currency::FromYen(-99999999999));
    car->Deprec()->SetSummary(sj("営業用の軽四輪貨物自動車（中古で取得、事業専用）"));
    PlaceOnRow(EnsureRefList(CurrentBook, StatementList::DeprecAssets), car, 0);
    SettleForm->show();

    Recorder rec;
    const QString path = dir.filePath("fit.pdf");
    ASSERT_TRUE(SettleForm->WritePdf(path).isEmpty());
    const std::vector<Word> words = PdfWords(path);
    // Each page begins with the window's caption.
    std::vector<int> pageOf;
    // Numbers the texts by page in drawing order, parallel to rec.drawn. Anything drawn before the
    // first caption keeps -1 and matches no word.
    int page = -1;
    for (const sheet::DrawnText& t : rec.drawn) {
        if (t.text == SettleForm->windowTitle().trimmed())
            ++page;
        pageOf.push_back(page);
    }
    // Device pixels of the writer (120 per inch, inside 10 mm margins) to points.
    const qreal margin = 10 / 25.4 * 120;
    // The factor 0.6 is 72 points over 120 pixels. The margin is 47.24 pixels, so a box at pixel
    // 100 starts at (100 + 47.24) × 0.6 = 88.35 points on the page.
    auto points = [&](const QRectF& r) {
        return QRectF((r.left() + margin) * 0.6, (r.top() + margin) * 0.6, r.width() * 0.6,
                      r.height() * 0.6);
    };
    int amounts = 0, checked = 0;
    for (size_t i = 0; i < rec.drawn.size(); ++i) {
        const sheet::DrawnText& t = rec.drawn[i];
        if (t.fit == sheet::Fit::Amount && t.text != Qs("****")) {
            ++amounts;
            // The whole figure is one word that lies in its box.
            const QRectF box = points(t.box);
            bool found = false;
            // Pairing goes by page, exact text and the word's centre. A word that sticks out a
            // little is still paired and then fails Within; a figure split into two words is never
            // found.
            for (const Word& w : words)
                if (w.page == pageOf[i] && w.text == t.text && box.contains(w.box.center())) {
                    found = true;
                    EXPECT_TRUE(Within(w.box, box, 0.5))
                        << t.text.toStdString() << " word " << w.box.x() << "," << w.box.y() << " "
                        << w.box.width() << "x" << w.box.height() << " box " << box.x() << ","
                        << box.y() << " " << box.width() << "x" << box.height();
                }
            EXPECT_TRUE(found) << t.text.toStdString();
        }
    }
    for (const Word& w : words) {
        // Each word in the smallest box of a text that holds it (captions, names, fields).
        const sheet::DrawnText* in = nullptr;
        // Boxes can overlap, so the smallest by area wins. Containing the word is enough, since
        // pdftotext splits a caption at its spaces. The pointer stays valid because nothing is
        // drawn, and so nothing recorded, during the loop.
        for (size_t i = 0; i < rec.drawn.size(); ++i)
            if (const sheet::DrawnText& t = rec.drawn[i];
                pageOf[i] == w.page && points(t.box).contains(w.box.center()) &&
                t.text.contains(w.text) &&
                (!in || t.box.width() * t.box.height() < in->box.width() * in->box.height()))
                in = &t;
        if (in) {
            const QRectF box = points(in->box);
            {
                ++checked;
                EXPECT_TRUE(Within(w.box, box, 0.5))
                    << w.text.toStdString() << " word " << w.box.x() << "," << w.box.y() << " "
                    << w.box.width() << "x" << w.box.height() << " box " << box.x() << ","
                    << box.y() << " " << box.width() << "x" << box.height();
            }
        }
    }
    // Floors against an empty run, as words without a recorded box are passed over above: of 301
    // words at least 151 must have been checked.
    EXPECT_GT(amounts, 20);
    EXPECT_GT(checked, int(words.size()) / 2);
    bool widest = false;
    for (const Word& w : words)
        widest = widest || w.text == kWidest;
    EXPECT_TRUE(widest);
}

} // namespace
} // namespace zf

namespace zf {
namespace {

// The size of a column is chosen from all its rows. The ten-digit figure of row 0 lowers column 3,
// and the 1,000 of row 1 must follow it. Columns 9 and 0 hold nothing wide and keep their design
// size.
TEST(SheetFit, TheSchedulesFiguresTakeOneSizePerColumnTheWidestDeciding) {
    std::vector<DeprecRow> rows(2);
    TAccountBook* book = NewDefaultBook(1998);
    for (DeprecRow& r : rows)
        r.subject = FindSubject(Ledger(book), sj("建物"));
    rows[0].text[3] = sj("  9,999,999,999");
    rows[1].text[3] = sj("      1,000");
    rows[1].text[9] = sj("      1,000");
    const QStringList sizes = sheet::DPDesignFontSizes();
    const std::array<int, kDeprecColumns> px = sheet::DPColumnFonts(rows, sizes);
    const int design = sheet::DPFontSize(sizes, 3, 17);
    EXPECT_LT(px[3], design); // the wide figure shrinks its whole column
    EXPECT_EQ(sheet::DPCell(rows[1], 3, sizes, &px).fontPx, px[3]);
    EXPECT_EQ(px[9], sheet::DPFontSize(sizes, 9, 17)); // a narrow column keeps its size
    EXPECT_EQ(px[0], sheet::DPFontSize(sizes, 0, 17));
}

} // namespace
} // namespace zf

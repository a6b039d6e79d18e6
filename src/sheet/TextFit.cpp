#include "sheet/TextFit.h"

#include <QFontMetricsF>
#include <QPainter>

#include <vector>

namespace zf::sheet {

namespace {

DrawObserver& Observer() {
    static DrawObserver observer;
    return observer;
}

// Metrics may round differently on another device (a hinted screen font): a fit keeps this much
// room spare on each axis.
constexpr qreal kSlack = 0.75;

// Compares sizes only, not positions. An area 100 pixels wide takes a text up to 99.25 wide; the
// height has a 0.01 tolerance instead, so a line exactly as high as its area passes.
bool Inside(const QRectF& bounds, const QRect& area) {
    return bounds.width() <= area.width() - kSlack && bounds.height() <= area.height() + 0.01;
}

QString AmountText(const QString& text) {
    // "%11.0n" pads with blanks; they take room without showing anything.
    int from = 0;
    while (from < text.size() && text[from] == QLatin1Char(' '))
        ++from;
    int to = int(text.size());
    // Stopping at `from` makes an all-blank amount an empty text, which FitText returns early and
    // DrawFitted skips.
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

struct Try {
    bool fits;
    QRectF bounds;
};

Try Measure(const QFont& font, const QRect& area, int flags, const QString& text) {
    const QFontMetricsF fm(font);
    QRectF b;
    if (flags & Qt::TextSingleLine) {
        // A single line is laid out by its advance, centred on the font's height.
        const qreal w = fm.horizontalAdvance(text);
        const qreal h = fm.height();
        qreal x = area.left();
        // left() + width() is the true right edge; QRect::right() lies one pixel short of it.
        if (flags & Qt::AlignRight)
            x = area.left() + area.width() - w;
        else if (flags & Qt::AlignHCenter)
            x = area.left() + (area.width() - w) / 2;
        qreal y = area.top();
        if (flags & Qt::AlignVCenter)
            y = area.top() + (area.height() - h) / 2;
        else if (flags & Qt::AlignBottom)
            y = area.top() + area.height() - h;
        b = QRectF(x, y, w, h);
    } else {
        // Word wrap can still be too wide when one word exceeds the area; that try fails and
        // FitText goes on to break anywhere.
        b = fm.boundingRect(QRectF(area), flags, text);
    }
    return {Inside(b, area), b};
}

} // namespace

Fitted FitText(const QRect& box, const QString& text, const QFont& font, Fit fit,
               Qt::Alignment align, int margin) {
    Fitted f;
    f.fit = fit;
    f.box = box;
    f.font = font;
    const bool wrap = fit == Fit::Wrap;
    f.area = wrap ? box.adjusted(margin, 1, -margin, -1) : box.adjusted(margin, 0, -margin, 0);
    const Qt::Alignment h = align & Qt::AlignHorizontal_Mask;
    Qt::Alignment v = align & Qt::AlignVertical_Mask;
    if (!v)
        v = Qt::AlignVCenter;
    f.text = fit == Fit::Amount ? AmountText(text) : text;
    if (f.text.isEmpty() || f.area.width() <= 0 || f.area.height() <= 0) {
        f.flags = int(h | v | Qt::TextSingleLine);
        return f;
    }
    const int start = font.pixelSize() > 0 ? font.pixelSize() : 15;
    // At each size from the largest: one line, then (for a wrapped text) broken at words, then
    // anywhere.
    // A wrapped text with a line break of its own keeps it (a single line would make it a space).
    std::vector<int> ways;
    if (!wrap || !f.text.contains(QLatin1Char('\n')))
        ways.push_back(int(h | v | Qt::TextSingleLine));
    if (wrap) {
        ways.push_back(int(h | v | Qt::TextWordWrap));
        ways.push_back(int(h | v | Qt::TextWrapAnywhere));
    }
    const int lowest = std::min(start, kFloorPx);
    for (int px = start; px >= lowest; --px) {
        QFont candidate = font;
        candidate.setPixelSize(px);
        for (int flags : ways) {
            const Try t = Measure(candidate, f.area, flags, f.text);
            if (t.fits) {
                f.font = candidate;
                f.flags = flags;
                f.bounds = t.bounds;
                f.shrunk = px != start;
                return f;
            }
        }
    }
    QFont floor = font;
    floor.setPixelSize(lowest);
    f.font = floor;
    f.shrunk = true;
    if (fit == Fit::Amount) {
        // Part of a figure is a wrong figure.
        f.text = QStringLiteral("****");
        f.flags = ways.front();
        f.bounds = Measure(floor, f.area, f.flags, f.text).bounds;
        return f;
    }
    if (!wrap) {
        f.flags = ways.front();
        f.text = QFontMetricsF(floor).elidedText(f.text, Qt::ElideRight, f.area.width() - kSlack);
        f.bounds = Measure(floor, f.area, f.flags, f.text).bounds;
        return f;
    }
    // The longest beginning that fits, with "…".
    f.flags = ways.back();
    for (qsizetype n = f.text.size() - 1; n >= 0; --n) {
        const QString s = f.text.left(n) + QChar(0x2026);
        const Try t = Measure(floor, f.area, f.flags, s);
        if (t.fits || n == 0) {
            f.text = s;
            f.bounds = t.bounds;
            break;
        }
    }
    return f;
}

void DrawFitted(QPainter& p, const Fitted& f) {
    if (f.text.isEmpty())
        return;
    // Keeps the caller's font unchanged; the pen is the caller's own.
    p.save();
    p.setFont(f.font);
    p.drawText(f.area, f.flags, f.text);
    p.restore();
    if (const DrawObserver& o = Observer()) {
        const QTransform& t = p.transform();
        o(DrawnText{f.text, f.fit, t.mapRect(QRectF(f.box)), t.mapRect(f.bounds), f.font, f.flags,
                    t.mapRect(QRectF(f.area))});
    }
}

Fitted DrawFittedText(QPainter& p, const QRect& box, const QString& text, const QFont& font,
                      Fit fit, Qt::Alignment align, int margin) {
    const Fitted f = FitText(box, text, font, fit, align, margin);
    DrawFitted(p, f);
    return f;
}

void SetDrawObserver(DrawObserver observer) {
    Observer() = std::move(observer);
}

} // namespace zf::sheet

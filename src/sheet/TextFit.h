#pragma once
// Fitting a text to its box: every text of a sheet is drawn whole inside its box or, for an
// amount too wide even at the smallest font, as "****" — never cut. The same fit serves the
// screen, the printer and the PDF, since it measures in the painter's own units.
#include <QFont>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;

namespace zf::sheet {

// The smallest font a fit goes down to, in sheet pixels. At it a 15-character amount
// ("-99,999,999,999") takes 65 pixels, so it fits the narrowest amount box (77 pixels).
inline constexpr int kFloorPx = 8;

enum class Fit {
    Amount, // one line; "****" when it does not fit at the floor
    Line,   // one line; at the floor, what still does not fit ends in "…"
    Wrap,   // wrapped over lines (anywhere for Japanese text); at the floor, the last line ends
            // in "…"
};

struct Fitted {
    QString text; // as drawn: the text (trimmed), "****", or the elided text
    Fit fit = Fit::Line;
    QRect box;
    QFont font;
    int flags = 0; // the drawText flags
    QRect area;    // where the text is laid out: the box less its margins
    QRectF bounds; // the text's bounds as drawn, inside `area`
    bool shrunk = false;
};

// Chooses the largest font from `font`'s pixel size down to kFloorPx with which `text` lies
// inside `box` less `margin` pixels at the left and right (1 at the top and bottom for wrapped
// text). Alignment as drawText takes it; a single line is centred vertically.
Fitted FitText(const QRect& box, const QString& text, const QFont& font, Fit fit,
               Qt::Alignment align, int margin = 2);
// Draws a fitted text with the painter's pen (the box is not filled).
void DrawFitted(QPainter& p, const Fitted& fitted);
// Both at once; answers what was drawn.
Fitted DrawFittedText(QPainter& p, const QRect& box, const QString& text, const QFont& font,
                      Fit fit, Qt::Alignment align, int margin = 2);

// Every fitted text drawn while an observer is set is reported to it with the painter's
// transform applied to its box and bounds (device coordinates); for checking layouts.
struct DrawnText {
    QString text;
    Fit fit;
    QRectF box;    // the whole box, device coordinates
    QRectF bounds; // the text's bounds, device coordinates
    QFont font;
    int flags;
    QRectF area; // the layout area, device coordinates
};
using DrawObserver = std::function<void(const DrawnText&)>;
void SetDrawObserver(DrawObserver observer); // empty: none

} // namespace zf::sheet

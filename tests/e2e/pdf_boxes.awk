# Checks a PDF's words (pdftotext -bbox) against the boxes the statement painter drew them in
# (zanflor_e2e_boxes): every word inside the smallest box of its page that holds its centre and its
# text, with half a point to spare, and every amount found whole in its box.
#   awk -f pdf_boxes.awk BOXES BBOX_HTML
function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&amp;/, "\\&", s)
    return s
}
function attr(line, name,    m) {
    if (match(line, name "=\"[-0-9.]+\"")) {
        m = substr(line, RSTART + length(name) + 2, RLENGTH - length(name) - 3)
        return m + 0
    }
    return 0
}
NR == FNR {
    n++
    bp[n] = $1; bk[n] = $2; bx0[n] = $3; by0[n] = $4; bx1[n] = $5; by1[n] = $6
    t = $0
    sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ ?/, "", t)
    bt[n] = t
    next
}
/<page / { page++; next }
/<word / {
    x0 = attr($0, "xMin"); y0 = attr($0, "yMin"); x1 = attr($0, "xMax"); y1 = attr($0, "yMax")
    w = $0
    sub(/^.*">/, "", w); sub(/<\/word>.*$/, "", w)
    w = unescape(w)
    cx = (x0 + x1) / 2; cy = (y0 + y1) / 2
    best = 0
    for (i = 1; i <= n; i++) {
        if (bp[i] != page - 1 || cx < bx0[i] || cx > bx1[i] || cy < by0[i] || cy > by1[i])
            continue
        if (index(bt[i], w) == 0)
            continue
        area = (bx1[i] - bx0[i]) * (by1[i] - by0[i])
        if (!best || area < bestArea) { best = i; bestArea = area }
    }
    words++
    if (!best)
        next
    checked++
    if (bk[best] == "amount" && bt[best] == w)
        whole[best] = 1
    if (x0 < bx0[best] - 0.5 || x1 > bx1[best] + 0.5 || y0 < by0[best] - 0.5 || y1 > by1[best] + 0.5) {
        printf "page %d: [%s] at %.1f %.1f %.1f %.1f leaves its box %.1f %.1f %.1f %.1f\n", \
            page, w, x0, y0, x1, y1, bx0[best], by0[best], bx1[best], by1[best]
        bad++
    }
}
END {
    for (i = 1; i <= n; i++)
        if (bk[i] == "amount" && bt[i] != "****" && bt[i] != "" && !whole[i]) {
            printf "page %d: the amount [%s] is not whole in its box\n", bp[i] + 1, bt[i]
            bad++
        }
    printf "%d of %d words checked against their boxes\n", checked, words
    exit bad > 0 || checked < words / 2
}

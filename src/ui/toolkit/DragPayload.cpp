/*
 * Packs a drag into the program's own MIME format and turns it back into live objects at the drop.
 * NewDragMime and DragPayloadOf must stream the same fields in the same order. The names stay
 * plain text until PayloadSubject looks them up; PayloadEntries builds on that subject.
 */
#include "toolkit/DragPayload.h"

#include "model/AcntCls.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace zf {

namespace {

const char* const kMime = "application/x-zanflor-drag";

QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

std::string String(const QByteArray& b) {
    return std::string(b.constData(), size_t(b.size()));
}

// Climbs the owner chain starting at c itself; a null c, or a chain that ends before CurrentBook,
// gives false.
bool InCurrentBook(const TComponent* c) {
    for (; c; c = c->Owner())
        if (c == CurrentBook)
            return true;
    return false;
}

} // namespace

QMimeData* NewDragMime(const DragPayload& p) {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // The fixed-width casts must match the types DragPayloadOf extracts. The count goes before the
    // entries because it drives the reading loop.
    out << qint64(QCoreApplication::applicationPid()) << p.window << p.control << Bytes(p.subject)
        << qint32(p.entries.size());
    for (const DragEntry& e : p.entries)
        out << qint32(e.index) << Bytes(e.slipName);
    auto* mime = new QMimeData;
    mime->setData(kMime, data);
    return mime;
}

std::optional<DragPayload> DragPayloadOf(const QMimeData* mime) {
    if (!mime || !mime->hasFormat(kMime))
        return std::nullopt;
    QDataStream in(mime->data(kMime));
    qint64 pid = 0;
    DragPayload p;
    QByteArray subject;
    qint32 count = 0;
    in >> pid >> p.window >> p.control >> subject >> count;
    if (in.status() != QDataStream::Ok || pid != QCoreApplication::applicationPid() || count < 0)
        return std::nullopt;
    p.subject = String(subject);
    for (qint32 i = 0; i < count; ++i) {
        qint32 index = -1;
        QByteArray slip;
        in >> index >> slip;
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        p.entries.push_back({index, String(slip)});
    }
    return p;
}

TAcntSubject* PayloadSubject(const DragPayload& p) {
    if (p.subject.empty())
        return nullptr;
    auto* s = As<TAcntSubject>(FindModule(p.subject));
    // An entry found under the name must not pass for a subject, hence the second cast.
    return s && !As<TAllotNote>(s) && InCurrentBook(s) ? s : nullptr;
}

std::vector<TAllotNote*> PayloadEntries(const DragPayload& p) {
    std::vector<TAllotNote*> notes;
    TAcntSubject* s = PayloadSubject(p);
    if (!s)
        return notes;
    for (const DragEntry& e : p.entries) {
        if (e.index < 0 || e.index >= s->ComponentCount())
            continue;
        auto* note = As<TAllotNote>(s->Components(e.index));
        // The index alone can mislead once the list has shifted: if component 1 has gone since the
        // drag, index 3 now holds the former 4, which is left out when its slip has another name.
        if (note && note->Slip() && note->Slip()->Name() == e.slipName)
            notes.push_back(note);
    }
    return notes;
}

DragPayload SubjectDrag(const char* window, const char* control, const TAcntSubject* s) {
    DragPayload p;
    p.window = QLatin1String(window);
    p.control = QLatin1String(control);
    if (s)
        p.subject = s->Name();
    return p;
}

DragEntry EntryOf(const TAllotNote* note) {
    DragEntry e;
    e.index = note->ComponentIndex();
    if (note->Slip())
        e.slipName = note->Slip()->Name();
    return e;
}

} // namespace zf

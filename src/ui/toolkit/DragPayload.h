#pragma once
// What a drag between the program's windows carries: the window and control it came from and the
// subject (or the subject's entries) it moves, by component names that are resolved in the
// current book when dropped. Never a pointer: a drop from another process, or after the book was
// replaced, resolves to nothing.
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace zf {

class TAcntSubject;
class TAllotNote;

struct DragEntry {
    int index = -1;       // the note's place in its subject's owned list
    std::string slipName; // the component name of the note's slip, to check the place
};

struct DragPayload {
    QString window;                 // objectName of the source window, e.g. "SbjExplr"
    QString control;                // objectName of the source control, e.g. "TreeView1"
    std::string subject;            // component name of the subject dragged or shown
    std::vector<DragEntry> entries; // entries of that subject dragged from a ledger list

    bool From(const char* windowName, const char* controlName) const {
        return window == QLatin1String(windowName) && control == QLatin1String(controlName);
    }
};

QMimeData* NewDragMime(const DragPayload& payload);
// The payload of a drag started by this process, or nothing.
std::optional<DragPayload> DragPayloadOf(const QMimeData* mime);

// The dragged subject in CurrentBook, or null.
TAcntSubject* PayloadSubject(const DragPayload& payload);
// The dragged entries that still are where the drag found them (in payload order).
std::vector<TAllotNote*> PayloadEntries(const DragPayload& payload);
// For a drag's source: the payload of one subject, or of entries of one subject.
DragPayload SubjectDrag(const char* window, const char* control, const TAcntSubject* s);
DragEntry EntryOf(const TAllotNote* note);

} // namespace zf

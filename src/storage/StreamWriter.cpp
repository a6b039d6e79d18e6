// The writer of the component stream: every object's published properties by their table, then
// what it owns.
#include "storage/BookStream.h"

#include "storage/ValueStream.h"

#include <string>

namespace zf {

namespace {

// The reference text of target as seen from the root of the stream being written.
void ReferenceText(const TComponent& target, const TComponent& root, std::string& out) {
    // The reader resolves each form differently. "Slip1" is looked up among the root's own
    // components, and "Owner" falls back to the root itself when none of them has that name. A
    // dotted text, "Book2.Slip1" or "Book2.Owner", is kept pending. The root test comes before the
    // test for another owner, so a root that is itself owned still gives "Owner".
    const TComponent* owner = target.Owner();
    if (owner == &root) {
        out = target.Name();
    } else if (&target == &root) {
        out = "Owner";
    } else if (owner) {
        out = owner->Name();
        out += '.';
        out += target.Name();
    } else {
        out = target.Name();
        out += ".Owner";
    }
}

// Writes records in the shape ReadBody expects: class name, name, properties, end marker, owned
// components as nested records, end marker. Anything left out keeps the value the object has when
// it is read.
class StreamWriter {
public:
    StreamWriter(ValueWriter& w, const TComponent& root, const StreamEdits* edits = nullptr)
        : w_(w), root_(root), edits_(edits) {}

    void WriteObject(const TComponent& c) {
        w_.WriteShortString(c.ClassName());
        w_.WriteShortString(c.Name());
        WriteProps(c, "");
        // Left and Top are the unsigned 16-bit halves of DesignInfo.
        uint32_t design = uint32_t(c.DesignInfo());
        // A DesignInfo of 0x00200010 gives Left 16 and Top 32. A zero half is left out, and the
        // reader changes only the half it finds.
        if (uint16_t left = uint16_t(design)) {
            w_.WriteShortString("Left");
            w_.WriteInteger(left);
        }
        if (uint16_t top = uint16_t(design >> 16)) {
            w_.WriteShortString("Top");
            w_.WriteInteger(top);
        }
        // Closes the property list. It is needed even when no property was written, because the
        // reader takes the next bytes as the first child record.
        w_.WriteEndMarker();
        for (int i = 0, n = c.ComponentCount(); i < n; ++i) {
            // A component left out takes everything it owns with it. References to it from written
            // objects still go out unless the edits replace them.
            if (edits_ && !edits_->Keeps(*c.Components(i)))
                continue;
            if (i + kPrefetchFar < n)
                PrefetchReferenced(*c.Components(i + kPrefetchFar), false);
            if (i + kPrefetchNear < n)
                PrefetchReferenced(*c.Components(i + kPrefetchNear), true);
            WriteObject(*c.Components(i));
        }
        w_.WriteEndMarker();
    }

private:
    // The components referred to by siblings yet to be written (a note's slip) lie anywhere in
    // memory: ask for them, and then for their names, a few siblings ahead.
    static constexpr int kPrefetchFar = 16;
    static constexpr int kPrefetchNear = 8;
    static void PrefetchReferenced(const TComponent& c, bool names) {
        for (const PropInfo* p : c.ClassType().Props()) {
            if (p->kind != PropKind::Reference || !p->getObject)
                continue;
            // The near pass reads the target itself to find its name's bytes, so it runs eight
            // siblings after the far pass asked for that target.
            if (const TPersistent* target = p->getObject(c)) {
                if (!names)
                    __builtin_prefetch(target);
                else if (const auto* t = As<TComponent>(target))
                    __builtin_prefetch(t->Name().data());
            }
        }
    }

    void WriteName(const std::string& prefix, const char* name) {
        if (prefix.empty()) {
            w_.WriteShortString(name);
        } else {
            nameBuf_.assign(prefix);
            nameBuf_.append(name);
            w_.WriteShortString(nameBuf_);
        }
    }

    void WriteProps(const TPersistent& obj, const std::string& prefix) {
        for (const PropInfo* p : obj.ClassType().Props()) {
            // Properties without setter are not stored, except nested objects.
            if (!p->set && p->kind != PropKind::Object)
                continue;
            PropValue v;
            // The edits are asked about nested objects too, with the nested object as obj. A
            // replacement follows the same default rules, so a zero amount or an empty text
            // removes the entry.
            if (edits_ && edits_->Replaces(obj, *p, v)) {
                WriteValue(*p, prefix, v);
                continue;
            }
            // Strings and references with a direct getter skip the PropValue, which spares a copy
            // of each text.
            if (p->kind == PropKind::String && p->getString) {
                const std::string& str = p->getString(obj);
                if (!str.empty()) {
                    WriteName(prefix, p->name);
                    w_.WriteString(str);
                }
                continue;
            }
            if (p->kind == PropKind::Reference && p->getObject) {
                if (const TComponent* target = As<TComponent>(p->getObject(obj)))
                    WriteReference(prefix, p->name, *target);
                continue;
            }
            WriteValue(*p, prefix, p->get(obj));
        }
    }

    // One property entry by the rules of its kind (a value at its default is not written).
    void WriteValue(const PropInfo& pr, const std::string& prefix, const PropValue& v) {
        const PropInfo* p = &pr;
        {
            switch (p->kind) {
            case PropKind::Integer: {
                int64_t i = std::get<int64_t>(v);
                // Zero is dropped only where the property says so; otherwise it is written, so
                // that it overrides whatever the object starts with.
                if ((i == 0 && p->skipWhenZero) || (i < 0 && p->skipWhenNegative))
                    break;
                WriteName(prefix, p->name);
                w_.WriteInteger(int32_t(i));
                break;
            }
            case PropKind::Money: {
                int64_t units = std::get<Currency>(v).units;
                if (units == 0)
                    break;
                WriteName(prefix, p->name);
                w_.WriteMoneyUnits(units);
                break;
            }
            case PropKind::Float:
            case PropKind::Date: {
                double d = std::get<double>(v);
                if (d == 0)
                    break;
                WriteName(prefix, p->name);
                w_.WriteDouble(d);
                break;
            }
            case PropKind::String: {
                const std::string& s = std::get<std::string>(v);
                if (s.empty())
                    break;
                WriteName(prefix, p->name);
                w_.WriteString(s);
                break;
            }
            case PropKind::Enum: {
                int64_t i = std::get<int64_t>(v);
                // Ordinal 0 is written, unlike a zero amount. With three names, ordinals 0 to 2
                // are stored by name and any other value leaves no entry.
                if (!p->enumInfo || i < 0 || i >= int64_t(p->enumInfo->names.size()))
                    break; // no name to write
                WriteName(prefix, p->name);
                w_.WriteIdent(p->enumInfo->names[size_t(i)]);
                break;
            }
            case PropKind::Reference:
                if (const TComponent* target = As<TComponent>(std::get<TPersistent*>(v)))
                    WriteReference(prefix, p->name, *target);
                break;
            case PropKind::Object:
                // A nested object gets no record of its own. Its properties join the owner's list
                // under dotted names: prefix "A." and property "B" give "A.B.", which the reader
                // splits at the dots.
                if (const TPersistent* nested = std::get<TPersistent*>(v))
                    WriteProps(*nested, prefix + p->name + ".");
                break;
            }
        }
    }

    void WriteReference(const std::string& prefix, const char* propName, const TComponent& target) {
        ReferenceText(target, root_, textBuf_);
        // Tested before the name goes out, since a property name without a value would put the
        // reader out of step. An unnamed component owned by the root ends here.
        if (textBuf_.empty())
            return;
        WriteName(prefix, propName);
        w_.WriteIdent(textBuf_);
    }

    ValueWriter& w_;
    // Stays the top of the stream through the recursion, so reference texts are relative to it and
    // not to the record being written.
    const TComponent& root_;
    const StreamEdits* edits_;
    std::string nameBuf_;
    std::string textBuf_;
};

} // namespace

std::string WriteComponentStream(const TComponent& root) {
    ValueWriter w;
    w.WriteSignature();
    StreamWriter(w, root).WriteObject(root);
    return w.TakeBytes();
}

namespace {
// A book is saved again and again at much the same size: reserving what the last write needed
// spares the copies of a growing buffer.
size_t g_lastWriteSize = 0;
} // namespace

std::string WriteResourceStream(const TComponent& root, const StreamEdits& edits) {
    ValueWriter w;
    size_t lengthAt = w.BeginResourceHeader(root.ClassName());
    w.WriteSignature();
    StreamWriter(w, root, &edits).WriteObject(root);
    // The length is known only now. The reader refuses a stream whose root does not end exactly at
    // the length stated in the header.
    w.EndResourceHeader(lengthAt);
    return w.TakeBytes();
}

std::string WriteResourceStream(const TComponent& root) {
    ValueWriter w;
    // An eighth more leaves room for growth: after a write of 8,000,000 bytes, 9,000,000 are
    // reserved. The first call reserves nothing.
    w.Reserve(g_lastWriteSize + g_lastWriteSize / 8);
    size_t lengthAt = w.BeginResourceHeader(root.ClassName());
    w.WriteSignature();
    StreamWriter(w, root).WriteObject(root);
    w.EndResourceHeader(lengthAt);
    g_lastWriteSize = w.Position();
    return w.TakeBytes();
}

} // namespace zf

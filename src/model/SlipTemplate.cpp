/*
 * Makes templates and their lines streamable and looks them up in a book. A book holds its
 * templates, and a template its lines, as owned components, so their order is the owner's
 * component order and there is no second list to keep in step. The property tables let the stream
 * set each text through the setters; the classes must be registered before a book holding
 * templates is read.
 */
#include "model/SlipTemplate.h"

#include "model/ModuleRegistry.h"

namespace zf {

namespace {
template <class T> TComponent* Create(TComponent* owner) {
    return new T(owner);
}
} // namespace

const ClassInfo& TTemplateLine::StaticClass() {
    static const ClassInfo info = [] {
        using L = TTemplateLine;
        ClassInfo c{"TTemplateLine", &TDataComponent::StaticClass()};
        c.create = &Create<TTemplateLine>;
        // A line owns nothing and has only string properties, so removal notices do not concern
        // it; a template keeps the default because it owns its lines.
        c.mayOwn = false;
        c.ownProps = {
            MakeProp<&L::Debit, &L::SetDebit>("Debit", PropKind::String),
            MakeProp<&L::Amount, &L::SetAmount>("Amount", PropKind::String),
            MakeProp<&L::Credit, &L::SetCredit>("Credit", PropKind::String),
        };
        return c;
    }();
    return info;
}

// Lines and templates are unnamed: nothing refers to them.
TTemplateLine::TTemplateLine(TComponent* owner) : TDataComponent(owner) {
    SetName("");
}

const ClassInfo& TSlipTemplate::StaticClass() {
    static const ClassInfo info = [] {
        using T = TSlipTemplate;
        ClassInfo c{"TSlipTemplate", &TDataComponent::StaticClass()};
        c.create = &Create<TSlipTemplate>;
        c.ownProps = {
            MakeProp<&T::TemplateName, &T::SetTemplateName>("TemplateName", PropKind::String),
            MakeProp<&T::Summary, &T::SetSummary>("Summary", PropKind::String),
            MakeProp<&T::Partner, &T::SetPartner>("Partner", PropKind::String),
        };
        return c;
    }();
    return info;
}

TSlipTemplate::TSlipTemplate(TComponent* owner) : TDataComponent(owner) {
    SetName("");
}

std::vector<const TTemplateLine*> TSlipTemplate::Lines() const {
    std::vector<const TTemplateLine*> lines;
    for (int i = 0, n = ComponentCount(); i < n; ++i)
        if (const auto* l = As<TTemplateLine>(Components(i)))
            lines.push_back(l);
    return lines;
}

std::vector<TSlipTemplate*> SlipTemplates(const TAccountBook* book) {
    std::vector<TSlipTemplate*> out;
    if (book)
        for (int i = 0, n = book->ComponentCount(); i < n; ++i)
            if (auto* t = As<TSlipTemplate>(book->Components(i)))
                out.push_back(t);
    return out;
}

// Names are compared byte for byte, so case counts; of two templates with one name the first in
// the book's order answers, and a null book gives null.
TSlipTemplate* FindSlipTemplate(const TAccountBook* book, const std::string& name) {
    for (TSlipTemplate* t : SlipTemplates(book))
        if (t->TemplateName() == name)
            return t;
    return nullptr;
}

void InitSlipTemplateModel() {
    RegisterStreamClasses({&TSlipTemplate::StaticClass(), &TTemplateLine::StaticClass()});
}

} // namespace zf

/*
 * Describes two file dialogs to the stream reader so that their records become objects. The four
 * text properties sit on the abstract base; each concrete dialog names that base as its parent and
 * adds a factory. Registration must come before the read, or the reader reports the class as not
 * found and skips the record.
 */
#include "storage/SettingsFile.h"

#include "platform/Sjis.h"

namespace zf {

const ClassInfo& TFileDialog::StaticClass() {
    // Built on the first call and then kept: the reader caches class pointers and compares them by
    // address.
    static const ClassInfo info = [] {
        ClassInfo c("TFileDialog", &TComponent::StaticClass());
        c.ownProps = {
            MakeProp<&TFileDialog::DefaultExt, &TFileDialog::SetDefaultExt>("DefaultExt",
                                                                            PropKind::String),
            MakeProp<&TFileDialog::FileName, &TFileDialog::SetFileName>("FileName",
                                                                        PropKind::String),
            MakeProp<&TFileDialog::Filter, &TFileDialog::SetFilter>("Filter", PropKind::String),
            MakeProp<&TFileDialog::Title, &TFileDialog::SetTitle>("Title", PropKind::String),
        };
        c.mayOwn = false;
        return c;
    }();
    return info;
}

const ClassInfo& TOpenDialog::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c("TOpenDialog", &TFileDialog::StaticClass());
        c.create = [](TComponent* owner) -> TComponent* { return new TOpenDialog(owner); };
        c.mayOwn = false;
        return c;
    }();
    return info;
}

const ClassInfo& TSaveDialog::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c("TSaveDialog", &TFileDialog::StaticClass());
        c.create = [](TComponent* owner) -> TComponent* { return new TSaveDialog(owner); };
        c.mayOwn = false;
        return c;
    }();
    return info;
}

TFileDialog::TFileDialog(TComponent* owner) : TComponent(owner) {}

void TFileDialog::SetDesignDefaults() {
    fileName_ = "Data1.dfm";
    defaultExt_ = ".dfm";
    // The one text here beyond ASCII, hence sj; the title is left untouched.
    filter_ = sj("Zanflorデータファイル|*.dfm|すべてのファイル|*.*");
}

void RegisterSettingsClasses() {
    // TFileDialog is left out: it is abstract and has no create function.
    RegisterStreamClasses({&TOpenDialog::StaticClass(), &TSaveDialog::StaticClass()});
}

} // namespace zf

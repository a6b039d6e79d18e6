#pragma once
// The components of the settings file beside the setup module's own property: its two file
// dialogs as the file keeps them. The class names are written in the file.
#include "model/DataCmpo.h"

#include <string>

namespace zf {

// A file dialog as the settings file keeps it; texts are Shift-JIS.
class TFileDialog : public TComponent {
    ZF_CLASS(TFileDialog)
public:
    explicit TFileDialog(TComponent* owner);
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& s) { fileName_ = s; }
    const std::string& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const std::string& s) { defaultExt_ = s; }
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& s) { filter_ = s; }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& s) { title_ = s; }
    // "Data1.dfm", ".dfm", "Zanflorデータファイル|*.dfm|すべてのファイル|*.*".
    void SetDesignDefaults();

    // Whether the dialog asks for a file to write rather than one to read.
    virtual bool IsSave() const = 0;

private:
    std::string fileName_, defaultExt_, filter_, title_;
};

class TOpenDialog : public TFileDialog {
    ZF_CLASS(TOpenDialog)
public:
    using TFileDialog::TFileDialog;
    bool IsSave() const override { return false; }
};

class TSaveDialog : public TFileDialog {
    ZF_CLASS(TSaveDialog)
public:
    using TFileDialog::TFileDialog;
    bool IsSave() const override { return true; }
};

// Makes the dialogs known to the stream reader by their class names; may be called again.
void RegisterSettingsClasses();

} // namespace zf

// The application's windows, as start-up creates them: the order of this list is the order of the
// streams in the window-state file.
#include "AppWindows.h"

#include "entry/InvEdit.h"
#include "entry/SlpEdtFm.h"
#include "explorer/SbjExpFm.h"
#include "explorer/SbjMake.h"
#include "settlement/BSPanel.h"
#include "settlement/DPPanel.h"
#include "settlement/PLPanel.h"
#include "settlement/StlForm.h"

namespace zf {

namespace {

// Ties a window class to the global pointer it is reached by: the first function creates the
// window and stores it there, the second only clears the pointer and deletes nothing. The pointer
// is captured by reference, so both work on the global itself and not on its value at
// registration.
template <class T> WindowClass Entry(const char* cls, const char* name, T*& global) {
    return WindowClass{cls, name,
                       [&global]() -> FormState* {
                           // Assigned only after the constructor returns; code running inside it
                           // does not find the new window here yet.
                           global = new T();
                           return global;
                       },
                       [&global] { global = nullptr; }};
}

} // namespace

const std::vector<WindowClass>& ApplicationWindows() {
    static const std::vector<WindowClass> classes = {
        Entry<TSbjExplr>("TSbjExplr", "SbjExplr", SbjExplr),
        Entry<TBSPanelFm>("TBSPanelFm", "BSPanelFm", BSPanelFm),
        Entry<TDPPanelFm>("TDPPanelFm", "DPPanelFm", DPPanelFm),
        Entry<TPLPanelFm>("TPLPanelFm", "PLPanelFm", PLPanelFm),
        Entry<TSubjectMakeDlg>("TSubjectMakeDlg", "SubjectMakeDlg", SubjectMakeDlg),
        Entry<TSettleForm>("TSettleForm", "SettleForm", SettleForm),
        Entry<TSlipEdit>("TSlipEdit", "SlipEdit", SlipEdit),
        Entry<TInvEditFm>("TInvEditFm", "InvEditFm", InvEditFm),
    };
    return classes;
}

} // namespace zf

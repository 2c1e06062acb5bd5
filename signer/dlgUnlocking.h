// dlgUnlocking, the unlock dialog: the user picks a PKCS#12 key file with the browse button and
// types its password. The component has one, made at first use and kept while the component is
// loaded, so the boxes keep their contents from one signing call to the next unless cleared.
#pragma once

#include <string_view>

#include "platform/ui/form.h"

namespace signer {

class dlgUnlocking : public ui::Form {
public:
    // Control names.
    static constexpr std::string_view txtFilePath = "txtFilePath";
    static constexpr std::string_view txtPassword = "txtPassword";
    static constexpr std::string_view cmdBrowse = "cmdBrowse";
    static constexpr std::string_view cmdOK = "cmdOK";
    static constexpr std::string_view cmdCancel = "cmdCancel";

    dlgUnlocking();

    // True when the dialog was left with Cancel.
    bool cancel() const { return blnCancel; }
    // Sets the box to empty text; the old text is wiped from memory.
    void Clear(std::string_view box) { SetText(box, u""); }

private:
    friend class dlgUnlockingTestAccess;
    void Form_Load() override;
    void Form_Paint() override;
    void Change(std::string_view control) override;
    void Click(std::string_view control) override;

    void txtPassword_Change();
    void cmdBrowse_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    bool BothBoxesFilled() const;

    bool blnCancel = false;
};

// The component's dialog, made at first use.
dlgUnlocking& UnlockingDialog();
// Unloads it (wiping both boxes); the next use makes a fresh one.
void UnloadUnlockingDialog();

}  // namespace signer

// The "MSComDlg.CommonDialog" object: four properties through IDispatch; writing Action 1 shows
// the Open dialog through the UI service.
#pragma once

#include <string>

#include "platform/com/interfaces.h"
#include "platform/com/types.h"
#include "platform/com_services/dispatch_object.h"

namespace commondialog {

class CommonDialog : public com::DispatchObject<IDispatch> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override;

private:
    HRESULT Get(DISPID id, VARIANT* result);
    // value is already converted to the property's type.
    HRESULT Put(DISPID id, const VARIANT& value, EXCEPINFO* excepInfo);
    void ShowOpen();

    std::u16string fileName_;
    std::u16string filter_;
    LONG flags_ = 0;
    short action_ = 0;
};

}  // namespace commondialog

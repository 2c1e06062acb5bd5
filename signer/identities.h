// The component's identities, as hosts, the registration and the type library know them.
#pragma once

#include "platform/com/interfaces.h"
#include "platform/com/types.h"

namespace signer_ids {
inline const GUID kTypeLibId = MakeGuid("{3C0AFC1F-86DE-4350-AB5B-91621BD1D449}");   // signer
inline const CLSID kClassClsid = MakeGuid("{6A64B17F-E037-4EB0-AEB8-BE64DE3D2DAE}");  // clsXMLsigning
inline const IID kInterfaceIid = MakeGuid("{36874ADA-0086-4198-9B19-508383382DB7}");  // _clsXMLsigning
inline constexpr const char* kProgId = "signer.clsXMLsigning";
inline constexpr const char* kClassName = "clsXMLsigning";
inline constexpr const char* kSource = "signer";  // names the component in a failed call

// The version of the type library and of the class registration (1.0).
inline constexpr WORD kVerMajor = 1;
inline constexpr WORD kVerMinor = 0;

// The members of _clsXMLsigning.
inline constexpr DISPID dispidSetTRaceFlag = 0x60030000;
inline constexpr DISPID dispidXMLSign = 0x60030001;
inline constexpr DISPID dispidGetErrorCode = 0x60030002;
}  // namespace signer_ids

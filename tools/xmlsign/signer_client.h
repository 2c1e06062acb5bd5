// The client's view of the signer component's public class, as a host drives it late-bound.
#pragma once

#include "platform/com/types.h"

namespace signer_client {

inline constexpr const char* kProgId = "signer.clsXMLsigning";

inline constexpr DISPID kDispSetTraceFlag = 0x60030000;
inline constexpr DISPID kDispXmlSign = 0x60030001;
inline constexpr DISPID kDispGetErrorCode = 0x60030002;

}  // namespace signer_client

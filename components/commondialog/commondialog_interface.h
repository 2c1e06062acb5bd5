// The client's view of "MSComDlg.CommonDialog", the Open-file dialog class. It has four
// properties, read and written through IDispatch by name or by DISPID:
//   FileName  string  the proposed name before the dialog, the chosen path after it; empty after a
//                     cancelled dialog (or one that could not be shown)
//   Filter    string  "description|pattern|description|pattern..."
//   Flags     long    OFN_* flags (platform/ui/open_file.h)
//   Action    short   writing 1 shows the Open dialog modally; no other action is served
#pragma once

#include "platform/com/types.h"

namespace commondialog {

inline constexpr const char* kProgId = "MSComDlg.CommonDialog";
inline constexpr const char* kClsid = "{75AAFD57-F25C-43B5-8418-A287B60FCD6F}";

inline constexpr DISPID kDispFileName = 1;
inline constexpr DISPID kDispFilter = 2;
inline constexpr DISPID kDispFlags = 3;
inline constexpr DISPID kDispAction = 4;

// The value of Action that shows the Open dialog.
inline constexpr short kActionOpen = 1;

}  // namespace commondialog

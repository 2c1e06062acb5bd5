// The unlock dialog's template: geometry in twips, fonts and colours as designed.
#pragma once

#include "platform/ui/dialog_template.h"

namespace signer {

ui::DialogTemplate UnlockingDialogTemplate();

}  // namespace signer

// How xmlsign sign lets the dialogs be answered: by a person through the UI that CHEQUESIGN_UI
// chooses, with the key file already chosen when --key-file names it, or without a person from
// --pin-fd/--pin-file and --password-fd/--password-file. The dialogs are always shown by the same
// code: the answers are a UI script held in memory, typed and clicked like a person's.
#pragma once

#include <string>

#include "tools/xmlsign/sign_options.h"

namespace xmlsign {

// Sets the answers up for the signing that follows; "" on success, otherwise the problem and what
// to do about it (nothing can be shown, a secret that cannot be read).
std::string PrepareAnswers(const SignOptions& o);

// Whether the answers given without a person were used up (a wrong PIN or password asks again).
bool AnswersRanOut(const SignOptions& o);

}  // namespace xmlsign

// The checks of xmlsign doctor. None asks for or prints a PIN, and none logs in to a token.
#pragma once

#include "tools/xmlsign/doctor_report.h"

namespace xmlsign {

// The registry prefix, and every class that signing needs: registered with a module file that
// exists, loads and serves classes.
void CheckRegistration(DoctorReport& report);
// The SigningComponent value, the Cryptoki module it names, its slots and tokens, the signing
// mechanism and the certificates readable before login.
void CheckToken(DoctorReport& report);
// The modules p11-kit knows (its proxy among them), each with the command that points
// SigningComponent at it.
void CheckP11Kit(DoctorReport& report);

}  // namespace xmlsign

// The checks of xmlsign doctor. None asks for or prints a PIN, and none logs in to a token.
#pragma once

#include <string>

#include "tools/xmlsign/doctor_report.h"

namespace xmlsign {

// The machine scope and the user scope (path, owner, whether this user may read and write each),
// the key store, and where the signer's logs go.
void CheckScopes(DoctorReport& report);
// Every class that signing needs: registered with a module file that
// exists, loads and serves classes.
void CheckRegistration(DoctorReport& report);
// The SigningComponent value, the Cryptoki module it names, its slots and tokens, the signing
// mechanism and the certificates readable before login.
void CheckToken(DoctorReport& report);
// The modules p11-kit knows (its proxy among them), each with the command that points
// SigningComponent at it.
void CheckP11Kit(DoctorReport& report);
// The end of a line that finds the Cryptoki module unusable: the command that points
// SigningComponent at p11-kit's proxy, or at a module of the administrator's choice.
std::string ChooseModuleCommand();

}  // namespace xmlsign

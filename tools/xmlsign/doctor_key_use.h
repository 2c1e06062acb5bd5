// xmlsign doctor: whether the token's keys may sign with CKM_SHA1_RSA_PKCS, as far as the token
// shows it before login. A key made for other uses (a TPM-backed token's own tool, pkcs11-tool
// --allowed-mechanisms) may refuse the mechanism the control signs with although the token offers
// it; its public key or certificate object, under the same CKA_ID, shows CKA_ALLOWED_MECHANISMS.
#pragma once

#include <string>

#include "common/cryptoki.h"
#include "tools/xmlsign/doctor_report.h"

namespace xmlsign {

struct ObjectCalls {
    CK_C_FindObjectsInit findInit;
    CK_C_FindObjects find;
    CK_C_FindObjectsFinal findFinal;
    CK_C_GetAttributeValue getAttribute;
};

// One line per key whose allowed mechanisms show: OK when they hold CKM_SHA1_RSA_PKCS; FAIL when
// they do not and no other key shows, WARN when another key may still sign. Nothing when no object
// shows them. module: the Cryptoki module, for the command that fixes it.
void ReportAllowedMechanisms(DoctorReport& report, const ObjectCalls& calls, CK_SESSION_HANDLE session,
                             const std::string& module);

}  // namespace xmlsign

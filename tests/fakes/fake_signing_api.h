// Script interface of the test double of the Signing control. Tests load the module that is
// registered under the control's class identifier and call these to choose the answers and
// failures of its members and to read the calls it received.
#pragma once

extern "C" {
// Back to the start: openSession and closeSession answer true, signing "U0lH", getCertificate
// "Q0VSVA==", getErrorCode "0"; no member fails; empty log; no instance counted.
typedef void (*fake_signing_reset_fn)(void);
// The member's answer from now on: text (null for a null string); openSession and closeSession
// answer true exactly when the text is "True".
typedef void (*fake_signing_answer_fn)(int dispid, const char* text);
// Every later call of the member fails with DISP_E_EXCEPTION, its EXCEPINFO carrying scode and
// description; scode 0 lets the member work again.
typedef void (*fake_signing_fail_fn)(int dispid, long scode, const char* description);
// Instances alive now, and instances created since the reset.
typedef long (*fake_signing_count_fn)(void);
// One line per event, "<instance>:<event>", instances numbered from 1: "created", a member's
// name with its arguments ("&" marks a text passed by reference), "released".
typedef const char* (*fake_signing_log_fn)(void);
}

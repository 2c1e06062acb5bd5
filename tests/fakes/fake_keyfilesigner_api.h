// Script interface of the test double of the key-file signer class. Tests load the module that
// is registered under the class identifier and call these to choose its answers and read the
// calls it received.
#pragma once

extern "C" {
// Back to the start: every call answers 0; no failure; empty log; no instance counted.
typedef void (*fake_keyfilesigner_reset_fn)(void);
// The answers of the next calls, one per call, separated by ","; the last one repeats. An answer
// that is a number in the 16-bit range comes back as VT_I2, anything else as text. On an answer
// of 0 the double writes <base name>.cer holding its certificate (DER) and <base name>.sig holding
// its RSA-SHA1 signature of the text's code-page bytes.
typedef void (*fake_keyfilesigner_answer_fn)(const char* answers);
// From now on the call fails with DISP_E_EXCEPTION carrying scode and description (0: works again).
typedef void (*fake_keyfilesigner_fail_fn)(long scode, const char* description);
// From now on the call leaves this text in the base name argument (null: the name is left alone).
typedef void (*fake_keyfilesigner_rename_fn)(const char* baseName);
// From now on (on != 0) the signature written is of other bytes than the text's.
typedef void (*fake_keyfilesigner_forge_fn)(int on);
// Instances alive now, and instances created since the reset.
typedef long (*fake_keyfilesigner_count_fn)(void);
// One line per call, "<instance>:<path>|<password>|<base name>", instances numbered from 1.
typedef const char* (*fake_keyfilesigner_log_fn)(void);
}

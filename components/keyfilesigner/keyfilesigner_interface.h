// The client's view of the key-file signer class: a PKCS#12 key file signs a text, and the
// signature and certificate land in two files in the current directory.
//
// One method, DISPID 1, through IDispatch::Invoke with four positional arguments:
//   1 the text to sign             string by reference (its ANSI code-page bytes are signed)
//   2 the key file path            string
//   3 the key file's password      string
//   4 the base name of the files   string by reference
// It returns a 16-bit integer (VT_I2), one of the results below. On 0 it has written
// <base name>.sig (the raw RSA-SHA1 PKCS#1 v1.5 signature) and <base name>.cer (the certificate,
// DER) in the current directory, owner-only; on any other result neither file is left by it.
// The first RSA key of the file that a certificate of the file goes with signs. Where no retry can
// help, the call fails (DISP_E_EXCEPTION) with a description that says why: a key file that holds
// no RSA key ("the key file holds no RSA key (it holds an EC P-256 key)"), a current directory
// that others can change, or files that cannot be written there; neither file is then left.
#pragma once

#include "platform/com/types.h"

namespace keyfilesigner {

inline constexpr const char* kProgId = "KeyFileSigner.PKCS12";
inline constexpr const char* kClsid = "{EE0BB5BF-B394-4DAB-8E46-ED79F8DEC75B}";
inline constexpr const char* kIid = "{56EB335C-8077-46D9-9ADA-B57712A32DD1}";

inline constexpr DISPID kDispSign = 1;
inline constexpr const char* kSignName = "Sign";

// Results of the method.
inline constexpr short kSignOk = 0;
// The key file is missing, unreadable, not PKCS#12, or holds no RSA key with its certificate.
inline constexpr short kSignBadKeyFile = 101;
// The password does not open the key file.
inline constexpr short kSignBadPassword = 102;
// The signature could not be made.
inline constexpr short kSignFailed = 105;
// The base name is empty or holds "/" or NUL (its files would land in another folder).
inline constexpr short kSignBadBaseName = 106;

}  // namespace keyfilesigner

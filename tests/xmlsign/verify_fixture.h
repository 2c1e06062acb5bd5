// The fixture of the xmlsign verify tests: a CA with a signer certificate it issued and a
// self-signed certificate of another key (made once), and wrappers that the component's own steps
// build, signed with the signer's key as the key-file signer signs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/signer/xmlsigning_fixture.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace verify_fixture {

class Keys {
public:
    Keys();
    std::string Path(const std::string& name) const { return dir_.str() + "/" + name; }
    // The certificate as the X509Certificate element holds it: base64 of the DER bytes.
    std::string CertificateBase64(const std::string& name) const;

private:
    testing_support::TempDir dir_;
};

const Keys& TheKeys();

// RSA-SHA1 PKCS #1 v1.5 over the bytes with the PEM key in keyFile, as base64.
std::string SignBase64(const std::string& keyFile, const std::string& bytes);
// text with its first `from` replaced; throws when there is none.
void ReplaceOnce(std::string& text, const std::string& from, const std::string& to);
std::string Between(const std::string& text, const std::string& open, const std::string& close);

class XmlsignVerify : public XmlSigningTest {
protected:
    // The wrapper of the document, signed as the key-file signer signs: SignedInfo's ANSI bytes.
    std::string Wrapper(std::u16string document, const std::string& certificate = "signer.pem",
                        const std::string& key = "signer.key");
    testing_support::CommandResult Verify(const std::string& wrapper, const std::string& options = "");

    const std::u16string cheque_ =
        u"<cheque no=\"17\">\r\n  <payee>Ann M\u00FCller</payee>\r\n  <amount>12.50</amount>\r\n</cheque>";
};

}  // namespace verify_fixture

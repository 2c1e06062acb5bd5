// xmlsign verify: checks a signed document the way its receiver must, one check after another,
// and names the first that fails.
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "platform/text/codepage.h"
#include "signer/digest_rule/digest_rule.h"
#include "signer/digest_rule/xml_signature_ns.h"
#include "tools/xmlsign/certificate.h"
#include "tools/xmlsign/command_line.h"
#include "tools/xmlsign/document_reading.h"
#include "tools/xmlsign/exit_codes.h"
#include "tools/xmlsign/subcommands.h"
#include "tools/xmlsign/text_files.h"
#include "tools/xmlsign/time_text.h"
#include "tools/xmlsign/wrapper.h"

namespace xmlsign {

namespace {

struct VerifyOptions {
    std::string file = "-";
    std::string trusted;
    std::time_t at = 0;
};

void Line(const std::string& label, const std::string& value) {
    std::printf("%-9s %s\n", (label + ":").c_str(), value.c_str());
}

// The checks of a signed document; each returns the reason it fails, or "".
class Verification {
public:
    explicit Verification(const VerifyOptions& o) : o_(o) {}

    std::string Run(std::u16string_view wrapper) {
        std::string reason;
        std::optional<WrapperParts> parts = SplitWrapper(wrapper, &reason);
        if (!parts) return reason;
        if (!(reason = Algorithms(*parts)).empty()) return reason;
        if (!(reason = Reference(*parts)).empty()) return reason;
        if (!(reason = Digest(*parts)).empty()) return reason;
        std::string difference = ReadingDifference(parts->document);
        if (!difference.empty()) return "the document reads differently from what was signed: " + difference;
        std::optional<std::string> der = DecodeBase64(parts->signature.certificate);
        std::optional<Certificate> certificate = der ? Certificate::FromDer(*der) : std::nullopt;
        if (!certificate) return "the X509Certificate element holds no readable certificate";
        Describe(*certificate);
        if (!(reason = Signature(*parts, *certificate)).empty()) return reason;
        if (!(reason = Validity(*certificate)).empty()) return reason;
        if (!o_.trusted.empty()) {
            std::string chain = certificate->ChainError(o_.trusted, o_.at);
            if (!chain.empty()) return "the certificate is not trusted by " + o_.trusted + ": " + chain;
            Line("chain", "trusted by " + o_.trusted);
        }
        return "";
    }

private:
    static std::string Algorithms(const WrapperParts& p) {
        const std::u16string ns(signer::kXmlSignatureNamespace);
        if (p.signature.signatureMethod != ns + std::u16string(signer::kSignatureAlgorithmName))
            return "SignatureMethod names \"" + text::ToUtf8(p.signature.signatureMethod) + "\", not RSA-SHA1";
        if (p.signature.digestMethod != ns + std::u16string(signer::kDigestAlgorithmName))
            return "DigestMethod names \"" + text::ToUtf8(p.signature.digestMethod) + "\", not SHA-1";
        return "";
    }

    static std::string Reference(const WrapperParts& p) {
        if (!p.documentHasId) return "the signed document's root element has no Id attribute";
        if (p.signature.referenceUri != p.documentId)
            return "the Reference URI \"" + text::ToUtf8(p.signature.referenceUri) + "\" does not name the document's root (its Id is \"" +
                   text::ToUtf8(p.documentId) + "\")";
        return "";
    }

    static std::string Digest(const WrapperParts& p) {
        std::optional<std::u16string> digest = signer::DigestValueOf(p.document);
        if (!digest)
            return "the signed document holds a character that code page " + std::to_string(GetACP()) +
                   " cannot represent, so it cannot have been signed under it";
        if (*digest != p.signature.digestValue)
            return "the digest does not match: the document was changed after signing (its digest is " +
                   text::ToUtf8(*digest) + ", DigestValue holds " + text::ToUtf8(p.signature.digestValue) + ")";
        return "";
    }

    static std::string Signature(const WrapperParts& p, const Certificate& certificate) {
        std::optional<std::string> signature = DecodeBase64(p.signature.signatureValue);
        if (!signature) return "the SignatureValue element holds no base64 text";
        std::string bytes;
        if (!signer::DigestBytes(p.signature.signedInfo, &bytes))
            return "SignedInfo holds a character that code page " + std::to_string(GetACP()) + " cannot represent";
        std::string keyError;
        if (!certificate.VerifiesRsaSha1(bytes, *signature, &keyError))
            return keyError.empty() ? "the signature does not match SignedInfo with the certificate's key" : keyError;
        return "";
    }

    std::string Validity(const Certificate& c) const {
        if (c.NotAfter() < o_.at) return "the certificate expired on " + FormatTime(c.NotAfter()) + " (checked at " + FormatTime(o_.at) + ")";
        if (c.NotBefore() > o_.at)
            return "the certificate is not valid before " + FormatTime(c.NotBefore()) + " (checked at " + FormatTime(o_.at) + ")";
        return "";
    }

    static void Describe(const Certificate& c) {
        Line("signer", c.Subject());
        Line("issuer", c.Issuer());
        Line("serial", c.Serial());
        Line("validity", FormatTime(c.NotBefore()) + " to " + FormatTime(c.NotAfter()));
    }

    const VerifyOptions& o_;
};

}  // namespace

int RunVerify(const std::vector<std::string>& args) {
    ParsedArgs parsed;
    std::string error;
    if (!ParseArgs(args, {"--trusted", "--at", "--codepage"}, {}, &parsed, &error)) return UsageError("verify", error);
    if (parsed.operands.size() > 1) return UsageError("verify", "give one FILE");
    VerifyOptions o;
    if (!parsed.operands.empty()) o.file = parsed.operands[0];
    o.trusted = parsed.Get("--trusted");
    o.at = std::time(nullptr);
    if (parsed.Has("--at")) {
        std::optional<std::time_t> at = ParseTime(parsed.Get("--at"));
        if (!at) return UsageError("verify", "--at needs a time such as 2030-01-31 or 2030-01-31T12:00:00Z");
        o.at = *at;
    }
    if (parsed.Has("--codepage")) {
        const std::string cp = parsed.Get("--codepage");
        if (cp.empty() || cp.find_first_not_of("0123456789") != std::string::npos || cp.size() > 5 ||
            !SetACP(static_cast<UINT>(std::stoul(cp))))
            return UsageError("verify", "unknown code page " + cp);
    }

    std::optional<std::u16string> wrapper = ReadText(o.file, &error);
    if (!wrapper) {
        std::fprintf(stderr, "xmlsign: %s\n", error.c_str());
        return kExitFailed;
    }
    std::string reason = Verification(o).Run(*wrapper);
    std::fflush(stdout);
    if (!reason.empty()) {
        std::printf("not valid: %s\n", reason.c_str());
        std::fprintf(stderr, "xmlsign: %s: %s\n", DisplayName(o.file).c_str(), reason.c_str());
        return kExitFailed;
    }
    std::printf("valid\n");
    return kExitOk;
}

}  // namespace xmlsign

// CreateRefernceElement: the Id, the replaced document, the digest rule and the failure paths.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstdio>
#include <filesystem>
#include <regex>

#include "platform/com/hresult_text.h"
#include "platform/crypt/provider.h"
#include "platform/registry/registry.h"
#include "platform/runtime/rnd.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "platform/xml/dom_interfaces.h"
#include "common/digest_rule.h"
#include "signer/globals.h"
#include "signer/reference_parts.h"
#include "tests/signer/xmlsigning_fixture.h"
#include "tests/support/run_command.h"

namespace {

namespace fs = std::filesystem;
using XmlSigningReference = XmlSigningTest;

// The Id attribute values of a serialization.
std::vector<std::string> IdValues(const std::string& xml) {
    // Captures the value of every double-quoted Id attribute that follows a space, in document
    // order.
    static const std::regex kId(" Id=\"([^\"]*)\"");
    std::vector<std::string> values;
    for (std::sregex_iterator it(xml.begin(), xml.end(), kId), end; it != end; ++it) values.push_back((*it)[1]);
    return values;
}

std::string UriOf(const std::string& reference) {
    // Matches only a URI at the very start of the Reference element. A missing URI yields a marker
    // text that can never equal an Id.
    static const std::regex kUri("^<Reference URI=\"([^\"]*)\">");
    std::smatch match;
    return std::regex_search(reference, match, kUri) ? match[1].str() : "(no URI)";
}

// A context handle of a probe container; handles come from one counter, so every context made
// between two probes has a handle between theirs.
HCRYPTPROV Probe() {
    HCRYPTPROV context = 0;
    // The first probe creates the container. Later probes find it already there and open it
    // instead.
    if (!CryptAcquireContextA(&context, "Probe", MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET)) {
        EXPECT_TRUE(CryptAcquireContextA(&context, "Probe", MS_DEF_PROV_A, PROV_RSA_FULL, 0));
    }
    return context;
}

// A handle counts as live if a SHA-1 hash can still be created on it.
bool IsLiveContext(HCRYPTPROV handle) {
    HCRYPTHASH hash = 0;
    if (!CryptCreateHash(handle, CALG_SHA1, 0, 0, &hash)) return false;
    CryptDestroyHash(hash);
    return true;
}

// The expected texts fit truncating r × 10,000,000 + 1,000,000. For example, 0.5 gives 6,000,000,
// and the largest fraction gives 10,999,999.4, which truncates to 10,999,999.
TEST(ReferenceParts, IdTextFromTheFraction) {
    struct Case {
        float r;
        const char16_t* id;
    };
    const Case cases[] = {
        {0.0f, u"#1000000"},
        {0.5f, u"#6000000"},
        {0.9f, u"#9999999"},  // 0.9f lies just below 0.9: still 7 digits
        {0.95f, u"#10499999"},  // and 0.95f just below 0.95: 8 digits
        {1.0f - 1.0f / 16777216.0f, u"#10999999"},  // the largest fraction the generator gives
    };
    for (const Case& c : cases) EXPECT_EQ(signer::ReferenceIdFor(c.r), c.id) << c.r;
}

// Only a CR followed by an LF is removed. "\r\r\n" keeps its first CR, and "\n\r" is left alone.
TEST(ReferenceParts, OnlyCrLfPairsAreRemoved) {
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"", u""},           {u"a\r\nb", u"ab"},      {u"\r\n\r\n", u""},
        {u"\r\r\n", u"\r"},   {u"\r\n\n", u"\n"},      {u"\n\r", u"\n\r"},
        {u"a\rb\nc", u"a\rb\nc"}, {u"x\r", u"x\r"},
    };
    for (const Case& c : cases) EXPECT_EQ(common::WithoutCrLfPairs(c.text), c.expected) << Utf8(c.text);
}

// The digest rule runs over a large text in blocks; a CR LF pair or a surrogate pair across the
// edge of a block must digest as the whole text would.
TEST(ReferenceParts, DigestOfALargeTextIsTheDigestOfTheWholeText) {
    // Saves the code page so it can be restored once the cases have changed it.
    const UINT saved = GetACP();
    struct Case {
        const char* name;
        UINT codePage;
        size_t before;  // characters in front of the pair
        std::u16string pair;
    };
    const Case cases[] = {
        {"CR LF across the edge", 1252, 65535, u"\r\n"},
        {"CR LF right at the edge", 1252, 65536, u"\r\n"},
        {"lone CR at the edge", 1252, 65535, u"\r"},
        {"surrogate pair across the edge", 65001, 65535, u"\U0001F600"},
        {"CR before a CR LF pair at the edge", 1252, 65535, u"\r\r\n"},
        {"CR before a surrogate pair at the edge", 65001, 65535, u"\r\U0001F600"},
        {"CR LF across the edge after a surrogate pair", 65001, 65533, u"\U0001F600\r\n"},
        {"short text", 1252, 3, u"\r\n"},
    };
    for (const Case& c : cases) {
        // Code page 65001 is used where a surrogate pair has to map to bytes. Code page 1252
        // covers the é filler.
        ASSERT_TRUE(SetACP(c.codePage));
        // With 65535 'a's in front, the pair starts on the last unit before the block edge that
        // the case names refer to. The 70,000 é's after it make sure a further block follows.
        const std::u16string text = std::u16string(c.before, u'a') + c.pair + std::u16string(70000, u'\u00E9');
        std::string bytes;
        // The expected value comes from the whole text converted at once, hashed and encoded
        // outside DigestValueOf.
        ASSERT_TRUE(common::DigestBytes(common::WithoutCrLfPairs(text), &bytes)) << c.name;
        unsigned char digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
        EXPECT_EQ(common::DigestValueOf(text),
                  common::Base64OfBytes(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest)))
            << c.name;
    }
    ASSERT_TRUE(SetACP(1252));
    // A character with no ANSI form makes DigestValueOf return nullopt, even when it sits past the
    // first 70,000 characters.
    EXPECT_EQ(common::DigestValueOf(std::u16string(70000, u'a') + u"\u65E5"), std::nullopt);
    SetACP(saved);
}

TEST_F(XmlSigningReference, IdGoesOnTheRootAndIntoTheReference) {
    // A hash sign, then 7 or 8 digits, with no leading zero.
    static const std::regex kIdForm("#[1-9][0-9]{6,7}");
    // Twenty calls cover many random Ids with the same checks.
    for (int call = 0; call < 20; ++call) {
        // The old single-quoted Id is replaced in place. The serializer writes it in double quotes
        // and keeps a="1" after it.
        std::u16string document = u"<doc Id='old' a='1'>x</doc>";
        const std::string reference = Utf8(Access::CreateRefernceElement(signing_, document));
        const std::string id = Utf8(Access::ReferenceId(signing_));
        EXPECT_TRUE(std::regex_match(id, kIdForm)) << id;
        EXPECT_EQ(Utf8(document), "<doc Id=\"" + id + "\" a=\"1\">x</doc>");
        EXPECT_EQ(IdValues(Utf8(document)), std::vector<std::string>{id});
        EXPECT_EQ(UriOf(reference), id);
    }
    EXPECT_EQ(signer::glngErrorNumber, 0);
}

TEST_F(XmlSigningReference, FirstIdOfAProcessIsAlwaysTheSame) {
    testing_support::TempDir logs;
    // Each run is a process of its own. Two equal outputs show that the first Id depends only on a
    // fresh generator.
    auto run = [&logs] {
        testing_support::CommandResult r =
            testing_support::RunCommand(std::string(FIRST_ID_HELPER) + " " + logs.str());
        EXPECT_EQ(r.status, 0) << r.out;
        return r.out;
    };
    const std::string first = run();
    EXPECT_EQ(run(), first);
    runtime::ResetRndForTesting();
    // Resetting the generator in this process must give the same Id the helper printed, followed
    // by its newline.
    EXPECT_EQ(first, Utf8(signer::ReferenceIdFor(runtime::Rnd())) + "\n");
}

TEST_F(XmlSigningReference, VerifierFindsTheDigestOfTheWrappedDocument) {
    struct Case {
        const char* name;
        const char* source;
    };
    const Case cases[] = {
        {"plain", "<doc a=\"1\">text</doc>"},
        {"CR LF pairs and lone LF", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE doc>\r\n<doc>\r\n  <line>a&#13;b</line>\n"
                                    "  <\xC3\xA9t\xC3\xA9/>\n</doc>\r\n"},
        {"declaration and DOCTYPE", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE doc [<!ENTITY e \"x\">]>"
                                    "<doc>&e;</doc>"},
    };
    for (const Case& c : cases) {
        std::u16string document = text::FromUtf8(c.source);
        const std::string wrapper = Utf8(SignedDocument(document));
        ASSERT_FALSE(wrapper.empty()) << c.name;
        const std::string wrapped = DocumentInWrapper(wrapper);
        EXPECT_EQ(wrapped, Utf8(document)) << c.name;
        const std::string digest = DigestValueIn(wrapper);
        EXPECT_EQ(digest, VerifierDigest(wrapped)) << c.name;
        // A 20-byte SHA-1 digest encodes to 28 Base64 characters, with one '=' at the end.
        EXPECT_EQ(digest.size(), 28u) << c.name;
        EXPECT_EQ(digest.find('='), 27u) << c.name;
    }
    // The serialization of the second case keeps CR LF pairs between its top-level nodes and the
    // lone LFs of its content; the third keeps its prolog right after the wrapper's tag.
    std::u16string document = text::FromUtf8(cases[1].source);
    const std::string wrapped = DocumentInWrapper(Utf8(SignedDocument(document)));
    EXPECT_EQ(wrapped.rfind("<?xml version=\"1.0\"?>\r\n<!DOCTYPE doc>\r\n<doc Id=\"", 0), 0u) << wrapped;
    EXPECT_NE(wrapped.find("\n  <line>a&#13;b</line>\n"), std::string::npos) << wrapped;
    document = text::FromUtf8(cases[2].source);
    const std::string wrapper = Utf8(SignedDocument(document));
    EXPECT_EQ(wrapper.rfind("<XMLDigitalSignature><?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE doc [\n"
                            "<!ENTITY e \"x\">\n]>\r\n<doc Id=\"",
                            0),
              0u)
        << wrapper;
    EXPECT_EQ(signer::glngErrorNumber, 0);
}

TEST_F(XmlSigningReference, ProviderThatCannotBeOpenedLeavesTheDocumentReplaced) {
    // A key store file that cannot be read makes the provider step fail with 901. By then the
    // document is already replaced, and no error log is written.
    testing_support::WriteFile(prefix_.dir().path() / "keys", "not a key store");
    std::u16string document = u"<doc/>";
    EXPECT_EQ(Access::CreateRefernceElement(signing_, document), u"");
    EXPECT_EQ(signer::glngErrorNumber, 901);
    EXPECT_EQ(Utf8(document), "<doc Id=\"" + Utf8(Access::ReferenceId(signing_)) + "\"/>");
    EXPECT_FALSE(fs::exists(ErrorLogPath()));
}

TEST_F(XmlSigningReference, DigestSessionEndsOnEveryPath) {
    struct Case {
        const char16_t* document;
        LONG status;
    };
    // Under code page 1252 the Japanese text has no ANSI form, so the digest fails (902).
    const Case cases[] = {{u"<doc/>", 0}, {u"<doc>\u65E5\u672C</doc>", 902}};
    for (const Case& c : cases) {
        signer::glngErrorNumber = 0;
        // Probe handles taken before and after the step bracket every context the step acquired.
        // Each of those must be released when the step returns.
        const HCRYPTPROV before = Probe();
        std::u16string document = c.document;
        EXPECT_EQ(Access::CreateRefernceElement(signing_, document).empty(), c.status != 0);
        EXPECT_EQ(signer::glngErrorNumber, c.status);
        EXPECT_NE(document, c.document);  // replaced either way
        const HCRYPTPROV after = Probe();
        for (HCRYPTPROV handle = before + 1; handle < after; ++handle) EXPECT_FALSE(IsLiveContext(handle)) << handle;
        // Releases the two probes so that the next case starts from the same container.
        CryptReleaseContext(before, 0);
        CryptReleaseContext(after, 0);
    }
}

TEST_F(XmlSigningReference, ErrorsInsideTheStepAreTrapped) {
    // A text without a root element (the caller normally checks it first): nothing is replaced.
    std::u16string document = u"<doc>";
    // The step fails before replacing anything. The status and a single log line report the
    // failure.
    EXPECT_EQ(Access::CreateRefernceElement(signing_, document), u"");
    EXPECT_EQ(signer::glngErrorNumber, 909);
    EXPECT_EQ(document, u"<doc>");
    EXPECT_EQ(ErrorLog(), ErrorLine(909, "Object variable or With block variable not set"));
}

TEST_F(XmlSigningReference, DomClassNotRegistered) {
    // Under an empty registry, the DOM class cannot be created.
    testing_support::ScopedPrefix emptyRegistry;
    std::u16string document = u"<doc/>";
    EXPECT_EQ(Access::CreateRefernceElement(signing_, document), u"");
    EXPECT_EQ(signer::glngErrorNumber, 909);
    EXPECT_EQ(document, u"<doc/>");
    const std::string log = ErrorLog();
    // The log line starts with the fixed clock's timestamp, the status and the text of
    // REGDB_E_CLASSNOTREG, and it names the DOM class id.
    const std::string start = "\"09/Dec/2003 17:05:09 909   " + com::DescribeHResult(REGDB_E_CLASSNOTREG) + " (";
    EXPECT_EQ(log.rfind(start, 0), 0u) << log;
    EXPECT_NE(log.find(kDomDocumentClsid), std::string::npos) << log;
    // The only CR LF is the one at the end, so the whole report is a single line.
    EXPECT_EQ(log.find("\r\n"), log.size() - 2) << "one line: " << log;
}

}  // namespace

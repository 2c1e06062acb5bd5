// XMLSign's failures, one row each: the result is empty, the status code is the row's, the last
// trace line the pipeline wrote is the row's, and the error log holds the row's one line or
// nothing. Also: which key-store names select the card, and a code that outlives a success.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/com/hresult_text.h"
#include "platform/runtime/error.h"
#include "signer/globals.h"
#include "signer/signers.h"
#include "signer/text_join.h"
#include "signing/identities.h"
#include "tests/signer/xmlsign_fixture.h"
#include "tests/support/ui_script.h"

namespace {

namespace ts = testing_support;
using Guard = std::shared_ptr<void>;

// Stored into glngErrorNumber before each call; a row that expects 17 afterwards shows that the
// failure left the code untouched.
constexpr LONG kEarlierCode = 17;  // the code before each call, to show "unchanged"

// One failing call: the input document and key store, the setup that breaks it, the code
// getErrorCode must then return, and the expected last trace line and error-log start.
struct FailureRow {
    const char* name;
    std::u16string document;
    std::u16string keyStore;
    std::function<Guard(XmlSignTest&)> arrange;  // what makes the row fail, undone by the guard
    LONG code;
    std::string lastTrace;  // empty: no trace at all
    std::string logStart;   // the start of the one error-log description; empty: no error log
    friend void PrintTo(const FailureRow& r, std::ostream* os) { *os << r.name; }
};

// Makes the fixture's protected members public, so a row's lambda can cast the XmlSignTest& it
// receives back to this class (each row runs inside one) and reach them.
class XmlSignFailure : public XmlSignTest, public ::testing::WithParamInterface<FailureRow> {
public:
    using XmlSignTest::LoseFolder;
    using XmlSignTest::prefix_;
    using XmlSignTest::control_;
};

TEST_P(XmlSignFailure, EmptyResultCodeLastTraceLineAndErrorLog) {
    const FailureRow& row = GetParam();
    // A row without arrange gets an empty guard; otherwise releasing the guard runs its deleter or
    // destroys the held object, which ends the arrangement.
    Guard undo = row.arrange ? row.arrange(*this) : nullptr;
    signer::glngErrorNumber = kEarlierCode;
    std::u16string document = row.document;

    EXPECT_EQ(Sign(document, row.keyStore), u"");
    EXPECT_EQ(signing_.getErrorCode(), row.code);
    undo.reset();

    if (row.lastTrace.empty()) {
        EXPECT_FALSE(std::filesystem::exists(TraceLogPath()));
    } else {
        const std::vector<std::string> messages = TraceMessages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front(), "Digest Algorithm is sha1, Sign Algorithm is rsa-sha1");
        EXPECT_EQ(messages.back(), row.lastTrace);
        const std::string trace = TraceLog();
        const std::string end = TraceBlock({}).substr(TraceBlock({}).size() / 2);
        EXPECT_EQ(trace.substr(trace.size() - end.size()), end) << "the block is closed";
    }
    const std::string log = ErrorLog();
    if (row.logStart.empty()) {
        EXPECT_EQ(log, "");
    } else {
        // rfind at position 0 is a starts-with test: the entry opens with a quote, the fixed
        // clock's stamp and the row's code and text.
        EXPECT_EQ(log.rfind("\"09/Dec/2003 17:05:09 " + row.logStart, 0), 0u) << log;
        // Searching from index 1 for another quoted stamp would find a second entry.
        EXPECT_EQ(log.find("\"09/Dec", 1), std::string::npos) << "one entry: " << log;
        EXPECT_EQ(log.substr(log.size() - 3), "\"\r\n");
    }
}

// The guard owns no object; shared_ptr still calls its deleter on release, so undo runs when the
// last copy goes.
Guard Undo(std::function<void()> undo) {
    return Guard(nullptr, [undo](void*) { undo(); });
}

// A document whose wrapper, but nothing before it, is longer than 1000 characters.
std::u16string LongDocument() { return u"<doc>" + std::u16string(600, u'x') + u"</doc>"; }

const std::string kSigningFailed = "Call Crypto.Signing function failed.";

INSTANTIATE_TEST_SUITE_P(
    Rows, XmlSignFailure,
    ::testing::Values(
        FailureRow{"DocumentDoesNotParse", u"<cheque>", u"SMARTCARD", nullptr, 900,
                   "Input Data is invalid XML string.", ""},
        FailureRow{"ErrorInsideCheckInputData", u"<doc/>", u"SMARTCARD",
                   [](XmlSignTest&) { return std::make_shared<ts::ScopedPrefix>(); },  // no DOM class
                   909, "Input Data is invalid XML string.",
                   "909   " + com::DescribeHResult(REGDB_E_CLASSNOTREG)},
        FailureRow{"ProviderCannotBeOpened", u"<doc/>", u"SMARTCARD",
                   [](XmlSignTest& t) {
                       // A "keys" file that is not a key store, placed under the scratch prefix,
                       // makes the call stop with 901 and write no error log.
                       ts::WriteFile(static_cast<XmlSignFailure&>(t).prefix_.dir().path() / "keys", "not a key store");
                       return Guard();
                   },
                   901, "Call CreateRefernceElement Function.", ""},
        // Under code page 1252 the Japanese text has no ANSI form.
        FailureRow{"DigestCannotBeComputed", u"<doc>\u65E5\u672C</doc>", u"SMARTCARD", nullptr, 902,
                   "Call CreateRefernceElement Function.", "902   "},
        FailureRow{"ErrorInsideCreateRefernceElement", u"<doc/>", u"SMARTCARD",
                   [](XmlSignTest&) {
                       // 60 characters is too few for the Reference element, so building it fails
                       // with "Out of string space" and code 909.
                       signer::SetMaxTextLengthForTesting(60);  // shorter than the Reference
                       return Undo([] { signer::SetMaxTextLengthForTesting(0); });
                   },
                   909, "Call CreateRefernceElement Function.", "909   Out of string space\""},
        FailureRow{"ErrorInsideSelectCrypto", u"<doc/>", u"SMARTCARD",
                   [](XmlSignTest&) {
                       // Signer creation fails with error 429; its description reaches the log
                       // under code 909.
                       signer::SetSignerCreationErrorForTesting(
                           runtime::Error(429, u"ActiveX component can't create object"));
                       return Guard();
                   },
                   909, "Call CreateSignedInfoElement Function failed.",
                   "909   ActiveX component can't create object\""},
        FailureRow{"SignerFailsWithItsCode", u"<doc/>", u"SMARTCARD",
                   [](XmlSignTest& t) {
                       // The fake control reports a failed OpenSession with code 444, which
                       // becomes XMLSign's own code, and no error-log line is written.
                       auto& control = static_cast<XmlSignFailure&>(t).control_;
                       control.answer(signing_ids::dispidOpenSession, "False");
                       control.answer(signing_ids::dispidGetErrorCode, "444");
                       return Guard();
                   },
                   444, kSigningFailed, ""},
        FailureRow{"KeyFileDialogCancelled", u"<doc/>", u"FILE",
                   [](XmlSignTest&) {
                       // FILE shows the unlock dialog and the script cancels it; the code stays at
                       // 17.
                       return std::make_shared<ts::UiScript>(std::vector<std::string>{"click cmdCancel"});
                   },
                   kEarlierCode, kSigningFailed, ""},
        FailureRow{"ErrorInsideXMLSignDocument", LongDocument(), u"SMARTCARD",
                   [](XmlSignTest&) {
                       // Every step's text fits under 1000 characters except the wrapped result:
                       // the 611-character LongDocument plus the signature is longer than 1000.
                       signer::SetMaxTextLengthForTesting(1000);
                       return Undo([] { signer::SetMaxTextLengthForTesting(0); });
                   },
                   909, "Call XMLSignDocument function Succeeded.", "909   Out of string space\""},
        FailureRow{"TraceLogCannotBeOpened", u"<doc/>", u"SMARTCARD",
                   [](XmlSignTest& t) {
                       // With its folder gone, the trace log cannot be opened, and the call ends
                       // before any trace, code or error log.
                       static_cast<XmlSignFailure&>(t).LoseFolder();
                       return Guard();
                   },
                   kEarlierCode, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(XmlSignTest, OnlySmartcardInAnyCaseSelectsTheCard) {
    struct Case {
        const char16_t* keyStore;
        bool card;
    };
    // The comparison ignores case but not spaces. The three non-card names each show the unlock
    // dialog, which uses up one of the three scripted cancels.
    const Case cases[] = {{u"SMARTCARD", true}, {u"smartcard", true}, {u"SmartCard", true},
                          {u" SMARTCARD", false}, {u"", false},        {u"FILE", false}};
    ts::UiScript ui({"click cmdCancel", "click cmdCancel", "click cmdCancel"});
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.keyStore));
        const long before = control_.created();
        std::u16string document = u"<doc/>";
        const std::u16string keyStore = c.keyStore;
        const bool signedIt = !Sign(document, keyStore).empty();
        // Matching the name does not change the caller's string.
        EXPECT_EQ(keyStore, c.keyStore);
        // created counts the Signing controls made, so only a card call adds one.
        EXPECT_EQ(control_.created() - before, c.card ? 1 : 0);
        EXPECT_EQ(signedIt, c.card);
    }
    EXPECT_EQ(ui.Shown("Digital Signature Authentication").size(), 3u) << "the unlock dialog, once per key-file name";
    EXPECT_TRUE(ui.Shown("ran out").empty());
}

TEST_F(XmlSignTest, ACodeOutlivesTheSuccessThatFollows) {
    // The code starts at 0, becomes 444 after the failed call, and is still 444 after the
    // successful call that follows.
    EXPECT_EQ(signing_.getErrorCode(), 0);
    control_.answer(signing_ids::dispidOpenSession, "False");
    control_.answer(signing_ids::dispidGetErrorCode, "444");
    std::u16string document = u"<doc/>";
    EXPECT_EQ(Sign(document, u"SMARTCARD"), u"");
    EXPECT_EQ(signing_.getErrorCode(), 444);

    control_.answer(signing_ids::dispidOpenSession, "True");
    document = u"<doc/>";
    EXPECT_NE(Sign(document, u"SMARTCARD"), u"");
    EXPECT_EQ(signing_.getErrorCode(), 444);
}

}  // namespace

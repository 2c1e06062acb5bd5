// Documents that try to read files or exhaust memory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/com_services/com_ptr.h"

#include "platform/text/utf8.h"
#include "tests/support/run_command.h"
#include "tests/xml/dom_fixture.h"

namespace {

using DomHostile = DomTest;

constexpr char kMarker[] = "SECRET-FILE-CONTENT";

// Entities declared in levels, each naming the one below ten times: "&e9;" stands for 10^9
// copies of "lol".
std::string LaughsDtd(const char* root) {
    std::string dtd = "<!ENTITY e0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        dtd += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int k = 0; k < 10; ++k) dtd += "&e" + std::to_string(level - 1) + ";";
        dtd += "\">";
    }
    return std::string("<?xml version=\"1.0\"?><!DOCTYPE ") + root + " [" + dtd + "]>";
}

// One entity of 100,000 characters named 100,000 times: 10^10 characters from 600 kB.
std::string QuadraticDtd(const char* root) {
    return std::string("<!DOCTYPE ") + root + " [<!ENTITY big \"" + std::string(100000, 'x') + "\">]>";
}
std::string References(const char* name, int count) {
    std::string refs;
    for (int i = 0; i < count; ++i) refs += std::string("&") + name + ";";
    return refs;
}

// Loads the text in a child process that may use 64 MB more address space and one second of
// processor time than it had: the exit code tells whether it was refused (0), loaded (1) or
// killed for its memory or time.
int LoadInBoundedChild(IXMLDOMDocument* doc, const std::string& text) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        rlimit memory{now + (64u << 20), now + (64u << 20)};
        rlimit cpu{1, 1};
        if (pages == 0 || setrlimit(RLIMIT_AS, &memory) != 0 || setrlimit(RLIMIT_CPU, &cpu) != 0) _exit(3);
        com::BStr bstr = com::BStr::FromUtf8(text);
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (FAILED(doc->loadXML(bstr.get(), &ok))) _exit(2);
        _exit(ok == VARIANT_TRUE ? 1 : 0);
    }
    return testing_support::WaitExit(child);
}

TEST_F(DomHostile, NothingOutsideTheTextIsRead) {
    testing_support::TempDir dir;
    const std::string file = "file://" + (dir.path() / "secret.txt").string();
    testing_support::WriteFile(dir.path() / "secret.txt", kMarker);
    const std::string external = "<!ENTITY x SYSTEM \"" + file + "\">";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case refused[] = {
        {"external entity in content", "<!DOCTYPE a [" + external + "]><a>&x;</a>"},
        {"through an internal entity", "<!DOCTYPE a [" + external + "<!ENTITY i \"[&x;]\">]><a>&i;</a>"},
        {"in an attribute value", "<!DOCTYPE a [" + external + "]><a v='&x;'/>"},
        {"external parameter entity", "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + file + "\"> %p;]><a/>"},
        {"entity of an external DTD", "<!DOCTYPE a SYSTEM \"" + file + "\"><a>&u;</a>"},
    };
    for (const Case& c : refused) {
        com::ComPtr<IXMLDOMDocument> doc = NewDocument();
        EXPECT_FALSE(Load(doc.get(), c.text)) << c.name;
        EXPECT_EQ(Xml(doc.get()).find(kMarker), std::string::npos) << c.name;
    }
    // Declared but never used, an external entity is kept as a declaration and nothing more.
    com::ComPtr<IXMLDOMDocument> doc = NewDocument();
    ASSERT_TRUE(Load(doc.get(), "<!DOCTYPE a [" + external + "]><a/>"));
    EXPECT_EQ(Xml(doc.get()), "<!DOCTYPE a [\n" + external + "\n]>\r\n<a/>");
}

TEST_F(DomHostile, EntityBlowupsAreRefusedWithinTheirMemoryAndTime) {
    const std::string quadraticContent = QuadraticDtd("a") + "<a>" + References("big", 100000) + "</a>";
    const std::string quadraticAttribute = QuadraticDtd("a") + "<a v='" + References("big", 100000) + "'/>";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"billion laughs in content", LaughsDtd("a") + "<a>&e9;</a>"},
        {"billion laughs in an attribute value", LaughsDtd("a") + "<a v='&e9;'/>"},
        {"quadratic blowup in content", quadraticContent},
        {"quadratic blowup in an attribute value", quadraticAttribute},
    };
    for (const auto& c : cases) {
        com::ComPtr<IXMLDOMDocument> doc = NewDocument();
        EXPECT_EQ(LoadInBoundedChild(doc.get(), c.text), 0) << c.name;
    }
    // A few references to a modest entity are what documents use, and they load.
    com::ComPtr<IXMLDOMDocument> doc = NewDocument();
    EXPECT_TRUE(Load(doc.get(), LaughsDtd("a") + "<a v='&e3;'>&e4;&e4;</a>"));
}

}  // namespace

// The two scopes: where each folder lies, HKEY_CURRENT_USER in the user's hive, the classes of
// both read as one, and changes of the classes going to the scope the user may change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/registry/helpers.h"
#include "tests/registry/registry_helpers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

using namespace registry_test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

LONG Put(HKEY root, const char* path, const char* name, const std::string& text) {
    Key key;
    if (LONG rc = Create(root, path, &key); rc != ERROR_SUCCESS) return rc;
    return SetString(key.get(), name, text);
}

std::vector<std::string> Subkeys(HKEY root, const char* path) {
    Key key;
    if (Open(root, path, &key) != ERROR_SUCCESS) return {"<missing>"};
    return SubkeyNames(key.get());
}

TEST(RegistryScopes, UserFolderComesFromItsVariableThePrefixOrHome) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
    TempDir dir;
    const std::string home = dir.str() + "/home";
    const std::string prefix = dir.str() + "/prefix";
    const std::string mine = dir.str() + "/mine/scope";
    const std::string shared = dir.str() + "/shared";
    fs::create_directory(home);
    fs::create_directory(shared);
    ASSERT_EQ(0, ::chown(shared.c_str(), testing_support::kNobody, testing_support::kNobody));
    ScopedEnv homeEnv("HOME", home);
    const struct {
        const char* what;
        const char* prefixVar;
        const char* userVar;
        std::string expected;
    } cases[] = {
        {"nothing set: the home folder's", nullptr, nullptr, home + "/.chequesign"},
        {"a prefix of one's own keeps everything", prefix.c_str(), nullptr, prefix},
        {"a prefix of someone else's leaves the user the home folder's", shared.c_str(), nullptr,
         home + "/.chequesign"},
        {"its own variable wins", prefix.c_str(), mine.c_str(), mine},
        {"its own variable alone", nullptr, mine.c_str(), mine},
        {"empty variables count as unset", "", "", home + "/.chequesign"},
    };
    for (const auto& c : cases) {
        ScopedEnv p("CHEQUESIGN_PREFIX", c.prefixVar ? std::optional<std::string>(c.prefixVar) : std::nullopt);
        ScopedEnv u(registry::kUserScopeVariable, c.userVar ? std::optional<std::string>(c.userVar) : std::nullopt);
        EXPECT_EQ(c.expected, registry::UserScopeDirectory()) << c.what;
        EXPECT_EQ(0700, testing_support::FileMode(c.expected)) << c.what;
        EXPECT_EQ(c.expected + "/" + registry::kUserHiveFileName, registry::UserHiveFilePath()) << c.what;
    }
    // Without the prefix variable the developer's build keeps both scopes in one folder.
    ScopedEnv p("CHEQUESIGN_PREFIX", std::nullopt);
    ScopedEnv u(registry::kUserScopeVariable, std::nullopt);
    EXPECT_TRUE(registry::ScopesShareOneFolder());
}

// Both scopes in fresh folders of their own.
class TwoScopes : public testing::Test {
protected:
    TwoScopes()
        : machineEnv_("CHEQUESIGN_PREFIX", machine_.str()),
          userEnv_(registry::kUserScopeVariable, user_.str()) {}

    // The machine scope as a system install leaves it: root's, readable by everyone; the user
    // scope belongs to the user who runs as nobody.
    void InstallForEveryone() {
        ASSERT_EQ(0, ::chmod(machine_.str().c_str(), 0755));
        if (fs::exists(registry::HiveFilePath())) {
            ASSERT_EQ(0, ::chmod(registry::HiveFilePath().c_str(), 0644));
        }
        ASSERT_EQ(0, ::chown(user_.str().c_str(), testing_support::kNobody, testing_support::kNobody));
    }

    TempDir machine_, user_;
    ScopedEnv machineEnv_, userEnv_;
};

TEST_F(TwoScopes, CurrentUserLivesInTheUserHive) {
    EXPECT_FALSE(registry::ScopesShareOneFolder());
    ASSERT_EQ(ERROR_SUCCESS, Put(HKEY_CURRENT_USER, "Software\\Mine", "v", "user"));
    ASSERT_EQ(ERROR_SUCCESS, Put(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mine", "v", "machine"));
    EXPECT_EQ("user", ReadString(HKEY_CURRENT_USER, "SOFTWARE\\MINE", "v"));
    EXPECT_EQ("machine", ReadString(HKEY_LOCAL_MACHINE, "Software\\Mine", "v"));
    EXPECT_THAT(testing_support::ReadFile(registry::UserHiveFilePath()), HasSubstr("user"));
    EXPECT_THAT(testing_support::ReadFile(registry::UserHiveFilePath()), testing::Not(HasSubstr("machine")));
    EXPECT_EQ(0600, testing_support::FileMode(registry::UserHiveFilePath()));
}

TEST_F(TwoScopes, ClassesReadTheUsersOverTheMachines) {
    ASSERT_EQ(ERROR_SUCCESS, Put(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\{B}", nullptr, "machine B"));
    ASSERT_EQ(ERROR_SUCCESS, Put(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\{D}", nullptr, "machine D"));
    ASSERT_EQ(ERROR_SUCCESS, Put(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\{D}", "kept", "machine"));
    ASSERT_EQ(ERROR_SUCCESS, Put(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{A}", nullptr, "user A"));
    ASSERT_EQ(ERROR_SUCCESS, Put(HKEY_CURRENT_USER, "Software\\Classes\\clsid\\{d}", nullptr, "user D"));
    ASSERT_EQ(ERROR_SUCCESS, Put(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{d}\\Inproc", nullptr, "x"));
    // Subkeys of both, in name order, each once; the user's value hides the machine's.
    EXPECT_THAT(Subkeys(HKEY_CLASSES_ROOT, "CLSID"), ElementsAre("{A}", "{B}", "{D}"));
    EXPECT_EQ("user D", ReadString(HKEY_CLASSES_ROOT, "CLSID\\{D}", nullptr));
    EXPECT_EQ("machine", ReadString(HKEY_CLASSES_ROOT, "CLSID\\{D}", "kept"));
    EXPECT_EQ("machine B", ReadString(HKEY_CLASSES_ROOT, "CLSID\\{B}", nullptr));
    EXPECT_THAT(Subkeys(HKEY_CLASSES_ROOT, "CLSID\\{D}"), ElementsAre("Inproc"));
    // A later change in either hive is seen at once.
    ASSERT_EQ(ERROR_SUCCESS, Put(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\{C}", nullptr, "machine C"));
    EXPECT_THAT(Subkeys(HKEY_CLASSES_ROOT, "CLSID"), ElementsAre("{A}", "{B}", "{C}", "{D}"));
    ASSERT_EQ(ERROR_SUCCESS, registry::DeleteTree(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{D}"));
    EXPECT_EQ("machine D", ReadString(HKEY_CLASSES_ROOT, "CLSID\\{D}", nullptr));
}

TEST_F(TwoScopes, ClassesChangeTheMachinesForItsOwner) {
    ASSERT_TRUE(registry::CanChangeMachineScope());
    ASSERT_EQ(ERROR_SUCCESS, Put(HKEY_CLASSES_ROOT, "Prog.Id\\CLSID", nullptr, "{A}"));
    EXPECT_EQ("{A}", ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\Prog.Id\\CLSID", nullptr));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "Software\\Classes"));
    EXPECT_EQ(registry::HiveFilePath(), registry::HiveFileChangedThrough(HKEY_CLASSES_ROOT));
}

TEST_F(TwoScopes, ClassesChangeTheUsersForSomeoneElse) {
    ASSERT_EQ(ERROR_SUCCESS, Put(HKEY_CLASSES_ROOT, "Machine.Prog\\CLSID", nullptr, "{M}"));
    InstallForEveryone();
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const std::string machineHive = testing_support::ReadFile(registry::HiveFilePath());
    {
        testing_support::UnprivilegedScope nobody;
        EXPECT_FALSE(registry::CanChangeMachineScope());
        EXPECT_EQ(registry::UserHiveFilePath(), registry::HiveFileChangedThrough(HKEY_CLASSES_ROOT));
        EXPECT_EQ(ERROR_SUCCESS, Put(HKEY_CLASSES_ROOT, "User.Prog\\CLSID", nullptr, "{U}"));
        EXPECT_EQ("{U}", ReadString(HKEY_CURRENT_USER, "Software\\Classes\\User.Prog\\CLSID", nullptr));
        EXPECT_EQ("{M}", ReadString(HKEY_CLASSES_ROOT, "Machine.Prog\\CLSID", nullptr));
        EXPECT_THAT(Subkeys(HKEY_CLASSES_ROOT, ""), ElementsAre("Machine.Prog", "User.Prog"));
        // The machine's own keys and hive stay out of reach, and say why.
        Key machineKey;
        ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_CLASSES_ROOT, "Machine.Prog\\CLSID", &machineKey));
        EXPECT_EQ(ERROR_ACCESS_DENIED, SetString(machineKey.get(), "v", "x"));
        EXPECT_EQ(ERROR_ACCESS_DENIED, Put(HKEY_LOCAL_MACHINE, "SOFTWARE\\x", "v", "x"));
        EXPECT_EQ("root", registry::OwnerName(registry::HiveFileChangedThrough(HKEY_LOCAL_MACHINE)));
        // Removing through the classes removes the user's registration only.
        EXPECT_EQ(ERROR_SUCCESS, registry::DeleteTree(HKEY_CLASSES_ROOT, "User.Prog"));
        EXPECT_TRUE(registry::Removed(registry::DeleteTree(HKEY_CLASSES_ROOT, "Machine.Prog")));
        EXPECT_THAT(Subkeys(HKEY_CLASSES_ROOT, ""), ElementsAre("Machine.Prog"));
    }
    EXPECT_EQ(machineHive, testing_support::ReadFile(registry::HiveFilePath()));
}

TEST_F(TwoScopes, AnUntrustedUserScopeIsRefusedAndItsClassesPassedOver) {
    ASSERT_EQ(ERROR_SUCCESS, Put(HKEY_CLASSES_ROOT, "Machine.Prog", nullptr, "m"));
    ASSERT_EQ(ERROR_SUCCESS, Put(HKEY_CURRENT_USER, "Software\\Classes\\Planted.Prog", nullptr, "p"));
    ASSERT_EQ(0, ::chmod(user_.str().c_str(), 0777));
    testing::internal::CaptureStderr();
    EXPECT_EQ("<error 5>", ReadString(HKEY_CURRENT_USER, "Software\\Classes\\Planted.Prog", nullptr));
    EXPECT_THAT(Subkeys(HKEY_CLASSES_ROOT, ""), ElementsAre("Machine.Prog"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("refusing the user scope directory \"" + user_.str() + "\": its group can write it"));
    ::chmod(user_.str().c_str(), 0700);
}

TEST_F(TwoScopes, KeyPathsNameTheCurrentUser) {
    for (const char* text : {"HKCU\\Software\\x", "hkey_current_user\\Software\\x"}) {
        HKEY root = nullptr;
        std::string sub;
        EXPECT_TRUE(registry::ParseKeyPath(text, &root, &sub)) << text;
        EXPECT_EQ(HKEY_CURRENT_USER, root) << text;
        EXPECT_EQ("Software\\x", sub) << text;
    }
    EXPECT_EQ(registry::UserHiveFilePath(), registry::HiveFileChangedThrough(HKEY_CURRENT_USER));
}

}  // namespace

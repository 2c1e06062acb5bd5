// How long listing the subkeys of a key takes when it has 20,000 of them: through the registry
// calls the way `reg query` walks a key (RegEnumKeyExA by index until ERROR_NO_MORE_ITEMS), and
// through the reg tool itself, a fresh process per query. Run build/bin/registry_benchmark.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/registry/registry.h"
#include "platform/registry/unique_key.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kBigKey = "SOFTWARE\\Big";

// A prefix whose hive holds kBigKey with `count` subkeys, written as the hive file directly.
class BigHive {
public:
    explicit BigHive(int count) {
        std::string text = "chequesign-registry 1\nkey \"\"\nkey \"SOFTWARE\"\nkey \"SOFTWARE\\Big\"\n";
        for (int i = 0; i < count; ++i) text += "key \"SOFTWARE\\Big\\sub" + std::to_string(100000 + i) + "\"\n";
        text += "end\n";
        testing_support::WriteFile(registry::HiveFilePath(), text);
    }

private:
    testing_support::ScopedPrefix prefix_;
};

void ListSubkeys(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BigHive hive(count);
    registry::UniqueKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kBigKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        state.SkipWithError("the key cannot be opened");
        return;
    }
    for (auto _ : state) {
        int listed = 0;
        char name[256];
        for (DWORD index = 0;; ++index) {
            DWORD size = sizeof name;
            const LONG rc = RegEnumKeyExA(key.get(), index, name, &size, nullptr, nullptr, nullptr, nullptr);
            if (rc != ERROR_SUCCESS) break;
            ++listed;
        }
        if (listed != count) state.SkipWithError("not every subkey was listed");
        benchmark::DoNotOptimize(listed);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(ListSubkeys)->Arg(20000)->Unit(benchmark::kMillisecond);

void RegQueryTool(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BigHive hive(count);
    const std::string command =
        std::string(CS_BUILD_DIR) + "/bin/reg query \"HKLM\\" + kBigKey + "\"" + (state.range(1) ? " /s" : "") + " >/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("reg query failed");
    }
}
BENCHMARK(RegQueryTool)->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

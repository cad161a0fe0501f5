// Cost of preference reads and writes against a store file on disk. Writes
// include the commit (and its fsync), so they measure what a setting change
// really costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/PrefStore.h"

namespace fs = std::filesystem;
using eng::Prefs;

namespace {

// A temporary store with a few hundred keys, removed when the benchmark ends.
class TempStore {
public:
    TempStore() {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-prefs-XXXXXX";
        if (!mkdtemp(tmpl.data())) std::abort();
        dir_ = tmpl;
        Prefs::open(dir_ / "prefs.sqlite");
        for (int i = 0; i < 300; ++i) {
            Prefs::setInt("int" + std::to_string(i), i);
            Prefs::setString("str" + std::to_string(i), "{\"progress\":\"" + std::to_string(i) + "\",\"isClaimed\":\"False\"}");
        }
    }
    ~TempStore() {
        Prefs::close();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

private:
    fs::path dir_;
};

void BM_GetInt(benchmark::State& state) {
    TempStore store;
    const std::string key = "int150";
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::getInt(key));
}
BENCHMARK(BM_GetInt);

void BM_GetString(benchmark::State& state) {
    TempStore store;
    const std::string key = "str150";
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::getString(key));
}
BENCHMARK(BM_GetString);

void BM_SetInt(benchmark::State& state) {
    TempStore store;
    const std::string key = "int150";
    int v = 0;
    for (auto _ : state) Prefs::setInt(key, ++v);
}
BENCHMARK(BM_SetInt);

}  // namespace

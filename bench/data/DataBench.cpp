// Table splitting (hand-written against std::regex, same output), loading every table, and
// saving the profile to a real SQLite store.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/data/RegexSplit.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "game/data/CSVReader.h"
#include "game/data/CsvSplit.h"
#include "game/data/TableManager.h"
#include "game/profile/UserDataManager.h"

namespace {
const std::filesystem::path kContent = ARENA_SOURCE_DIR "/content";

// The shipped tables as decoded text.
const std::vector<std::string>& ShippedTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        for (const std::string& path : TableManager::TablePaths()) {
            auto bytes = engine::ReadFile(kContent / (path + ".csv"));
            if (!bytes) {
                std::fprintf(stderr, "missing table %s\n", path.c_str());
                std::exit(1);
            }
            out.push_back(CSVReader::DecodeBytes(*bytes));
        }
        return out;
    }();
    return texts;
}

size_t SplitHandWritten(const std::string& text, std::vector<std::vector<std::string>>* out) {
    size_t fields = 0;
    std::vector<std::string_view> row;
    for (std::string_view line : CsvSplit::SplitLines(text)) {
        row.clear();
        CsvSplit::SplitFields(line, row);
        fields += row.size();
        if (out) out->emplace_back(row.begin(), row.end());
    }
    return fields;
}

size_t SplitRegex(const std::string& text, std::vector<std::vector<std::string>>* out) {
    size_t fields = 0;
    for (const std::string& line : RegexSplit::SplitLines(text)) {
        auto row = RegexSplit::SplitFields(line);
        fields += row.size();
        if (out) out->push_back(std::move(row));
    }
    return fields;
}

// Both splitters must give the same pieces on the shipped tables, or the figures mean nothing.
void CheckSameSplits() {
    for (const std::string& text : ShippedTexts()) {
        std::vector<std::vector<std::string>> a, b;
        SplitHandWritten(text, &a);
        SplitRegex(text, &b);
        if (a != b) {
            std::fprintf(stderr, "the splitters disagree on a shipped table\n");
            std::exit(1);
        }
    }
}

void BM_SplitTablesHandWritten(benchmark::State& state) {
    CheckSameSplits();
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& text : ShippedTexts()) {
            benchmark::DoNotOptimize(SplitHandWritten(text, nullptr));
            bytes += text.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SplitTablesHandWritten)->Unit(benchmark::kMicrosecond);

void BM_SplitTablesStdRegex(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& text : ShippedTexts()) {
            benchmark::DoNotOptimize(SplitRegex(text, nullptr));
            bytes += text.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SplitTablesStdRegex)->Unit(benchmark::kMicrosecond);

// Reading, decoding, parsing and filing all fifteen tables into a fresh catalogue.
void BM_LoadAllTables(benchmark::State& state) {
    engine::Content::SetRoot(kContent);
    for (auto _ : state) {
        TableManager tables;
        bool finished = false;
        tables.LoadGameTable([&] { finished = true; });
        if (!finished || !tables.LoadProblems().empty()) state.SkipWithError("tables did not load cleanly");
        benchmark::DoNotOptimize(tables.CharacterList.size());
    }
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMillisecond);

// JSON, cipher and a committed write to the SQLite store in a temporary user data folder, on a
// profile with every fighter owned.
void BM_ProfileSave(benchmark::State& state) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "arena-bench-profile";
    std::filesystem::remove_all(dir);
    engine::Content::SetRoot(kContent);
    engine::Content::SetUserDataDir(dir);
    engine::Prefs::Use(nullptr);
    engine::Log::SetEcho(false);
    TableManager::instance()->LoadGameTable(nullptr);
    UserDataManager* profile = UserDataManager::instance();
    profile->Load();
    profile->Init();
    for (auto& [no, info] : TableManager::instance()->CharacterList) profile->AddNewCharacter(no);
    profile->SetShopCardList();
    if (!profile->KeysReady()) state.SkipWithError("profile keys are not configured");
    for (auto _ : state) {
        profile->userData.exp += 1;
        profile->Save();
    }
    engine::Prefs::Use(nullptr);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace

BENCHMARK_MAIN();

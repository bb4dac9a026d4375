// Table splitting (hand-written against std::regex, same output), loading every table, and
// saving the profile to a real SQLite store.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/data/RegexSplit.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "game/core/SingletonRegistry.h"
#include "game/data/CSVReader.h"
#include "game/data/CsvSplit.h"
#include "game/data/TableManager.h"
#include "game/profile/UserDataManager.h"

namespace {
// Times three kinds of data work with Google Benchmark: splitting table text, loading the table
// set and saving a player profile. The split cases share one cached copy of the decoded tables and
// report throughput over the same bytes. The large-table cases build a temporary folder, point
// CSVReader at it for the run, and delete it at the end. The load and profile cases work through
// process-wide state such as the content root, the preference store and the singletons, so the
// order of set-up, loading and clean-up matters.
const std::filesystem::path kContent = ARENA_SOURCE_DIR "/content";

// The shipped tables as decoded text.
const std::vector<std::string>& ShippedTexts() {
    // The lambda runs on the first call and later calls return the same vector. It keeps the order
    // of TablePaths(), which LargeTableFolder relies on when it takes entry 0 as the fighter
    // table.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        for (const std::string& path : TableManager::TablePaths()) {
            auto bytes = engine::ReadFile(kContent / (path + ".csv"));
            // A missing table ends the process, because figures over a partial set could not be
            // compared.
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

// Counts the fields of a text. With OUT null the fields stay views into TEXT and no strings are
// built; otherwise each row is copied into OUT.
size_t SplitHandWritten(const std::string& text, std::vector<std::vector<std::string>>* out) {
    size_t fields = 0;
    std::vector<std::string_view> row;
    for (std::string_view line : CsvSplit::SplitLines(text)) {
        // The same vector serves all lines and keeps its capacity, so it is emptied first to count
        // one line at a time.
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
        // The size is read before the row is moved into OUT, as a moved-from vector may be empty.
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
        // Compares rows and their text, not totals: "a,b" then "c" and "a" then "b,c" both count
        // three fields, yet differ here.
        if (a != b) {
            std::fprintf(stderr, "the splitters disagree on a shipped table\n");
            std::exit(1);
        }
    }
}

void BM_SplitTablesHandWritten(benchmark::State& state) {
    // Runs ahead of the timed loop, so neither the comparison nor the first filling of the text
    // cache is measured here.
    CheckSameSplits();
    // Summed over all iterations and measured on the decoded text, so the reported rate is not the
    // rate of file bytes.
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

// Like for like with the std::regex splitter: every line and every field becomes a std::string.
size_t SplitHandWrittenToStrings(const std::string& text) {
    size_t fields = 0;
    std::vector<std::string_view> views;
    std::vector<std::string> lines;
    // The lines are all copied before fields are split. The views made below point into these
    // strings, so LINES must stay unchanged while they are in use.
    for (std::string_view line : CsvSplit::SplitLines(text)) lines.emplace_back(line);
    for (const std::string& line : lines) {
        views.clear();
        CsvSplit::SplitFields(line, views);
        std::vector<std::string> row(views.begin(), views.end());
        fields += row.size();
        // Making the row's storage observable keeps the compiler from dropping the string copies
        // that this case is there to time.
        benchmark::DoNotOptimize(row.data());
    }
    return fields;
}

void BM_SplitTablesHandWrittenStrings(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& text : ShippedTexts()) {
            benchmark::DoNotOptimize(SplitHandWrittenToStrings(text));
            bytes += text.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SplitTablesHandWrittenStrings)->Unit(benchmark::kMicrosecond);

void BM_SplitTablesStdRegex(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& text : ShippedTexts()) {
            // Uses the same texts and byte count as the hand-written cases, so the rates compare
            // directly.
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
        // A new manager per iteration means no table is already filed; its destruction falls
        // inside the timing too.
        TableManager tables;
        bool finished = false;
        tables.LoadGameTable([&] { finished = true; });
        // FINISHED is read as soon as LoadGameTable returns, so a callback that came later would
        // count as a failed load.
        if (!finished || !tables.LoadProblems().empty()) state.SkipWithError("tables did not load cleanly");
        benchmark::DoNotOptimize(tables.CharacterList.size());
    }
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMillisecond);

// The shipped tables in a folder of their own, with a fighter table of ROWS rows: the shipped
// fighters over and over, numbered on.
std::filesystem::path LargeTableFolder(int rows) {
    namespace fs = std::filesystem;
    // The row count in the name keeps the 10000 and 200000 row folders apart.
    fs::path dir = fs::temp_directory_path() / ("arena-bench-tables-" + std::to_string(rows));
    fs::create_directories(dir);
    for (const std::string& path : TableManager::TablePaths()) {
        // Only the file name is kept, so tables from different subfolders land side by side in
        // DIR.
        fs::path name = fs::path(path).filename().string() + ".csv";
        fs::copy_file(kContent / (path + ".csv"), dir / name, fs::copy_options::overwrite_existing);
    }
    std::vector<std::string_view> lines = CsvSplit::SplitLines(ShippedTexts()[0]);
    std::vector<std::string_view> fighters;
    // Starts at 1 to pass over the header and stops at the first empty line, such as the piece
    // after a final line break.
    for (size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) fighters.push_back(lines[i]);
    std::string text = "\xEF\xBB\xBF" + std::string(lines[0]) + "\r\n";
    for (int no = 1; no <= rows; ++no) {
        // Wraps round the shipped rows: with 100 fighters, number 101 takes row 0 again. FIGHTERS
        // must not be empty, or this divides by zero.
        std::string_view row = fighters[static_cast<size_t>(no - 1) % fighters.size()];
        text += std::to_string(no);
        // Keeps the row from its first comma on, so "7,x,3" written as number 107 becomes
        // "107,x,3". The new numbers are unique, which the row count check after loading needs.
        text += row.substr(row.find(','));
        text += "\r\n";
    }
    // Written after the copies, so it replaces a file of the same name. The temporary stream
    // closes at the end of this statement, before a caller reads the file; binary mode leaves the
    // line ends as built.
    std::ofstream(dir / "Table_CharacterList.csv", std::ios::binary) << text;
    return dir;
}

// Loading every table when the fighter table is large: the time must grow with the rows, not faster.
void BM_LoadLargeFighterTable(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    std::filesystem::path dir = LargeTableFolder(rows);
    CSVReader::SetTableFolder(dir);
    for (auto _ : state) {
        TableManager tables;
        tables.LoadGameTable(nullptr);
        if (tables.CharacterList.size() != static_cast<size_t>(rows) || !tables.LoadProblems().empty())
            state.SkipWithError("the large fighter table did not load cleanly");
    }
    CSVReader::SetTableFolder("");
    std::filesystem::remove_all(dir);
    // Counting rows as items makes linear growth visible: 200000 rows should give about the same
    // items per second as 10000.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_LoadLargeFighterTable)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The steps of a first start that grow with the fighter table: every table loaded, then a new
// profile (in a real SQLite store) given the default fighters and saved.
void BM_FirstStartWithLargeFighterTable(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    std::filesystem::path tablesDir = LargeTableFolder(rows);
    std::filesystem::path profileDir = std::filesystem::temp_directory_path() / "arena-bench-first-start";
    // Clears what an interrupted run may have left, so the profile starts out new.
    std::filesystem::remove_all(profileDir);
    engine::Content::SetRoot(kContent);
    engine::Content::SetUserDataDir(profileDir);
    engine::Prefs::Use(nullptr);
    engine::Log::SetEcho(false);
    CSVReader::SetTableFolder(tablesDir);
    size_t owned = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Dropping the singletons and both stored keys, outside the timing, makes each iteration a
        // first start; otherwise it could pick up the profile saved by the one before.
        SingletonRegistry::ResetAll();
        engine::World::Reset();
        engine::Prefs::Store().Delete(UserDataManager::kGameDataKey);
        engine::Prefs::Store().Delete(UserDataManager::kEtcInfoKey);
        state.ResumeTiming();
        // The tables go first because the default fighters given to the profile come from them.
        TableManager::GetOrCreate()->LoadGameTable(nullptr);
        UserDataManager* profile = UserDataManager::GetOrCreate();
        profile->Load();
        profile->Init();
        owned = profile->userData.characterList.size();
    }
    // One fighter in ten is expected to be a default one: 10000 rows must give 1000 owned. The
    // count is that of the last iteration.
    if (owned * 10 != static_cast<size_t>(rows))
        state.SkipWithError("the default fighters were not all given");
    // The objects that use the two folders are let go before the folders are deleted.
    SingletonRegistry::ResetAll();
    engine::World::Reset();
    engine::Prefs::Use(nullptr);
    CSVReader::SetTableFolder("");
    std::filesystem::remove_all(tablesDir);
    std::filesystem::remove_all(profileDir);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_FirstStartWithLargeFighterTable)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

// JSON, cipher and a committed write to the SQLite store in a temporary user data folder, on a
// profile with every fighter owned.
void BM_ProfileSave(benchmark::State& state) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "arena-bench-profile";
    std::filesystem::remove_all(dir);
    engine::Content::SetRoot(kContent);
    engine::Content::SetUserDataDir(dir);
    engine::Prefs::Use(nullptr);
    engine::Log::SetEcho(false);
    TableManager::GetOrCreate()->LoadGameTable(nullptr);
    UserDataManager* profile = UserDataManager::GetOrCreate();
    profile->Load();
    profile->Init();
    for (auto& [no, info] : TableManager::GetOrCreate()->CharacterList) profile->AddNewCharacter(no);
    profile->SetShopCardList();
    // An error set before the loop keeps the loop from running, so no time is reported for a save
    // without keys.
    if (!profile->KeysReady()) state.SkipWithError("profile keys are not configured");
    for (auto _ : state) {
        // Changes the profile before each save, so successive saves do not hold identical data.
        profile->userData.exp += 1;
        profile->Save();
    }
    engine::Prefs::Use(nullptr);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace

BENCHMARK_MAIN();

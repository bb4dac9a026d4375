/*
 * Checks that the brain numbers used by the enemy table and by the content's JSON files fall
 * inside the two lists of the main scene's AIConfig, and that each list entry names a template
 * file. The scene is read first, since both lists come from it; without it or its AIConfig the
 * check stops with a single problem. The rival and NPC passes then check the numbers and count
 * their uses, and the last pass quotes those counts for entries that have no template. Findings
 * are added to the session and nothing is returned.
 */
#include "game/data/AITemplateRules.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "engine/core/Content.h"
#include "engine/core/Json.h"
#include "game/data/CSVReader.h"
#include "game/data/TableValue.h"

namespace AITemplateRules {
namespace {
namespace fs = std::filesystem;

const char* kScene = "scenes/main.json";

// Both numbers count from 1; the default 0, 0 stands for a place that is not known.
struct Position {
    int line = 0;
    int column = 0;
};

Position PositionOf(const std::string& text, size_t offset) {
    Position p{1, 1};
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

// The AIConfig component anywhere in the scene's node tree, or null.
const engine::Json* FindAIConfig(const engine::Json& j) {
    // Depth first, and the first match wins. A member of that name that is not an object does not
    // count, though the search still goes down into it. The result points into the given tree, so
    // it is valid only while that tree lives.
    if (j.is_object()) {
        if (auto it = j.find("AIConfig"); it != j.end() && it->is_object()) return &*it;
        for (const auto& [key, value] : j.items())
            if (const engine::Json* found = FindAIConfig(value)) return found;
    } else if (j.is_array()) {
        for (const auto& value : j)
            if (const engine::Json* found = FindAIConfig(value)) return found;
    }
    return nullptr;
}

// The content folder whose scene and templates go with the tables being checked: the tables'
// own content folder when it has the main scene, else the game's.
fs::path ContentRoot() {
    std::error_code ec;
    fs::path data = CSVReader::DataFolder();
    if (fs::is_regular_file(data / kScene, ec)) return data;
    return engine::Content::Root();
}

std::vector<fs::path> JsonFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    // Directory order is unspecified, so sorting keeps the problems in the same order from run to
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

// Every value of the member KEY written in TEXT ("KEY": value), where it stands, and the value
// when it is a whole number that fits an int.
struct NumberAt {
    size_t offset = 0;
    std::optional<int> value;
};
// Scans the raw text because parsed JSON keeps no offsets to report. In {"AINo": 3} the key is
// found at 1 and the colon at 7, so the value is the text "3" at offset 9.
std::vector<NumberAt> NumbersOf(const std::string& text, const std::string& key) {
    std::vector<NumberAt> found;
    const std::string quoted = "\"" + key + "\"";
    auto skipSpace = [&](size_t i) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        return i;
    };
    for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + quoted.size())) {
        size_t i = skipSpace(at + quoted.size());
        // Without a colon behind it the quoted word is a value, not a member name.
        if (i >= text.size() || text[i] != ':') continue;
        i = skipSpace(i + 1);
        size_t end = i;
        while (end < text.size() && text[end] != ',' && text[end] != '}' && text[end] != ']' &&
               text[end] != '\n')
            ++end;
        found.push_back({i, ParseTableInt(std::string_view(text).substr(i, end - i))});
    }
    return found;
}

struct BrainList {
    std::string column;  // the number that picks an entry: "AIIndex" or "AINo"
    std::string name;    // "AIPlayerList"
    std::vector<std::string> entries;
    // Stays npos when the name does not occur, and the entries then have no position either.
    size_t textOffset = std::string::npos;  // where the list stands in the scene text
};

}  // namespace

void Check(TableCheckSession& c) {
    const fs::path root = ContentRoot();
    auto text = engine::ReadFile(root / kScene);
    if (!text) {
        c.problems.push_back(
            {kScene, 0, 0,
             "file not found (" + (root / kScene).string() + "); rival and NPC brains are not checked"});
        return;
    }
    // With exceptions turned off, malformed JSON comes back as a discarded value and ends in the
    // same "no AIConfig" problem below.
    const engine::Json scene = engine::Json::parse(*text, nullptr, false);
    const engine::Json* config = scene.is_discarded() ? nullptr : FindAIConfig(scene);
    if (!config) {
        c.problems.push_back({kScene, 0, 0, "no AIConfig component; rival and NPC brains are not checked"});
        return;
    }

    std::set<std::string> templates;
    for (const fs::path& file : JsonFiles(root / "templates")) templates.insert(file.stem().string());

    BrainList lists[] = {{"AIIndex", "AIPlayerList", {}, std::string::npos},
                         {"AINo", "AINPCList", {}, std::string::npos}};
    for (BrainList& list : lists) {
        list.textOffset = text->find("\"" + list.name + "\"");
        // An entry that is not a string is kept as an empty one, so that those behind it keep
        // their numbers; the last pass reports it. A missing list has no entries, which makes
        // every number pointing into it a problem.
        if (auto it = config->find(list.name); it != config->end() && it->is_array())
            for (const auto& entry : *it)
                list.entries.push_back(entry.is_string() ? entry.get<std::string>() : "");
    }

    // Rivals: Table_EnemyLv's AIIndex.
    const BrainList& rivals = lists[0];
    std::map<int, int> rowsUsing = c.Counts("Table/Table_EnemyLv", "AIIndex");
    const TableCheckSession::Table& enemies = c.Get("Table/Table_EnemyLv");
    for (const TableRow& row : enemies.rows) {
        auto index = TableCheckSession::IntOf(row, "AIIndex");
        // Numbers start at 1: with three entries 1 to 3 pass, while 0 and 4 are reported. A row
        // without a readable number is skipped here.
        if (!index || (*index >= 1 && *index <= static_cast<int>(rivals.entries.size()))) continue;
        c.Add(enemies, row, "AIIndex",
              "AIIndex " + std::to_string(*index) + ": no AI template; " + kScene + " lists " +
                  std::to_string(rivals.entries.size()) + " rival brains in AIConfig.AIPlayerList (from 1)");
    }

    // NPC fighters: every AINo written in a template or scene.
    const BrainList& npcs = lists[1];
    std::map<int, int> npcsUsing;
    std::vector<fs::path> files = JsonFiles(root / "templates");
    for (const fs::path& file : JsonFiles(root / "scenes")) files.push_back(file);
    for (const fs::path& file : files) {
        auto body = engine::ReadFile(file);
        if (!body) continue;
        const std::string name = fs::relative(file, root).generic_string();
        for (const NumberAt& found : NumbersOf(*body, "AINo")) {
            Position at = PositionOf(*body, found.offset);
            if (!found.value) {
                c.problems.push_back(
                    {name, at.line, at.column, "AINo: not a whole number the game can read"});
                continue;
            }
            const int no = *found.value;
            // Counted before the range test; a number outside the list matches no entry later, so
            // its count does no harm.
            ++npcsUsing[no];
            if (no >= 1 && no <= static_cast<int>(npcs.entries.size())) continue;
            c.problems.push_back({name, at.line, at.column,
                                  "AINo " + std::to_string(no) + ": no AI template; " + kScene + " lists " +
                                      std::to_string(npcs.entries.size()) +
                                      " NPC brains in AIConfig.AINPCList (from 1)"});
        }
    }

    // Each entry names a template.
    for (const BrainList& list : lists) {
        // The list is told apart by its address, which works only while the loop variable is a
        // reference into the array; a copy would always get the NPC counts.
        const std::map<int, int>& uses = &list == &lists[0] ? rowsUsing : npcsUsing;
        size_t search = list.textOffset;
        for (size_t i = 0; i < list.entries.size(); ++i) {
            const std::string& entry = list.entries[i];
            size_t found =
                search == std::string::npos ? std::string::npos : text->find("\"" + entry + "\"", search);
            // Moves past the entry and its two quotes, so that a repeated name gets its own
            // position: in "A", "B", "A" the third search finds the second "A". This has to come
            // before the template test, because valid entries must be passed too. An entry that is
            // not found leaves the search where it was.
            if (found != std::string::npos) search = found + entry.size() + 2;
            if (!entry.empty() && templates.count(entry)) continue;
            Position at = found == std::string::npos ? Position{} : PositionOf(*text, found);
            const int number = static_cast<int>(i) + 1;
            auto used = uses.find(number);
            c.problems.push_back({kScene, at.line, at.column,
                                  "AIConfig." + list.name + " entry " + std::to_string(number) + " '" +
                                      entry + "': no such template under templates/ (" + list.column + " " +
                                      std::to_string(number) + " is used " +
                                      std::to_string(used == uses.end() ? 0 : used->second) + " time(s))"});
        }
    }
}

}  // namespace AITemplateRules

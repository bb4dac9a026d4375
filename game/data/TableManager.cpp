/*
 * Runs the table loaders in a fixed order and answers the game's lookups in what they filed.
 * BeginLoad queues the loaders and sets the countdown, RunLoader starts one, and each passes
 * through ReadRows and ReadTable to LoadDone, which calls the finish callback at zero. The reader
 * may answer on a later frame, so the collections are complete only once that callback runs.
 * Lookups by key or level return a pointer into the shared records, or null when there is no such
 * row.
 */
#include "game/data/TableManager.h"

#include "game/data/TableCells.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TextFormat.h"
#include "game/data/CSVReader.h"

namespace {
// Turns a level counted from 1 into a list position. With three rows, level 1 gives index 0 and
// level 3 index 2, while 0, 4 and a null list give null.
template <class List>
auto AtLevel(const List* list, int lv) -> decltype((*list)[0].get()) {
    if (!list || lv < 1 || static_cast<size_t>(lv) > list->size()) return nullptr;
    return (*list)[static_cast<size_t>(lv - 1)].get();
}
}  // namespace

// A position in this list is the index RunLoader takes. The paths only name the tables for
// callers; each loader states its own path again, so a renamed table has to change in both places.
const std::vector<TableManager::TableLoader>& TableManager::LoadOrder() {
    static const std::vector<TableLoader> order = {
        {"Table/Table_CharacterList", &TableManager::LoadCharacterListTable},
        {"Table/Table_CharacterAbility", &TableManager::LoadCharacterAbilityListTable},
        {"Table/Table_CharacterAbilityPlay", &TableManager::LoadCharacterAbilityPlayListTable},
        {"Table/Table_SkillList", &TableManager::LoadSkillListTable},
        {"Table/Table_SkillAbilityList", &TableManager::LoadSkillAbilityListTable},
        {"Table/Table_LvExp", &TableManager::LoadLvExpTable},
        {"Table/Table_UserName", &TableManager::LoadUserNickNameTable},
        {"Table/Table_EnemyLv", &TableManager::LoadEnemyLvListTable},
        {"Table/Table_ChestList", &TableManager::LoadChestTable},
        {"Table/Table_ChestRewardList", &TableManager::LoadChestRewardTable},
        {"Table/Table_ShopProductList", &TableManager::LoadShopProductList},
        {"Table/Table_CardShopProductList", &TableManager::LoadChestShopProductList},
        {"Table/Table_StageList", &TableManager::LoadStageList},
        {"Table/Table_PlayLvExp", &TableManager::LoadPlayLvExpTable},
        {"Table/Table_Language", &TableManager::LoadLanguageTable},
    };
    return order;
}

const std::vector<std::string>& TableManager::TablePaths() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> out;
        for (const TableLoader& t : LoadOrder()) out.emplace_back(t.path);
        return out;
    }();
    return paths;
}

void TableManager::LoadGameTable(std::function<void()> finish) {
    BeginLoad(std::move(finish));
    for (size_t i = 0; i < LoadOrder().size(); ++i) RunLoader(i);
}

void TableManager::BeginLoad(std::function<void()> finish) {
    LoadFinish = std::move(finish);
    // The list is kept; a second load runs every table again.
    loadStart = loadList.size();
    // On a second load loadStart is 15, so RunLoader(2) calls entry 17.
    for (const TableLoader& t : LoadOrder()) loadList.push_back([this, load = t.load] { (this->*load)(); });
    // The count is set before any loader runs, so FINISH runs once whether the reader answers
    // at once or on later frames.
    loadCount = static_cast<int>(LoadOrder().size());
}

// BeginLoad must have run first, as it fills the entries used here. Each index should run once per
// load: a repeat would count down twice and call the finish callback too early.
void TableManager::RunLoader(size_t index) {
    if (index < LoadOrder().size()) loadList[loadStart + index]();
}

void TableManager::ReadTable(const std::string& table,
                             const std::function<void(const TableRows&, const std::string&)>& file) {
    CSVReader* reader = CSVReader::GetOrCreate();
    auto done = [this, table, file](std::optional<TableRows> rows) {
        if (rows) {
            // Problems pile up over all tables; remembering the size before filing limits the log
            // lines to those of this table.
            size_t before = loadProblems.size();
            file(*rows, table + ".csv");
            for (size_t i = before; i < loadProblems.size(); ++i)
                engine::Log::Error(loadProblems[i].ToString() + " (row skipped)");
        }
        // Counts down after the filing, so the finish callback sees the last table's rows, and
        // also when there were no rows, so that a missing file cannot stall the load.
        LoadDone();
    };
    if (reader)
        reader->ReadNew(table, done);
    else
        done(std::nullopt);
}

void TableManager::ReadRows(const std::string& table, const std::function<void(TableCells&)>& fileRow,
                            const std::function<void(size_t rows)>& filed) {
    // The reader may answer on a later frame: the row filers travel by value.
    ReadTable(table, [this, fileRow, filed](const TableRows& rows, const std::string& file) {
        for (const TableRow& row : rows) {
            // Made anew for each row, so that one row's failure does not decide over the next.
            TableCells cells(row, file, loadProblems);
            fileRow(cells);
        }
        if (filed) filed(rows.size());
    });
}

void TableManager::LoadDone() {
    // Only the step from 1 to 0 fires the callback; an empty one is allowed.
    if (--loadCount == 0 && LoadFinish) LoadFinish();
}

const TableCharacterInfo* TableManager::GetCharacterInfo(int characterNo) const {
    auto* found = CharacterList.Find(characterNo);
    return found ? found->get() : nullptr;
}

const TableCharacterAbilityInfo* TableManager::GetCharacterAbilityInfo(int characterNo, int lv) const {
    return AtLevel(CharacterAbilityList.Find(characterNo), lv);
}

const TableCharacterAbilityPlayInfo* TableManager::GetCharacterAbilityPlayInfo(int characterNo,
                                                                               int lv) const {
    return AtLevel(CharacterAbilityPlayList.Find(characterNo), lv);
}

const TableSkillInfo* TableManager::GetSkillInfo(SkillType skillNo) const {
    auto* found = SkillList.Find(skillNo);
    return found ? found->get() : nullptr;
}

const TableSkillAbilityInfo* TableManager::GetSkillAbilityInfo(SkillType skillNo, int lv) const {
    return AtLevel(SkillAbilityList.Find(skillNo), lv);
}

const TableCharacterEnemyInfo* TableManager::GetEnemyAllocInfo(int stageNo, int step) const {
    auto* stage = EnemyAllocList.Find(stageNo);
    if (!stage) return nullptr;
    auto* list = stage->Find(step);
    // The empty case has to leave here, because the draw below would have no valid index to
    // return.
    if (!list || list->empty()) return nullptr;
    return (*list)[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list->size())))].get();
}

const TableManager::SharedList<TableCharacterEnemyInfo>& TableManager::GetEnemyAllocInfo(int stageNo,
                                                                                         int step,
                                                                                         int count) {
    // The previous result is overwritten, so a caller that needs it beyond the next call must copy
    // it. An unknown stage or step yields an empty list.
    getListTemp.clear();
    auto* stage = EnemyAllocList.Find(stageNo);
    auto* list = stage ? stage->Find(step) : nullptr;
    if (!list || list->empty()) return getListTemp;
    for (int i = 0; i < count; ++i)
        getListTemp.push_back(
            (*list)[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list->size())))]);
    return getListTemp;
}

int TableManager::GetGradeExp(int grade) const {
    const int* exp = LvExpList.Find(grade);
    // The -1 keeps a missing grade apart from a real requirement of 0.
    return exp ? *exp : -1;
}

int TableManager::GetPlayNeedExp(int lv) const {
    const int* exp = PlayLvExpList.Find(lv);
    return exp ? *exp : -1;
}

// Finds the first level whose requirement is above EXP and returns the one before it. With
// requirements 0, 10, 30 for levels 1 to 3, 10 and 12 give level 2, and 30 or more gives 3, the
// number of rows. This relies on levels that count up from 1 without gaps and requirements that
// rise.
int TableManager::GetPlayLevel(int exp) const {
    for (auto& [lv, need] : PlayLvExpList)
        if (need > exp) return lv - 1;
    return static_cast<int>(PlayLvExpList.size());
}

std::string TableManager::GetNickName() const {
    // Of the ten values 0 to 9, three lead to a numbered name. Of the other seven tenths, r2
    // leaves three in ten as written and lowers the rest: 30% numbered, 21% as written, 49% in
    // lower case if the draws are even.
    int r1 = engine::Random::Range(0, 10);
    // With no nickname table the numbered form is the only one there is.
    if (r1 <= 2 || UserNickNameList.empty())
        return "Player" + engine::FormatD(engine::Random::Range(100, 5000), 7);
    const std::string& name = UserNickNameList[static_cast<size_t>(
        engine::Random::Range(0, static_cast<int>(UserNickNameList.size())))];
    int r2 = engine::Random::Range(0, 10);
    if (r2 > 6) return name;
    // Works on a copy, since the table's own name must stay as written.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

const TableChestInfo* TableManager::GetChestInfo(int no) const {
    auto* found = ChestList.Find(no);
    return found ? found->get() : nullptr;
}

std::vector<FindChestInfo> TableManager::OpenChest(int chestNo, int selectCount) const {
    std::vector<const TableChestRewardInfo*> rewards;
    if (auto* list = ChestRewardList.Find(chestNo))
        for (auto& row : *list) rewards.push_back(row.get());
    // Asked at every opening, so a fighter gained from an earlier chest already counts as owned if
    // the profile reports it.
    std::vector<int> owned = ownedCharacterNos ? ownedCharacterNos() : std::vector<int>{};
    return ChestDraw::Draw(ChestDraw::BuildCandidates(rewards, owned), selectCount);
}

const TableStageInfo* TableManager::GetStageInfo(int stageNo, int step) const {
    return AtLevel(StageList.Find(stageNo), step);
}

// Valid steps for GetStageInfo run from 1 to this count; an unknown stage has 0.
int TableManager::GetStageStepCount(int stageNo) const {
    auto* list = StageList.Find(stageNo);
    return list ? static_cast<int>(list->size()) : 0;
}

const LanguageInfo* TableManager::GetLanguageWord(int ID, LanguageType type) const {
    auto* found = LanguageList.Find(ID);
    int index = static_cast<int>(type);
    // The enum value is checked as a number because a cast can carry one outside the table's
    // languages.
    if (!found || index < 0 || index >= LanguageData::kLanguageCount) return nullptr;
    return &(*found)->Data[static_cast<size_t>(index)];
}

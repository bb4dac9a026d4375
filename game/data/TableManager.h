#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/OrderedMap.h"
#include "game/core/Singleton.h"
#include "game/data/ChestDraw.h"
#include "game/data/TableProblem.h"
#include "game/data/TableRecords.h"
#include "game/data/TableValue.h"

// The catalogue of all designer data: fifteen tables read once at start-up into typed records
// and keyed collections, read-only afterwards. Every collection enumerates in file order.
// Lookups hand out shared records (never null inside the collections) that callers must not change.
class TableCells;

class TableManager : public Singleton<TableManager> {
public:
    template <class T>
    using Shared = std::shared_ptr<const T>;
    template <class T>
    using SharedList = std::vector<Shared<T>>;

    engine::OrderedMap<int, Shared<TableCharacterInfo>> CharacterList;
    engine::OrderedMap<int, SharedList<TableCharacterAbilityInfo>> CharacterAbilityList;
    engine::OrderedMap<int, SharedList<TableCharacterAbilityPlayInfo>> CharacterAbilityPlayList;
    engine::OrderedMap<SkillType, Shared<TableSkillInfo>> SkillList;
    engine::OrderedMap<SkillType, SharedList<TableSkillAbilityInfo>> SkillAbilityList;
    // stage number, then step
    engine::OrderedMap<int, engine::OrderedMap<int, SharedList<TableCharacterEnemyInfo>>> EnemyAllocList;
    engine::OrderedMap<int, Shared<TableChestInfo>> ChestList;  // keyed by chest step
    engine::OrderedMap<int, SharedList<TableChestRewardInfo>> ChestRewardList;
    engine::OrderedMap<int, Shared<TableShopInfo>> ShopProductList;
    engine::OrderedMap<int, Shared<TableChestShopInfo>> ChestShopProductList;
    engine::OrderedMap<int, SharedList<TableStageInfo>> StageList;  // list index + 1 is the step
    engine::OrderedMap<int, int> LvExpList;                         // profile grade -> experience
    engine::OrderedMap<int, int> PlayLvExpList;                     // in-match level -> experience
    std::vector<std::string> UserNickNameList;
    engine::OrderedMap<int, Shared<LanguageData>> LanguageList;

    SharedList<TableCharacterEnemyInfo> getListTemp;
    std::vector<std::function<void()>> loadList;
    int loadCount = 0;  // loaders still outstanding; only the catalogue changes it
    std::function<void()> LoadFinish;

    // Set by the skill manager: rebuilds its skill pool once the skill table delivered rows.
    std::function<void()> InitAllSkillList;
    // Set by the profile: the owned fighter numbers, in acquisition order, for the chest draw.
    std::function<std::vector<int>()> ownedCharacterNos;

    // One table of the catalogue: its path and the loader that reads and files it.
    struct TableLoader {
        const char* path;
        void (TableManager::*load)();
    };
    // The fifteen tables in load order. The start-up's loading bar walks the same list.
    static const std::vector<TableLoader>& LoadOrder();

    // Loads every table and calls FINISH once, after the last one has been filed (also when
    // files are missing). Rows that cannot be read are skipped, each with an error line.
    void LoadGameTable(std::function<void()> finish);
    // The same in two halves, for a caller that spreads the loaders over frames: BeginLoad queues
    // every loader and sets the countdown; RunLoader(i) runs the i-th of LoadOrder.
    void BeginLoad(std::function<void()> finish);
    void RunLoader(size_t index);

    const TableCharacterInfo* GetCharacterInfo(int characterNo) const;
    // Levels are positions in file order: level 1 is the fighter's first row.
    const TableCharacterAbilityInfo* GetCharacterAbilityInfo(int characterNo, int lv) const;
    const TableCharacterAbilityPlayInfo* GetCharacterAbilityPlayInfo(int characterNo, int lv) const;
    const TableSkillInfo* GetSkillInfo(SkillType skillNo) const;
    const TableSkillInfo* GetSkillInfo(int skillNo) const {
        return GetSkillInfo(static_cast<SkillType>(skillNo));
    }
    const TableSkillAbilityInfo* GetSkillAbilityInfo(SkillType skillNo, int lv) const;
    const TableSkillAbilityInfo* GetSkillAbilityInfo(int skillNo, int lv) const {
        return GetSkillAbilityInfo(static_cast<SkillType>(skillNo), lv);
    }
    // One entry of the (stage, step) line-up list chosen at random, or none.
    const TableCharacterEnemyInfo* GetEnemyAllocInfo(int stageNo, int step) const;
    // COUNT random entries with repetition, in getListTemp (the same list on every call).
    const SharedList<TableCharacterEnemyInfo>& GetEnemyAllocInfo(int stageNo, int step, int count);
    int GetEnemyAllocInfoCount() const { return static_cast<int>(EnemyAllocList.size()); }
    int GetGradeExp(int grade) const;  // -1 when absent
    int GetPlayNeedExp(int lv) const;  // -1 when absent
    int GetPlayLevel(int exp) const;
    std::string GetNickName() const;
    const TableChestInfo* GetChestInfo(int no) const;
    // The weighted draw without replacement over the chest's rewards; the owned fighters come
    // from ownedCharacterNos (none owned when it is not set).
    std::vector<FindChestInfo> OpenChest(int chestNo, int selectCount) const;
    const TableStageInfo* GetStageInfo(int stageNo, int step) const;
    int GetStageStepCount(int stageNo) const;
    const LanguageInfo* GetLanguageWord(int ID, LanguageType type) const;

    // The table paths, in load order ("Table/Table_CharacterList", ...).
    static const std::vector<std::string>& TablePaths();
    // Every row problem met while loading (each was also logged).
    const std::vector<TableProblem>& LoadProblems() const { return loadProblems; }

    // The fifteen loaders: each reads its table and files the rows.
    void LoadCharacterListTable();
    void LoadCharacterAbilityListTable();
    void LoadCharacterAbilityPlayListTable();
    void LoadSkillListTable();
    void LoadSkillAbilityListTable();
    void LoadLvExpTable();
    void LoadUserNickNameTable();
    void LoadEnemyLvListTable();
    void LoadChestTable();
    void LoadChestRewardTable();
    void LoadShopProductList();
    void LoadChestShopProductList();
    void LoadStageList();
    void LoadPlayLvExpTable();
    void LoadLanguageTable();

private:
    size_t loadStart = 0;  // where the current load's loaders begin in loadList
    // Reads TABLE and hands its rows (none when missing) to FILE, then counts the load down.
    void ReadTable(const std::string& table,
                   const std::function<void(const TableRows&, const std::string&)>& file);
    // The row loop every loader shares: reads TABLE and hands each row's cells to FILEROW (a row
    // whose cells fail is logged and skipped by the caller's ok() check), then FILED with the
    // number of rows read.
    void ReadRows(const std::string& table, const std::function<void(TableCells&)>& fileRow,
                  const std::function<void(size_t rows)>& filed = {});
    void LoadDone();

    std::vector<TableProblem> loadProblems;
};

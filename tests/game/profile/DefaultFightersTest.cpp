#include "game/profile/ProfileJson.h"
#include "tests/game/profile/ProfileFixture.h"

// The default fighters of a large fighter table: the start files them all and saves the profile
// once, so its time grows with the table and not with the table's square.
TEST_F(ProfileTest, DefaultFightersOfALargeTableAreFiledWithOneSave) {
    for (int no = 1; no <= 500; ++no) AddFighter(no, 1, no % 5 == 0 ? 0 : 1);
    AddFighter(900, 4, 1);  // unlocked at a later grade: not given at the start
    UserDataManager* m = UserDataManager::GetOrCreate();
    m->Load();
    const int before = prefs->writeCount;
    m->Init();
    EXPECT_EQ(m->userData.characterList.size(), 400u);
    EXPECT_EQ(m->userData.characterList.front().characterNo, 1);
    EXPECT_EQ(m->userData.characterList.back().characterNo, 499);
    EXPECT_EQ(m->userData.currentSelectCharacterNo, 1);
    // The profile once, and at most the grade and the login day besides.
    EXPECT_LE(prefs->writeCount - before, 3);
    EXPECT_EQ(StoredJson(), ProfileJson::Write(m->userData));

    // The next start owns them already: nothing is added twice.
    m = Restart();
    m->Load();
    m->Init();
    EXPECT_EQ(m->userData.characterList.size(), 400u);
}

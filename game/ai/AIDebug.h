#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/core/SceneSingleton.h"

namespace engine::ui {
class Text;
class Canvas;
}  // namespace engine::ui
class AICharacter;
class PlayCharacter;

// A debugging aid with no effect on play: F3 toggles an overlay that shows above each computer
// fighter what its brain last decided, what it is doing now and whom it is after.
class AIDebug : public SceneSingleton<AIDebug> {
public:
    struct CharacterInfo {
        engine::Ref<PlayCharacter> character;
        bool debug = true;  // shown in the overlay
    };

    PlayCharacter* GetTargetCharacter() const { return targetCharacter.get(); }
    bool IsShown() const { return DebugPrint; }
    void SetShow(bool show);
    // Brings the fighter list and the labels up to date (every frame while shown).
    void Refresh();
    // The overlay's text for BRAIN: its fighter and debug text, its action and last decision,
    // and its targets.
    static std::string Describe(AICharacter& brain);

    std::vector<CharacterInfo> characterList;
    int selectIndex = -1;
    engine::Ref<PlayCharacter> targetCharacter;
    std::vector<engine::Ref<engine::ui::Text>> textMeshList;  // one label per listed fighter
    bool DebugPrint = false;

protected:
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    engine::ui::Text* Label(size_t at);
    void PlaceLabels();

    engine::Ref<engine::Node> overlay;             // the canvas the labels sit on
    std::vector<engine::Ref<AICharacter>> brains;  // beside characterList, entry for entry
};

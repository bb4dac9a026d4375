#pragma once
#include <functional>
#include <string>

class PlayCharacter;

// The AI brain a computer fighter carries, as the fighter sees it. The brains themselves live with
// the AI; this folder only knows this face of them, so the AI can build on the fighter.
class ICharacterBrain {
public:
    virtual ~ICharacterBrain() = default;

    virtual void InitInfo(PlayCharacter& my) = 0;
    virtual void SetEnable(bool flag) = 0;
    virtual void SetPause(bool flag) = 0;
    virtual void OnAttackEnd() = 0;
    virtual void OnAttackCancel() = 0;
    virtual std::string GetDebugInfo() = 0;
    // Whether a debug view is showing brains' texts; the fighters copy GetDebugInfo only then,
    // instead of building the text every frame for nobody.
    inline static bool debugTextShown = false;

    // The AI template for an AI index (out of range gives the first), installed by the AI
    // catalogue; while none is installed computer fighters get no brain.
    static std::function<std::string(int aiIndex)>& TemplateLookup();
    // The same for NPC fighters, by their NPC brain number; while none is installed they take
    // TemplateLookup's answer.
    static std::function<std::string(int aiNo)>& NPCTemplateLookup();
    // The AI template the player's own fighter carries when the game plays itself (autoplay);
    // empty while a person drives it.
    static std::string& PlayerTemplate();
};

/*
 * Holds the brain lookups and the autoplay template in function-local statics, which exist from
 * the first call however early it comes.
 */
#include "game/combat/ICharacterBrain.h"

std::function<std::string(int)>& ICharacterBrain::TemplateLookup() {
    static std::function<std::string(int)> lookup;
    return lookup;
}

std::function<std::string(int)>& ICharacterBrain::NPCTemplateLookup() {
    static std::function<std::string(int)> lookup;
    return lookup;
}

std::string& ICharacterBrain::PlayerTemplate() {
    static std::string name;
    return name;
}

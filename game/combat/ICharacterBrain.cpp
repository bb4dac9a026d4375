#include "game/combat/ICharacterBrain.h"

std::function<std::string(int)>& ICharacterBrain::TemplateLookup() {
    static std::function<std::string(int)> lookup;
    return lookup;
}

/*
 * Copies the registered template list, order kept, into the one GetList serves.
 */
#include "game/presentation/CharacterList.h"

namespace {
const engine::Registration<CharacterList> reg("CharacterList", [](auto& f) {
    f.Field("characterList", &CharacterList::characterList);
});
}  // namespace

void CharacterList::Init() {
    list = characterList;
}

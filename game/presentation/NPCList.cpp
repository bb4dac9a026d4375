/*
 * Copies the registered template list, order kept, into the one GetList serves.
 */
#include "game/presentation/NPCList.h"

namespace {
const engine::Registration<NPCList> reg("NPCList", [](auto& f) { f.Field("npcList", &NPCList::npcList); });
}  // namespace

void NPCList::Init() {
    list = npcList;
}

/*
 * Keeps one pointer to the running match, without owning it; the latest Install wins.
 */
#include "game/combat/IMatchRules.h"

namespace {
IMatchRules* installed = nullptr;
}  // namespace

IMatchRules* IMatchRules::Current() {
    return installed;
}

void IMatchRules::Install(IMatchRules* match) {
    installed = match;
}

void IMatchRules::Uninstall(IMatchRules* match) {
    if (installed == match) installed = nullptr;
}

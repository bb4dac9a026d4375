/*
 * Registers three components under their names and works out from a system description whether
 * recording may start. Setup is the only code here that sets ready, and StartRecording does
 * nothing until it is true.
 */
#include "game/services/MegacoolVantor.h"

#include <charconv>

#include "engine/core/ComponentRegistry.h"
#include "game/services/FireBaseMessage.h"
#include "game/services/FireBaseVantor.h"

namespace {
const engine::Registration<MegacoolVantor> registration("MegacoolVantor");
const engine::Registration<FireBaseVantor> firebaseRegistration("FireBaseVantor");
const engine::Registration<FireBaseMessage> messageRegistration("FireBaseMessage");
}  // namespace

void MegacoolVantor::Setup(const std::string& osDescription) {
    auto dash = osDescription.find('-');
    // Three characters must follow the dash: "API-28 (" yields "28 ", trimmed to 28, which is
    // ready.
    if (dash == std::string::npos || dash + 4 > osDescription.size()) return;
    std::string digits = osDescription.substr(dash + 1, 3);
    // Surrounding blanks are allowed, as in "API-28 (...)".
    while (!digits.empty() && digits.back() == ' ') digits.pop_back();
    while (!digits.empty() && digits.front() == ' ') digits.erase(digits.begin());
    int level = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
    // The whole text must be a number; "9.1" stops at the dot and leaves ready as it was.
    if (ec != std::errc() || end != digits.data() + digits.size()) return;
    ready = level >= 20;
}

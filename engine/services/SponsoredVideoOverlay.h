#pragma once
#include <functional>
#include <string>

namespace engine {

// The full-screen picture of a sponsored video in a window: a dark cover over the whole game
// (it takes every pointer), the network's name, a count-down with a progress bar and a close
// button. Built in code as the last child of the top-most canvas (or, with none, on a canvas of its
// own), and rebuilt when its host has gone. Node names are stable for scripts: the close button
// is ".../SponsoredVideo/Cover/Close" ("UI/SponsoredVideo/Cover/Close" in the game).
class SponsoredVideoOverlay {
public:
    static void Show(const std::string& network, bool rewarded, float seconds, std::function<void()> onClose);
    static void Update(float secondsLeft, float seconds, bool rewardEarned, bool rewarded);
    static void Hide();
    static bool IsShown();

    static constexpr int kSortingOrder = 1000;
};

}  // namespace engine

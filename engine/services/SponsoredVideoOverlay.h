#pragma once
#include <functional>
#include <string>

namespace engine {

// The full-screen picture of a sponsored video in a window: a dark cover over the whole game
// (it takes every pointer), the network's name, a count-down with a progress bar and a close
// button. Built in code on a canvas of its own above every other canvas, in the scene that
// survives loads, and rebuilt when a new world has dropped it. Node names are stable for
// scripts: "SponsoredVideo/Cover/Close" is the close button.
class SponsoredVideoOverlay {
public:
    static void Show(const std::string& network, bool rewarded, float seconds, std::function<void()> onClose);
    static void Update(float secondsLeft, float seconds, bool rewardEarned, bool rewarded);
    static void Hide();
    static bool IsShown();

    static constexpr int kSortingOrder = 1000;
};

}  // namespace engine

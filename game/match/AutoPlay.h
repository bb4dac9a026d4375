#pragma once
#include <string>

class PlayCharacter;

// The game playing itself: the player's fighter carries a rival brain, and the lobby, the popups
// and the town are answered as a player would who takes every free offer and no rewarded video.
// The rules are untouched: it is the player's fighter, and its rewards go into the profile.
// The executable calls Tick after every frame.
class AutoPlay {
public:
    // Turns autoplay on with the AI template TEMPLATENAME; empty takes the AI catalogue's first
    // rival brain once the main scene is up.
    static void Enable(const std::string& templateName);
    static bool Enabled();
    // Looks at the game after a frame and does what the player would do next.
    static void Tick();
    // With LOBBYPLAY false the lobby is left alone: whoever turned autoplay on starts the runs
    // (the balance simulator does, on the stage and fighter it is asked for).
    static void SetLobbyPlay(bool lobbyPlay);
    // Runs started from the lobby since autoplay was turned on.
    static int RunsStarted();

private:
    static void Lobby();
    static bool Popups();
    static void Town(PlayCharacter& my);
    // A level-up's skill cards are free: one of them is taken, as a player would tap it.
    static void PickSkill();
};

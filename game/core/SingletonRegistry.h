#pragma once

// Every singleton class that has held an instance in this process joins here, so that a test can
// start a fresh game with one call instead of resetting each manager by hand.
class SingletonRegistry {
public:
    using Reset = void (*)();
    // Called by the singleton templates whenever they register an instance or stop creating;
    // each class is listed once, in the order it first joined.
    static void Join(Reset reset);
    // Forgets every instance of every class that joined, and allows creation again.
    static void ResetAll();
};

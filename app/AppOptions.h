#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Command-line options of the game executable.
struct AppOptions {
    bool headless = false;
    int frames = -1;  // run this many frames and exit 0; -1 runs until quit
    std::optional<uint64_t> seed;
    std::optional<std::string> clock;  // local wall clock at start, "2026-12-22T10:00:00"
    std::string profileDir;
    std::string contentDir;
    std::string logFile;
    std::string scene;       // a named scene to load instead of the boot scene
    std::string screenshot;  // write the next presented frame (after --frames) as PNG
    std::string script;      // automation script
    // --autoplay [TEMPLATE]: the game plays itself; an empty template takes the first rival brain
    std::optional<std::string> autoplay;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::optional<bool> dialogAnswer;  // how every native dialog is answered (none: asked or scripted)
    bool help = false;                 // --help: print the usage and exit
    std::vector<std::string> rest;     // a tool command and its arguments
};

// Parses ARGV; on a bad option fills ERROR with one line. The game's options are taken wherever
// they stand; words, and after a tool command the options the game does not know, go to REST.
bool ParseOptions(int argc, char** argv, AppOptions& options, std::string& error);

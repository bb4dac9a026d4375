/*
 * Points the engine's content root at a new, randomly named folder for the object's lifetime and
 * reloads the templates whenever the root or a file changes.
 */
#pragma once
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/Templates.h"

// A throw-away content folder for tests: write files into it, point the engine at it.
class TempContent {
public:
    TempContent() {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() /
              ("arena-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        previous = engine::Content::Root();
        engine::Content::SetRoot(dir);
        engine::Templates::Reload();
    }
    ~TempContent() {
        // Restored before the folder is deleted, so the root does not name a missing one; nested
        // instances must end in reverse order.
        engine::Content::SetRoot(previous);
        engine::Templates::Reload();
        std::error_code ec;
        // The error code overload reports a failed delete without throwing from a destructor.
        std::filesystem::remove_all(dir, ec);
    }
    void Write(const std::string& relative, const std::string& text) {
        auto path = dir / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        engine::Templates::Reload();
    }
    std::filesystem::path dir;

private:
    std::filesystem::path previous;
};

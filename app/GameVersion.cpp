/*
 * Computes one 64-bit digest over the executable and the content files and returns it as 16 hex
 * digits. The value `h` is passed from each step into the next, so the order of the steps is part
 * of the result.
 */
#include "GameVersion.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Content.h"
#include "game/match/Replay.h"

namespace {
namespace fs = std::filesystem;

uint64_t DigestFile(const fs::path& file, uint64_t h) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReplayDigest(bytes, h);
}
}  // namespace

std::string GameVersionText() {
    uint64_t h = ReplayDigest("arena");
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the digest covers the content alone.
    if (!ec) h = DigestFile(exe, h);
    // Content files in a fixed order: the digest does not depend on the directory listing.
    std::vector<fs::path> files;
    // A folder that cannot be opened ends its loop at once and adds no files.
    for (const char* folder : {"Table", "templates", "scenes", "config", "anims"}) {
        const fs::path root = engine::Content::Root() / folder;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        // The relative path goes in too, so renaming a file changes the digest, while moving the
        // whole content folder does not.
        h = ReplayDigest(fs::relative(f, engine::Content::Root(), ec).generic_string(), h);
        h = DigestFile(f, h);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

#pragma once
#include <cstddef>
#include <string>
#include <vector>

// One cross-promotion banner.
struct BannerInfo {
    int bannerType = 0;     // 1 = full-screen, 2 = small video ("custom"); others are never shown
    std::string url;        // the picture or video file
    std::string fileName;   // its name in the banner folder (BannerFileNameOf); empty when not stored
    std::string productID;  // store id of the promoted app
};

// A parsed banner list text: a version line that must be 1, then entries of three lines each
// (type, file address, store id).
struct BannerListText {
    // The most entries a list may hold; the rest are dropped (a list of thousands would start as
    // many downloads).
    static constexpr size_t kMaxEntries = 32;

    struct Entry {
        BannerInfo info;
        bool filed = false;  // its store-id line was read and not empty
    };
    bool usable = false;   // the version line is the integer 1
    bool complete = true;  // false when a type line was not an integer (parsing stopped there)
    // Every entry that got at least its type line, in list order, up to kMaxEntries.
    std::vector<Entry> entries;
    // How many entries came after the first kMaxEntries and were dropped.
    size_t dropped = 0;

    // The filed entries of one banner type.
    std::vector<BannerInfo> OfType(int bannerType) const;

    static BannerListText Parse(const std::string& text);
};

enum class BannerFileKind { None, Picture, Video };

// The containers a banner video may be read as: MP4 (and its QuickTime family) and AVI, the two
// kinds a banner address can name. A downloaded file is never read as anything else.
inline constexpr const char* kBannerVideoContainers = "mov,mp4,avi";

// What a banner address names, read from the part after its last "/": a picture when it contains
// ".jpg" or ".png", else a video when it contains ".mp4" or ".avi", else neither.
BannerFileKind BannerFileKindOf(const std::string& url);
// The name a banner file is stored under in the banner folder. The game derives it: 16 hex digits
// of a hash of the whole address, then ".jpg", ".png", ".mp4" or ".avi" by what the address
// names. A list can therefore never choose a name, let alone one of the game's own files. Empty
// when the address names neither a picture nor a video (such files are not fetched).
std::string BannerFileNameOf(const std::string& url);

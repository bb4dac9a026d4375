#pragma once
#include <string>
#include <vector>

// One cross-promotion banner.
struct BannerInfo {
    int bannerType = 0;    // 1 = full-screen, 2 = small video ("custom"); others are never shown
    std::string url;       // the picture or video file
    std::string fileName;  // its name in the document folder; empty when storing it failed
    std::string productID;  // store id of the promoted app
};

// A parsed banner list text: a version line that must be 1, then entries of three lines each
// (type, file address, store id).
struct BannerListText {
    struct Entry {
        BannerInfo info;
        bool filed = false;  // its store-id line was read and not empty
    };
    bool usable = false;   // the version line is the integer 1
    bool complete = true;  // false when a type line was not an integer (parsing stopped there)
    // Every entry that got at least its type line, in list order.
    std::vector<Entry> entries;

    // The filed entries of one banner type.
    std::vector<BannerInfo> OfType(int bannerType) const;

    static BannerListText Parse(const std::string& text);
};

// The part of a file address after its last "/".
std::string BannerFileNameOf(const std::string& url);
// A name that is safe to store in the document folder: not empty, no path separator, not "." or
// "..", no control characters. Anything else could write outside the folder.
bool IsPlainFileName(const std::string& name);

// Banner list bytes of any kind (the remote list and its cached copy): parsing must never crash,
// the entries must follow the three-lines-per-entry rule and the cap, a list written back from the
// entries must parse to the same entries, and every stored file name is one the game derived:
// 16 hex digits and a picture or video extension, never a name a list can choose.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/online/BannerInfo.h"

namespace {
void Require(bool condition) {
    if (!condition) std::abort();
}

bool SameInfo(const BannerInfo& a, const BannerInfo& b) {
    return a.bannerType == b.bannerType && a.url == b.url && a.fileName == b.fileName &&
           a.productID == b.productID;
}

// The list text that holds exactly ENTRIES (an unset type is written as 0, which reads back the same).
std::string Write(const BannerListText& list) {
    std::string text = "1\n";
    for (const auto& e : list.entries)
        text += std::to_string(e.info.bannerType) + "\n" + e.info.url + "\n" + e.info.productID + "\n";
    return text;
}

void CheckFileName(const std::string& url, const std::string& name) {
    Require(name == BannerFileNameOf(url));
    Require(name.empty() == (BannerFileKindOf(url) == BannerFileKind::None));
    if (name.empty()) return;
    Require(name.size() == 20);
    Require(name.find_first_not_of("0123456789abcdef") == 16);
    std::string extension = name.substr(16);
    Require(extension == ".jpg" || extension == ".png" || extension == ".mp4" || extension == ".avi");
    Require((extension == ".jpg" || extension == ".png") ==
            (BannerFileKindOf(url) == BannerFileKind::Picture));
    const std::filesystem::path folder = "/docs/arena/banners";
    std::filesystem::path stored = (folder / name).lexically_normal();
    Require(stored.parent_path() == folder);
    Require(stored.filename() == name);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    BannerListText list = BannerListText::Parse(text);

    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (!list.usable) {
        Require(list.entries.empty());
        return 0;
    }
    // Every entry takes at least its type line after the version line.
    Require(list.entries.size() + list.dropped <= (lines - 1 + 2) / 3);
    Require(list.entries.size() <= BannerListText::kMaxEntries);
    Require(list.dropped == 0 || list.entries.size() == BannerListText::kMaxEntries);

    for (const auto& e : list.entries) {
        const BannerInfo& info = e.info;
        Require(info.url.find('\n') == std::string::npos && info.url.find('\r') == std::string::npos);
        Require(info.productID.find('\n') == std::string::npos &&
                info.productID.find('\r') == std::string::npos);
        Require(e.filed == !info.productID.empty());
        CheckFileName(info.url, info.fileName);
    }
    for (int type : {0, 1, 2, -1}) {
        size_t expected = 0;
        for (const auto& e : list.entries) expected += e.filed && e.info.bannerType == type;
        auto ofType = list.OfType(type);
        Require(ofType.size() == expected);
        for (const auto& info : ofType) Require(info.bannerType == type && !info.productID.empty());
    }

    BannerListText again = BannerListText::Parse(Write(list));
    Require(again.usable && again.complete && again.dropped == 0);
    Require(again.entries.size() == list.entries.size());
    for (size_t i = 0; i < list.entries.size(); ++i) {
        Require(again.entries[i].filed == list.entries[i].filed);
        Require(SameInfo(again.entries[i].info, list.entries[i].info));
    }
    return 0;
}

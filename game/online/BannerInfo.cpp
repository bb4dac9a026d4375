#include "game/online/BannerInfo.h"

#include <charconv>
#include <cstdint>

namespace {
// A whole number with optional surrounding blanks and sign, as the list's writers produce.
bool ParseInteger(std::string text, int& out) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    text = text.substr(start);
    // A plus sign goes only before digits ("+-1" is no number; from_chars reads a minus itself).
    if (!text.empty() && text[0] == '+') {
        text = text.substr(1);
        if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    }
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

BannerListText BannerListText::Parse(const std::string& text) {
    BannerListText list;
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        std::erase(line, '\r');
        lines.push_back(std::move(line));
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    int version = 0;
    if (lines.empty() || !ParseInteger(lines[0], version) || version != 1) return list;
    list.usable = true;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        size_t position = (i - 1) % 3;
        if (position == 0) {
            if (i + 1 == lines.size() && line.empty()) break;  // the line break that ends the file
            if (list.entries.size() == kMaxEntries) {
                // Past the cap the entries are only counted, for the log.
                for (size_t j = i; j < lines.size(); j += 3)
                    if (!(j + 1 == lines.size() && lines[j].empty())) ++list.dropped;
                break;
            }
            list.entries.emplace_back();
        }
        Entry& entry = list.entries.back();
        if (line.empty()) continue;  // the line keeps its place; the value stays unset
        if (position == 0) {
            if (!ParseInteger(line, entry.info.bannerType)) {
                list.entries.pop_back();
                list.complete = false;
                return list;
            }
        } else if (position == 1) {
            entry.info.url = line;
            entry.info.fileName = BannerFileNameOf(line);
        } else {
            entry.info.productID = line;
            entry.filed = true;
        }
    }
    return list;
}

std::vector<BannerInfo> BannerListText::OfType(int bannerType) const {
    std::vector<BannerInfo> out;
    for (const auto& e : entries)
        if (e.filed && e.info.bannerType == bannerType) out.push_back(e.info);
    return out;
}

namespace {
// The extension a banner address is stored with, by the rule BannerFileKindOf reads; empty for none.
const char* StoredExtension(const std::string& url) {
    size_t slash = url.rfind('/');
    std::string last = slash == std::string::npos ? url : url.substr(slash + 1);
    for (const char* extension : {".jpg", ".png", ".mp4", ".avi"})
        if (last.find(extension) != std::string::npos) return extension;
    return "";
}
}  // namespace

BannerFileKind BannerFileKindOf(const std::string& url) {
    std::string extension = StoredExtension(url);
    if (extension == ".jpg" || extension == ".png") return BannerFileKind::Picture;
    if (extension == ".mp4" || extension == ".avi") return BannerFileKind::Video;
    return BannerFileKind::None;
}

std::string BannerFileNameOf(const std::string& url) {
    std::string extension = StoredExtension(url);
    if (extension.empty()) return "";
    // FNV-1a: stable across runs and builds, so a cached list finds the files of earlier starts.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : url) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static const char* hex = "0123456789abcdef";
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) name[static_cast<size_t>(i)] = hex[hash & 15];
    return name + extension;
}

/*
 * Loads a TrueType font, answers questions about its metrics and turns its glyphs into atlas
 * bitmaps on demand. Load hands the file's bytes to stb_truetype, and Scale converts the font
 * units it reports into pixels. GetGlyph caches its results by code point and size, packing new
 * bitmaps left to right on shelves of the newest page. The default font is shared by the whole
 * process and searched for once. The UTF-8 helpers at the end do not depend on a font.
 */
#include "engine/ui/Font.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Content.h"
#include "engine/core/Log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace engine::ui {

struct Font::Impl {
    stbtt_fontinfo info{};
};

namespace {
std::unique_ptr<Font> defaultFont;
bool defaultTried = false;
}  // namespace

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
    auto bytes = ReadFile(path);
    if (!bytes) {
        error = "cannot read font file '" + path + "'";
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    font->filePath = path;
    // stb_truetype keeps a pointer into these bytes, not a copy, so they must live in the Font and
    // stay unchanged while impl is in use.
    font->data.assign(bytes->begin(), bytes->end());
    font->impl = std::make_unique<Impl>();
    // Offset of the first font in the file: 0 for a plain font, further in for a collection,
    // negative when the header is not recognised.
    int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->impl->info, font->data.data(), offset)) {
        error = "'" + path + "' is not a TrueType font";
        return nullptr;
    }
    return font;
}

// Defined here because destroying impl needs the complete Impl, which the header only declares.
Font::~Font() = default;

std::vector<std::string> Font::Candidates() {
    std::vector<std::string> out;
    if (const char* env = std::getenv("ARENA_FONT"); env && *env) out.emplace_back(env);
    const char* dir = "/usr/share/fonts/truetype/nanum/";
    for (const char* name : {"NanumSquareRoundB.ttf", "NanumBarunGothicBold.ttf", "NanumGothicBold.ttf",
                             "NanumSquareRoundR.ttf", "NanumBarunGothic.ttf", "NanumGothic.ttf"})
        out.push_back(std::string(dir) + name);
    // Any other Nanum font installed elsewhere.
    std::error_code ec;
    // With an error_code, a missing or unreadable folder ends the walk instead of throwing.
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string file = it->path().filename().string();
        if (file.rfind("Nanum", 0) == 0 && (file.ends_with(".ttf") || file.ends_with(".otf")))
            out.push_back(it->path().string());
    }
    return out;
}

Font* Font::Default() {
    if (defaultFont || defaultTried) return defaultFont.get();
    // Set before the search so that failure is remembered too: later calls return null without
    // walking the folders or logging again.
    defaultTried = true;
    std::string tried;
    for (const auto& path : Candidates()) {
        if (!std::filesystem::exists(path)) {
            tried += " " + path;
            continue;
        }
        std::string error;
        if (auto f = Load(path, error)) {
            defaultFont = std::move(f);
            return defaultFont.get();
        }
        tried += " " + path + " (" + error + ")";
    }
    Log::Error(
        "UI font not found: no Nanum font on this system; install the fonts-nanum package or set "
        "ARENA_FONT to a .ttf file. Tried:" +
        tried);
    return nullptr;
}

// Destroys the previous default, so pointers taken from Default() earlier dangle. Null also counts
// as tried: Default() then returns null without searching.
void Font::SetDefault(std::unique_ptr<Font> font) {
    defaultFont = std::move(font);
    defaultTried = true;
}

// Pixels per font unit. With 1000 units per em and size 20 this is 0.02, so an advance of 500
// units becomes 10 pixels.
float Font::Scale(float size) const {
    return stbtt_ScaleForMappingEmToPixels(&impl->info, size);
}

// Index 0 is the font's missing-glyph shape, so it means the code point is not covered.
bool Font::HasGlyph(char32_t cp) const {
    return stbtt_FindGlyphIndex(&impl->info, static_cast<int>(cp)) != 0;
}

float Font::Ascent(float size) const {
    int a, d, g;
    stbtt_GetFontVMetrics(&impl->info, &a, &d, &g);
    return a * Scale(size);
}

float Font::Descent(float size) const {
    int a, d, g;
    stbtt_GetFontVMetrics(&impl->info, &a, &d, &g);
    return d * Scale(size);
}

float Font::LineHeight(float size) const {
    int a, d, g;
    stbtt_GetFontVMetrics(&impl->info, &a, &d, &g);
    // d is negative, so subtracting it adds the depth: 800 - (-200) + 0 is 1000 units.
    return (a - d + g) * Scale(size);
}

float Font::Advance(char32_t cp, float size) const {
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&impl->info, static_cast<int>(cp), &adv, &lsb);
    return adv * Scale(size);
}

float Font::Kerning(char32_t a, char32_t b, float size) const {
    return stbtt_GetCodepointKernAdvance(&impl->info, static_cast<int>(a), static_cast<int>(b)) * Scale(size);
}

// The reference stays valid as the cache grows: unordered_map does not move its elements and
// nothing here erases them.
const Font::Glyph& Font::GetGlyph(char32_t cp, int pixelSize) {
    pixelSize = std::max(1, std::min(pixelSize, 256));
    // The clamped size fits below bit 16, so keys cannot collide: 'A' (65) at size 32 gives 65 *
    // 65536 + 32 = 4259872.
    uint64_t key = (static_cast<uint64_t>(cp) << 16) | static_cast<uint64_t>(pixelSize);
    auto found = glyphs.find(key);
    if (found != glyphs.end()) return found->second;
    Glyph& g = glyphs[key];
    float scale = Scale(static_cast<float>(pixelSize));
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&impl->info, static_cast<int>(cp), scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    g.offsetX = static_cast<float>(x0);
    // stb's y grows downwards from the baseline, so a box top of -20 becomes 20 pixels above it.
    g.offsetY = static_cast<float>(-y0);
    if (w <= 0 || h <= 0) return g;  // a space: nothing to draw
    const int pad = 1;
    // Start a new shelf below the tallest glyph of this one. At shelfX 1000 a 30-pixel glyph needs
    // 1031 of 1024 pixels, so it wraps.
    if (atlasPages.empty() || shelfX + w + pad > kPageSize) {
        shelfX = 0;
        shelfY += shelfHeight + pad;
        shelfHeight = 0;
    }
    // Checked after the wrap, because the new shelf may itself run off the page. Older pages are
    // not filled any further.
    if (atlasPages.empty() || shelfY + h + pad > kPageSize) {
        atlasPages.push_back({std::vector<uint8_t>(static_cast<size_t>(kPageSize) * kPageSize * 4, 0), 1});
        // White everywhere so that linear filtering at glyph edges never darkens the colour.
        for (size_t i = 0; i < atlasPages.back().rgba.size(); i += 4)
            std::memset(&atlasPages.back().rgba[i], 255, 3);
        shelfX = shelfY = shelfHeight = 0;
    }
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * h);
    stbtt_MakeCodepointBitmap(&impl->info, coverage.data(), w, h, w, scale, scale, static_cast<int>(cp));
    Page& page = atlasPages.back();
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            page.rgba[(static_cast<size_t>(shelfY + row) * kPageSize + shelfX + col) * 4 + 3] =
                coverage[static_cast<size_t>(row) * w + col];
    page.version++;
    g.valid = true;
    g.page = static_cast<int>(atlasPages.size()) - 1;
    g.x = shelfX;
    g.y = shelfY;
    g.width = w;
    g.height = h;
    shelfX += w + pad;
    shelfHeight = std::max(shelfHeight, h);
    return g;
}

std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one, such as a stray continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: C3 A9 starts as 3, then 3 * 64 + 41 = 233,
            // U+00E9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skip only the lead byte, so a valid character right after a broken sequence is still
            // decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// The thresholds pick the shortest form. U+AC00 takes three bytes: EA, B0, 80.
std::string EncodeUtf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string EncodeUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t cp : text) out += EncodeUtf8(cp);
    return out;
}

}  // namespace engine::ui

#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::ui {

// A TrueType font (Hangul and Latin from a Nanum font on this system) and a cache of its glyphs
// rasterised into atlas pages of white RGBA pixels whose alpha is the coverage.
class Font {
public:
    struct Glyph {
        bool valid = false;
        int page = 0;
        int x = 0, y = 0, width = 0, height = 0;  // pixels in the atlas page, from the top-left
        float offsetX = 0, offsetY = 0;           // bitmap's top-left from the pen, pixels, y up
    };
    struct Page {
        std::vector<uint8_t> rgba;
        int version = 0;  // bumped on every change; the renderer re-uploads when it differs
    };
    static constexpr int kPageSize = 1024;

    // Loads a .ttf/.otf file; nullptr with ERROR set when it cannot.
    static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
    // The UI's font: $ARENA_FONT, else the first Nanum font found under /usr/share/fonts.
    // Null, with one clear error line, when there is none.
    static Font* Default();
    // The paths Default() tries, in order (for messages and tests).
    static std::vector<std::string> Candidates();
    // Replaces the default font (tests; a designer-chosen font).
    static void SetDefault(std::unique_ptr<Font> font);

    ~Font();
    const std::string& path() const { return filePath; }
    bool HasGlyph(char32_t codepoint) const;

    // Metrics at font size SIZE (pixels per em), in the same units.
    float Ascent(float size) const;
    float Descent(float size) const;  // negative, below the baseline
    float LineHeight(float size) const;
    float Advance(char32_t codepoint, float size) const;
    float Kerning(char32_t a, char32_t b, float size) const;

    // The glyph rasterised at PIXELSIZE, added to an atlas page on first use.
    const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
    const std::vector<Page>& pages() const { return atlasPages; }

private:
    Font() = default;
    float Scale(float size) const;

    std::string filePath;
    std::vector<uint8_t> data;
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::unordered_map<uint64_t, Glyph> glyphs;
    std::vector<Page> atlasPages;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(const std::string& text);
std::string EncodeUtf8(const std::u32string& text);
std::string EncodeUtf8(char32_t codepoint);

}  // namespace engine::ui

// Checks that a screenshot is a real picture: the expected size, not one flat colour, and with
// enough distinct colours that shaded geometry (not just a clear colour) is visible.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/render/Image.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_png_check FILE WIDTH HEIGHT\n");
        return 2;
    }
    engine::Image img;
    std::string error;
    if (!engine::LoadImage(argv[1], img, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    if (img.width != w || img.height != h) {
        std::fprintf(stderr, "%s: %dx%d, expected %dx%d\n", argv[1], img.width, img.height, w, h);
        return 1;
    }
    std::set<uint32_t> colours;
    size_t black = 0;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
        uint32_t c = img.rgba[i] << 16 | img.rgba[i + 1] << 8 | img.rgba[i + 2];
        colours.insert(c);
        if (c == 0) ++black;
    }
    size_t pixels = img.rgba.size() / 4;
    std::printf("%s: %zu distinct colours, %.1f%% black\n", argv[1], colours.size(), 100.0 * black / pixels);
    if (colours.size() < 64 || black * 2 > pixels) {
        std::fprintf(stderr, "%s looks blank\n", argv[1]);
        return 1;
    }
    return 0;
}

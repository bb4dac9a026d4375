// Generates the game's sprites into one atlas: sprites.png and its index sprites.json (name,
// pixel rectangle, 9-slice borders). Run at build time: spritegen OUTPUT_FOLDER.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Paint.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

using namespace spritegen;

namespace {

// One sprite on its way to the atlas. The painters fill the image and borders; x and y stay 0
// until Pack places the sprite, and then give the top left pixel of the image itself, without its
// margin.
struct Entry {
    std::string name;
    Image image;
    int border[4] = {0, 0, 0, 0};  // left, bottom, right, top
    int x = 0, y = 0;
};

// The palette: bright, saturated, with a darker partner for gradients and outlines.
struct Tone {
    // LIGHT is mostly the top of a gradient and DARK its bottom; Badge also derives the outline
    // from the bottom colour.
    RGBA light, dark;
};
const Tone kGold{Hex(0xFFD84A), Hex(0xF29A0E)};
const Tone kGreen{Hex(0x6BE584), Hex(0x1FA34A)};
const Tone kBlue{Hex(0x6FA8FF), Hex(0x2A5BD7)};
const Tone kRed{Hex(0xFF7A7F), Hex(0xD7263D)};
const Tone kPurple{Hex(0xC08BFF), Hex(0x6A3FD0)};
const Tone kBrown{Hex(0xD08A48), Hex(0x7A4A1E)};
const Tone kGrey{Hex(0xD5DCE8), Hex(0x7A869C)};
const Tone kCyan{Hex(0x7BE3FF), Hex(0x1C9ED8)};
const Tone kOrange{Hex(0xFFB26B), Hex(0xE86A10)};
const Tone kPink{Hex(0xFF9ED2), Hex(0xE0458F)};
const RGBA kWhite = Hex(0xFFFFFF);
const RGBA kInk = Hex(0x2B2F3A);

// Kept in the order of the Add calls, which decides both the place in the atlas and the order in
// the index.
std::vector<Entry> sprites;

// Appends an empty, fully transparent sprite and returns its image for painting. The reference
// points into SPRITES, whose storage can move when it grows, so finish one image before adding the
// next. NAME becomes a key of the index and is not checked for duplicates.
Image& Add(const std::string& name, int w, int h, int border = 0) {
    sprites.push_back({name, Image(w, h)});
    // One value serves all four sides; 0 means the sprite has no 9-slice borders.
    for (int& b : sprites.back().border) b = border;
    return sprites.back().image;
}

// ---- 9-slice frames (white, so widgets tint them) ----
void Frames() {
    Add("white", 8, 8).Fill(Rect(0, 0, 8, 8), kWhite);
    {
        // The border must hold the rounded corners, or they would stretch with the widget. Here
        // the corner ends at 1 + 20 = 21, inside the border of 24, and 64 - 2 * 24 = 16 pixels
        // remain as the stretching middle.
        Image& im = Add("panel_round", 64, 64, 24);
        im.Fill(RoundRect(1, 2, 63, 63, 20), RGBA{0, 0, 0, 0.18f});
        im.Gradient(RoundRect(1, 1, 63, 61, 20), kWhite, Hex(0xF1F4F9), 0, 64);
    }
    {
        Image& im = Add("button_round", 64, 64, 26);
        im.Fill(RoundRect(0, 4, 64, 64, 22), Hex(0xB0B0B0));  // the pressed-in lip
        im.Gradient(RoundRect(0, 0, 64, 58, 22), kWhite, Hex(0xE4E4E4), 0, 58);
        // The gloss lies between y 4 and 20, inside the top border of 26, so it keeps its height
        // when the button grows taller.
        im.Fill(RoundRect(8, 4, 56, 20, 8), RGBA{1, 1, 1, 0.45f});  // gloss
    }
    {
        // Two borders of 15 leave a middle of only 2 pixels, enough because the bar is one flat
        // colour.
        Image& im = Add("bar_round", 32, 32, 15);
        im.Fill(RoundRect(0, 0, 32, 32, 14), kWhite);
    }
    Add("circle", 64, 64).Fill(Circle({32, 32}, 31), kWhite);
    {
        Image& im = Add("popup_frame", 96, 96, 40);
        im.Fill(RoundRect(2, 6, 94, 96, 30), RGBA{0, 0, 0, 0.22f});
        // The blue plate shows as a frame 6 pixels wide, from 2 to 8. The inner radius is also 6
        // smaller, 24 against 30, so the frame keeps its width around the corners.
        im.Fill(RoundRect(2, 2, 94, 92, 30), Hex(0x2A5BD7));
        im.Gradient(RoundRect(8, 8, 88, 86, 24), kWhite, Hex(0xEEF3FA), 8, 86);
    }
}

// ---- icons, 96 x 96 ----
Image& Icon(const std::string& name) {
    // The returned reference follows the same rule as Add's: paint before the next sprite is
    // added.
    return Add("icon_" + name, 96, 96);
}

void Icons() {
    {
        Image& im = Icon("gold");
        // The centre sits at y 46 rather than 48 to leave room for the shadow: 46 + 38 + 3 + 3 =
        // 90, within the 96 rows.
        im.Badge(Circle({48, 46}, 38), kGold.light, kGold.dark, 8, 84);
        im.Fill(Circle({48, 46}, 27), Shade(kGold.dark, 1.15f));
        // Radius 24 over the darker disc of 27 leaves a rim 3 pixels wide.
        im.Gradient(Circle({48, 46}, 24), kGold.light, Shade(kGold.light, 0.9f), 22, 70);
        im.Fill(Polygon(StarPoints({48, 47}, 15, 7, 5)), kGold.dark);
    }
    {
        Image& im = Icon("key");
        // Ring, shaft and teeth are joined before painting, so Badge outlines the whole silhouette
        // once; badging each part would draw outlines across the joints. The outline also grows
        // into the hole, which narrows from radius 8 to 5.
        Sdf key =
            Union(Subtract(Circle({30, 36}, 20), Circle({30, 36}, 8)),
                  Union(RoundRect(44, 30, 88, 42, 4), Union(Rect(70, 40, 78, 58), Rect(80, 40, 88, 52))));
        im.Badge(key, kGold.light, kGold.dark, 16, 60);
    }
    {
        Image& im = Icon("gem");
        std::vector<P> gem = {{24, 18}, {72, 18}, {90, 38}, {48, 86}, {6, 38}};
        im.Badge(Polygon(gem), kGreen.light, kGreen.dark, 18, 86);
        // The facets reuse corners of the gem's outline and differ only in how much white they lay
        // over the gradient.
        im.Fill(Polygon({{24, 18}, {72, 18}, {62, 38}, {34, 38}}), RGBA{1, 1, 1, 0.45f});
        im.Fill(Polygon({{34, 38}, {62, 38}, {48, 86}}), RGBA{1, 1, 1, 0.18f});
    }
    {
        Image& im = Icon("chest");
        im.Badge(RoundRect(10, 40, 86, 84, 6), kBrown.light, kBrown.dark, 40, 84);
        // The lid goes over the body, then the gold band hides the lid's lower edge at y 44, and
        // the clasp covers the band. Changing this order would expose the seams.
        im.Badge(RoundRect(10, 16, 86, 44, 14), Shade(kBrown.light, 1.1f), kBrown.light, 16, 44);
        im.Fill(Rect(10, 40, 86, 48), kGold.dark);
        im.Badge(RoundRect(40, 36, 56, 58, 4), kGold.light, kGold.dark, 36, 58, 2);
    }
    {
        Image& im = Icon("lock");
        // The shackle is an arch 10 pixels thick whose legs run down to y 60. The body, painted
        // next from y 40, hides their lower ends.
        im.Fill(Subtract(RoundRect(24, 10, 72, 60, 24), RoundRect(34, 20, 62, 60, 14)), kGrey.dark);
        im.Badge(RoundRect(16, 40, 80, 88, 10), kGold.light, kGold.dark, 40, 88);
        im.Fill(Union(Circle({48, 58}, 7), Rect(45, 58, 51, 74)), Shade(kGold.dark, 0.6f));
    }
    {
        Image& im = Icon("star");
        im.Badge(Polygon(StarPoints({48, 50}, 42, 19, 5)), kGold.light, kGold.dark, 8, 90);
        im.Fill(Polygon(StarPoints({48, 50}, 20, 9, 5)), RGBA{1, 1, 1, 0.3f});
    }
    {
        Image& im = Icon("settings");
        // The gear starts as a disc, and each pass adds one tooth, 45 degrees further round. Union
        // holds copies of its arguments, so assigning back to GEAR wraps the earlier shape and
        // does not make it call itself.
        Sdf gear = Circle({48, 48}, 30);
        for (int i = 0; i < 8; ++i) {
            float a = i * 3.14159265f / 4;
            P d{std::cos(a), std::sin(a)};
            gear = Union(gear, Segment(P{48, 48} + d * 30, P{48, 48} + d * 40, 7));
        }
        im.Badge(Subtract(gear, Circle({48, 48}, 13)), kGrey.light, kGrey.dark, 6, 90);
    }
    {
        Image& im = Icon("ranking");
        Sdf cup = Union(Polygon({{22, 12}, {74, 12}, {68, 48}, {48, 60}, {28, 48}}),
                        Union(Rect(42, 58, 54, 72), RoundRect(26, 72, 70, 86, 4)));
        // Each handle is a full ring; the union with the cup swallows its inner part, so only the
        // outer loop shows.
        Sdf handles = Union(Subtract(Circle({22, 30}, 14), Circle({22, 30}, 7)),
                            Subtract(Circle({74, 30}, 14), Circle({74, 30}, 7)));
        im.Badge(Union(cup, handles), kGold.light, kGold.dark, 12, 86);
        im.Fill(Polygon(StarPoints({48, 32}, 10, 4.5f, 5)), kWhite);
    }
    {
        Image& im = Icon("shop");
        im.Fill(Subtract(RoundRect(30, 8, 66, 46, 16), RoundRect(38, 16, 58, 46, 10)), kRed.dark);
        im.Badge(Polygon({{14, 30}, {82, 30}, {88, 88}, {8, 88}}), kRed.light, kRed.dark, 30, 88);
        im.Fill(Circle({34, 44}, 4), kWhite);
        im.Fill(Circle({62, 44}, 4), kWhite);
    }
    {
        Image& im = Icon("cards");
        im.Badge(RoundRect(14, 14, 56, 74, 8), kPurple.light, kPurple.dark, 14, 74);
        // The second card overlaps the first, and its own outline keeps the two apart.
        im.Badge(RoundRect(38, 22, 82, 86, 8), kBlue.light, kBlue.dark, 22, 86);
        im.Fill(Polygon(StarPoints({60, 54}, 14, 6, 5)), kWhite);
    }
    {
        Image& im = Icon("back");
        // The head ends at x 44 and the shaft starts at 38; the overlap avoids a gap between them.
        im.Badge(Union(Polygon({{8, 48}, {44, 14}, {44, 82}}), RoundRect(38, 34, 88, 62, 8)), kBlue.light,
                 kBlue.dark, 14, 82);
    }
    {
        Image& im = Icon("pause");
        im.Badge(Circle({48, 48}, 40), kBlue.light, kBlue.dark, 8, 88);
        im.Fill(Union(RoundRect(32, 28, 44, 68, 3), RoundRect(52, 28, 64, 68, 3)), kWhite);
    }
    {
        Image& im = Icon("heal");
        // The triangle's top edge meets the circles where they are about as wide: at y 44 the left
        // circle reaches x = 32 - sqrt(400 - 64) = 13.7, next to the triangle's corner at 14.
        Sdf heart =
            Union(Union(Circle({32, 36}, 20), Circle({64, 36}, 20)), Polygon({{14, 44}, {82, 44}, {48, 86}}));
        im.Badge(heart, kRed.light, kRed.dark, 16, 86);
        im.Fill(Union(RoundRect(42, 32, 54, 68, 2), RoundRect(30, 44, 66, 56, 2)), kWhite);
    }
    {
        Image& im = Icon("ability");
        im.Badge(Polygon({{56, 6}, {18, 54}, {44, 54}, {36, 90}, {80, 36}, {52, 36}, {64, 6}}), kCyan.light,
                 kCyan.dark, 6, 90);
    }
}

// ---- the 16 skill icons: a coloured tile and a symbol per skill ----
void Skills() {
    const Tone tones[16] = {kBlue, kCyan, kGreen, kOrange, kPurple, kPurple, kBlue, kRed,
                            kPink, kGold, kGrey,  kOrange, kCyan,   kGreen,  kRed,  kGold};
    // Skill numbers start at 1, so the tone of skill S is tones[S - 1]. The symbol is painted
    // straight onto the tile, mostly in white, without an outline of its own.
    for (int s = 1; s <= 16; ++s) {
        // Named as the skill table's Icon column names them: Skill01 .. Skill16.
        Image& im = Add(std::string(s < 10 ? "Skill0" : "Skill") + std::to_string(s), 96, 96);
        const Tone& t = tones[s - 1];
        im.Badge(RoundRect(6, 6, 90, 90, 20), t.light, t.dark, 6, 90);
        RGBA ink = kWhite;
        // Draws a shaft of half width W and a head 18 pixels long and 32 wide at its base, with
        // the point exactly at TO. FROM and TO must differ, since the direction is divided by
        // their distance. For {18, 48} to {80, 48}, u is (1, 0), the base is (62, 48) and the
        // head's rear corners are (62, 64) and (62, 32).
        auto arrow = [&](P from, P to, float w) {
            P d = to - from;
            float l = Len(d);
            P u = d * (1 / l), n{-u.y, u.x};
            P base = to - u * 18;
            im.Fill(Segment(from, base, w), ink);
            im.Fill(Polygon({to, base + n * 16, base - n * 16}), ink);
        };
        switch (s) {
            case 1:
                arrow({18, 48}, {80, 48}, 5);
                im.Fill(Segment({18, 30}, {18, 66}, 4), ink);
                break;  // distance
            case 2:
                arrow({14, 40}, {82, 40}, 4);
                arrow({14, 62}, {70, 62}, 4);
                break;  // speed
            case 3:
                im.Fill(Circle({48, 30}, 10), ink);
                arrow({28, 74}, {78, 56}, 5);
                break;  // move speed
            case 4:
                im.Fill(Circle({48, 48}, 26), ink);
                // The centre is painted in the tile's dark tone rather than cut out, so it stays
                // one flat colour over the gradient.
                im.Fill(Circle({48, 48}, 14), t.dark);
                break;  // size
            case 5:
                arrow({48, 60}, {16, 36}, 4);
                arrow({48, 60}, {80, 36}, 4);
                break;  // side throws
            case 6:
                arrow({48, 30}, {48, 84}, 5);
                im.Fill(Circle({48, 22}, 9), ink);
                break;  // back throw
            case 7:
                im.Fill(Rect(72, 14, 82, 82), ink);
                arrow({16, 24}, {64, 50}, 4);
                arrow({64, 52}, {20, 78}, 4);
                break;  // rebound
            case 8:
                im.Fill(Polygon({{48, 10},
                                 {60, 40},
                                 {86, 44},
                                 {62, 60},
                                 {70, 88},
                                 {48, 72},
                                 {26, 88},
                                 {34, 60},
                                 {10, 44},
                                 {36, 40}}),
                        ink);
                break;  // damage
            case 9:
                im.Fill(Union(Union(Circle({36, 40}, 16), Circle({60, 40}, 16)),
                              Polygon({{22, 46}, {74, 46}, {48, 80}})),
                        ink);
                break;  // max HP
            case 10:
                im.Fill(Subtract(Circle({48, 48}, 30), Circle({48, 48}, 20)), ink);
                im.Fill(Circle({48, 48}, 7), ink);
                im.Fill(Union(Segment({48, 8}, {48, 24}, 4), Segment({48, 72}, {48, 88}, 4)), ink);
                break;  // critical
            case 11:
                // The obstacle is half transparent and painted first, so the arrow stays whole and
                // reads as passing through it.
                im.Fill(Rect(42, 12, 54, 84), RGBA{1, 1, 1, 0.55f});
                arrow({10, 48}, {86, 48}, 5);
                break;  // through walls
            case 12:
                im.Fill(Circle({52, 48}, 16), RGBA{1, 1, 1, 0.55f});
                arrow({10, 48}, {86, 48}, 5);
                break;  // through enemies
            case 13:
                im.Fill(Subtract(Circle({48, 50}, 30), Circle({48, 50}, 21)), ink);
                arrow({62, 24}, {80, 40}, 4);
                break;  // reload
            case 14:
                im.Fill(Union(Circle({48, 60}, 20), Polygon({{30, 54}, {66, 54}, {48, 12}})), ink);
                break;  // poison drop
            case 15:
                im.Fill(Polygon(StarPoints({48, 50}, 38, 18, 8, -90)), ink);
                im.Fill(Circle({48, 50}, 12), t.dark);
                break;  // explosion
            case 16:
                // The shafts lie at y 28, 48 and 68. The heads are 32 pixels high at the base,
                // more than the spacing of 20, so neighbouring heads merge there.
                for (int k = 0; k < 3; ++k) arrow({20, 28.f + 20 * k}, {80, 28.f + 20 * k}, 3);
                break;  // weapon count
        }
    }
}

// ---- grade badges: one per block of five grades, and five detail pips ----
void Grades() {
    const Tone tiers[7] = {kBrown, kGrey, kGold, kCyan, kPurple, kRed, kGreen};
    for (int g = 1; g <= 7; ++g) {
        Image& im = Add("grade_" + std::to_string(g), 96, 96);
        const Tone& t = tiers[g - 1];
        Sdf shield = Polygon({{12, 14}, {84, 14}, {84, 50}, {48, 90}, {12, 50}});
        im.Badge(shield, t.light, t.dark, 14, 90);
        im.Fill(Polygon(StarPoints({48, 46}, 20, 9, 5)), RGBA{1, 1, 1, 0.85f});
        // The dots stop at four: badge 1 has one at x 30, badge 4 has them at 30, 42, 54 and 66,
        // and badges 5 to 7 repeat that row, so colour alone tells 4 to 7 apart.
        for (int k = 0; k < std::min(g, 4); ++k) im.Fill(Circle({30.f + 12 * k, 22}, 3), kWhite);
    }
    for (int s = 1; s <= 5; ++s) {
        Image& im = Add("grade_sub_" + std::to_string(s), 96, 32);
        for (int k = 0; k < s; ++k) {
            // Centres the row on x 48, with stars 18 pixels apart: two stars land on 39 and 57,
            // five on 12 to 84. The division must stay in floating point, or even counts would
            // shift to the right by half a step.
            P c{48 + (k - (s - 1) / 2.f) * 18, 16};
            im.Badge(Polygon(StarPoints(c, 9, 4, 5)), kGold.light, kGold.dark, 6, 26, 1.5f);
        }
    }
}

// Three medals, one per place. The crossing ribbons come first so that the disc covers their lower
// ends; with outline and shadow the disc reaches 60 + 30 + 3 + 3 = 96, exactly the bottom edge.
void Ranks() {
    const Tone medals[3] = {kGold, kGrey, kBrown};
    for (int r = 1; r <= 3; ++r) {
        Image& im = Add("rank_" + std::to_string(r), 96, 96);
        im.Fill(Polygon({{28, 4}, {46, 4}, {58, 40}, {40, 40}}), kRed.dark);
        im.Fill(Polygon({{50, 4}, {68, 4}, {56, 40}, {38, 40}}), kBlue.dark);
        im.Badge(Circle({48, 60}, 30), medals[r - 1].light, medals[r - 1].dark, 30, 90);
        // The place number as bars: 1, 2 or 3 pips.
        for (int k = 0; k < r; ++k)
            im.Fill(RoundRect(40.f - (r - 1) * 7 + k * 14, 50, 50.f - (r - 1) * 7 + k * 14, 70, 3), kWhite);
    }
}

// ---- fighter portraits: a round frame, a head and shoulders in the fighter's colour ----
void Portraits() {
    const Tone colours[10] = {kBlue, kRed, kGreen, kPurple, kOrange, kCyan, kPink, kGold, kBrown, kGrey};
    for (int f = 1; f <= 10; ++f) {
        Image& im = Add("portrait_" + std::to_string(f), 128, 128);
        const Tone& t = colours[f - 1];
        im.Badge(Circle({64, 64}, 58), Shade(t.light, 1.3f), t.light, 6, 122);
        // The shoulders are the top of a large circle centred below the picture, cut by the
        // portrait's disc so that they do not spill over its rim. They begin at 130 - 46 = 84,
        // where their gradient starts.
        Sdf body = Intersect(Circle({64, 130}, 46), Circle({64, 64}, 58));
        im.Gradient(body, t.dark, Shade(t.dark, 0.7f), 84, 122);
        // Painted after the shoulders; the head ends at 58 + 26 = 84, just where they begin. The
        // eyes and headwear then go on top.
        im.Gradient(Circle({64, 58}, 26), Hex(0xFFE0BD), Hex(0xF2B988), 32, 84);
        im.Fill(Union(Circle({55, 56}, 4), Circle({73, 56}, 4)), kInk);
        // A helmet or hair band in the fighter's colour, different shapes per fighter.
        if (f % 3 == 0)
            im.Fill(Subtract(Circle({64, 52}, 29), Rect(30, 48, 98, 100)), t.dark);
        else if (f % 3 == 1)
            im.Fill(RoundRect(36, 30, 92, 42, 6), t.dark);
        else
            im.Fill(Polygon({{38, 40}, {64, 18}, {90, 40}, {64, 32}}), t.dark);
    }
}

// ---- country flags, 96 x 64 ----
void Flag(const std::string& code, const std::function<void(Image&)>& draw) {
    // DRAW must not add sprites, because this reference is still used after it returns.
    Image& im = Add("flag_" + code, 96, 64);
    // DRAW paints a plain rectangle on a scratch image, so no flag has to care about the rounded
    // corners. It should cover the whole 96 x 64 area, as unpainted pixels stay transparent and
    // let the frame colour through.
    Image flag(96, 64);
    draw(flag);
    // Rounded corners and a thin frame.
    Sdf frame = RoundRect(1, 1, 95, 63, 6);
    // Grown by 1, the dark shape fills the sprite from edge to edge and shows as a thin rim around
    // the flag.
    im.Fill(Grow(frame, 1), RGBA{0, 0, 0, 0.35f});
    im.Fill(frame, [&](P p) {
        // Fill passes pixel centres, so truncation finds the matching source pixel: 10.5 gives 10.
        // The clamp keeps the lookup inside the scratch image.
        int x = std::clamp(static_cast<int>(p.x), 0, 95), y = std::clamp(static_cast<int>(p.y), 0, 63);
        return flag.px[static_cast<size_t>(y) * 96 + x];
    });
}
// Splits the flag into equal bands, side by side when VERTICAL, otherwise from top to bottom. A
// colour listed twice in a row makes a double band: red, yellow, yellow, red gives heights of 16,
// 32 and 16.
void Bands(Image& im, std::vector<RGBA> colours, bool vertical) {
    // A float, so that three bands over 64 rows are 21.33 each instead of losing the remainder.
    float n = static_cast<float>(colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        float a = i * (vertical ? 96 : 64) / n, b = (i + 1) * (vertical ? 96 : 64) / n;
        im.Fill(vertical ? Rect(a, 0, b, 64) : Rect(0, a, 96, b), colours[i]);
    }
}

void Flags() {
    // The painters below capture these colours by reference, which works because Flag calls each
    // painter before it returns and keeps none of them.
    RGBA red = Hex(0xE0343C), blue = Hex(0x1F4AA8), white = kWhite, yellow = Hex(0xFFD23F),
         green = Hex(0x13935B), black = Hex(0x222222), navy = Hex(0x132F6B), orange = Hex(0xFF8C1A),
         sky = Hex(0x5DADEC);
    Flag("KR", [&](Image& im) {
        im.Fill(Rect(0, 0, 96, 64), white);
        im.Fill(Intersect(Circle({48, 32}, 16), Rect(0, 0, 96, 32)), red);
        im.Fill(Intersect(Circle({48, 32}, 16), Rect(0, 32, 96, 64)), blue);
        // Two half discs make the circle; a small disc of half the radius on each side then turns
        // the straight border into an S curve.
        im.Fill(Circle({40, 32}, 8), red);
        im.Fill(Circle({56, 32}, 8), blue);
        for (P c : {P{18, 14}, P{78, 14}, P{18, 50}, P{78, 50}})
            for (int k = -1; k <= 1; ++k)
                im.Fill(Segment(c + P{-7, k * 4.f}, c + P{7, k * 4.f}, 1.2f), black);
    });
    Flag("US", [&](Image& im) {
        for (int i = 0; i < 13; ++i)
            im.Fill(Rect(0, i * 64 / 13.f, 96, (i + 1) * 64 / 13.f), i % 2 ? white : red);
        // Painted over the stripes, as are the dots, whose odd rows are shifted by 4 pixels.
        im.Fill(Rect(0, 0, 42, 34), navy);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                im.Fill(Circle({5 + x * 8.f + (y % 2) * 4, 5 + y * 8.f}, 1.6f), white);
    });
    Flag("JP", [&](Image& im) { im.Fill(Rect(0, 0, 96, 64), white), im.Fill(Circle({48, 32}, 18), red); });
    Flag("CN", [&](Image& im) {
        im.Fill(Rect(0, 0, 96, 64), red);
        im.Fill(Polygon(StarPoints({18, 18}, 10, 4, 5)), yellow);
        for (P c : {P{34, 8}, P{40, 16}, P{40, 26}, P{34, 34}})
            im.Fill(Polygon(StarPoints(c, 3.5f, 1.5f, 5)), yellow);
    });
    Flag("GB", [&](Image& im) {
        im.Fill(Rect(0, 0, 96, 64), navy);
        // Four layers that depend on their order: white diagonals, thinner red ones, the white
        // cross, then the red cross. Each red shape leaves a white edge, 4 pixels wide on the
        // upright cross: 38 to 42.
        im.Fill(Union(Segment({0, 0}, {96, 64}, 6), Segment({96, 0}, {0, 64}, 6)), white);
        im.Fill(Union(Segment({0, 0}, {96, 64}, 2), Segment({96, 0}, {0, 64}, 2)), red);
        im.Fill(Union(Rect(38, 0, 58, 64), Rect(0, 22, 96, 42)), white);
        im.Fill(Union(Rect(42, 0, 54, 64), Rect(0, 26, 96, 38)), red);
    });
    Flag("DE", [&](Image& im) { Bands(im, {black, red, yellow}, false); });
    Flag("FR", [&](Image& im) { Bands(im, {blue, white, red}, true); });
    Flag("IT", [&](Image& im) { Bands(im, {green, white, red}, true); });
    Flag("ES", [&](Image& im) { Bands(im, {red, yellow, yellow, red}, false); });
    Flag("RU", [&](Image& im) { Bands(im, {white, blue, red}, false); });
    Flag("ID", [&](Image& im) { Bands(im, {red, white}, false); });
    Flag("TH", [&](Image& im) { Bands(im, {red, white, navy, navy, white, red}, false); });
    Flag("IN", [&](Image& im) {
        Bands(im, {orange, white, green}, false);
        im.Fill(Subtract(Circle({48, 32}, 8), Circle({48, 32}, 6)), navy);
    });
    Flag("VN", [&](Image& im) {
        im.Fill(Rect(0, 0, 96, 64), red), im.Fill(Polygon(StarPoints({48, 33}, 18, 7, 5)), yellow);
    });
    Flag("TR", [&](Image& im) {
        im.Fill(Rect(0, 0, 96, 64), red);
        // A crescent is a disc minus a smaller one moved sideways; the shift of 5 pixels opens it
        // to the right.
        im.Fill(Subtract(Circle({38, 32}, 16), Circle({43, 32}, 13)), white);
        // A rotation of 180 points the first tip to the left, towards the crescent.
        im.Fill(Polygon(StarPoints({60, 32}, 8, 3.2f, 5, 180)), white);
    });
    Flag("BR", [&](Image& im) {
        im.Fill(Rect(0, 0, 96, 64), green);
        im.Fill(Polygon({{48, 6}, {88, 32}, {48, 58}, {8, 32}}), yellow);
        im.Fill(Circle({48, 32}, 14), navy);
    });
    Flag("CA", [&](Image& im) {
        // Four bands of 24 pixels; the two white ones join into a middle of 48.
        Bands(im, {red, white, white, red}, true);
        im.Fill(Polygon(StarPoints({48, 30}, 16, 8, 7)), red);
        im.Fill(Rect(46, 38, 50, 50), red);
    });
    Flag("AU", [&](Image& im) {
        im.Fill(Rect(0, 0, 96, 64), navy);
        im.Fill(Union(Rect(0, 12, 40, 20), Rect(16, 0, 24, 32)), white);
        im.Fill(Union(Rect(0, 14, 40, 18), Rect(18, 0, 22, 32)), red);
        for (P c : {P{20, 48}, P{70, 14}, P{60, 32}, P{80, 30}, P{72, 52}})
            im.Fill(Polygon(StarPoints(c, 5, 2, 7)), white);
    });
    Flag("MX", [&](Image& im) {
        Bands(im, {green, white, red}, true), im.Fill(Circle({48, 32}, 7), Hex(0x9B6A2F));
    });
    Flag("PH", [&](Image& im) {
        Bands(im, {blue, red}, false);
        im.Fill(Polygon({{0, 0}, {48, 32}, {0, 64}}), white);
        im.Fill(Circle({14, 32}, 6), yellow);
    });
    Flag("TW", [&](Image& im) {
        im.Fill(Rect(0, 0, 96, 64), red);
        im.Fill(Rect(0, 0, 48, 32), navy);
        im.Fill(Polygon(StarPoints({24, 16}, 11, 6, 12)), white);
    });
    Flag("SG", [&](Image& im) {
        Bands(im, {red, white}, false);
        im.Fill(Subtract(Circle({18, 16}, 10), Circle({22, 16}, 9)), white);
    });
    Flag("AR", [&](Image& im) { Bands(im, {sky, white, sky}, false), im.Fill(Circle({48, 32}, 6), yellow); });
    Flag("SA", [&](Image& im) {
        im.Fill(Rect(0, 0, 96, 64), green), im.Fill(RoundRect(22, 40, 74, 44, 2), white);
    });
    Flag("NL", [&](Image& im) { Bands(im, {red, white, blue}, false); });
    Flag("SE", [&](Image& im) {
        im.Fill(Rect(0, 0, 96, 64), blue);
        im.Fill(Union(Rect(26, 0, 38, 64), Rect(0, 26, 96, 38)), yellow);
    });
    Flag("PL", [&](Image& im) { Bands(im, {white, red}, false); });
    Flag("UA", [&](Image& im) { Bands(im, {blue, yellow}, false); });
    // The neutral fallback for an unknown or missing country code.
    Flag("none", [&](Image& im) {
        im.Fill(Rect(0, 0, 96, 64), Hex(0xD5DCE8));
        im.Fill(Subtract(Circle({48, 32}, 20), Circle({48, 32}, 16)), Hex(0x7A869C));
        im.Fill(Union(Rect(46, 12, 50, 52), Rect(28, 30, 68, 34)), Hex(0x7A869C));
    });
}

// ---- stage pictures, 256 x 144 ----
void Stages() {
    struct Look {
        RGBA skyTop, skyBottom, ground, groundDark, accent;
    };
    // Indexed by stage number minus 1, with the colours in the order of the fields of Look.
    const Look looks[5] = {
        {Hex(0x6FC3FF), Hex(0xD6F0FF), Hex(0x7BD66A), Hex(0x3E9E47), Hex(0x2F7A36)},  // meadow
        {Hex(0xFFB36B), Hex(0xFFE3B0), Hex(0xF2C46D), Hex(0xC98E3A), Hex(0x9C6426)},  // desert
        {Hex(0x9FD8FF), Hex(0xF2FBFF), Hex(0xF4F8FF), Hex(0xB9C9E0), Hex(0x6E8FB8)},  // snow
        {Hex(0x4A2C5E), Hex(0xC2573A), Hex(0x5B4A4A), Hex(0x2E2424), Hex(0xFF7A1A)},  // volcano
        {Hex(0x2A3A7A), Hex(0x6F8BD6), Hex(0x6B7A8F), Hex(0x3E485A), Hex(0xFFD84A)},  // night city
    };
    for (int s = 1; s <= 5; ++s) {
        const Look& l = looks[s - 1];
        Image& im = Add("stage_" + std::to_string(s), 256, 144);
        // The gradient covers the whole picture but ends at y 100; the ground painted later starts
        // at 96 and hides the rest.
        im.Gradient(Rect(0, 0, 256, 144), l.skyTop, l.skyBottom, 0, 100);
        // The mountain and the buildings reach down to y 100, so the ground from 96 covers their
        // feet and leaves no gap.
        if (s == 4) im.Fill(Polygon({{90, 100}, {140, 30}, {160, 30}, {210, 100}}), Shade(l.ground, 0.8f));
        if (s == 4) im.Fill(Polygon({{138, 34}, {162, 34}, {156, 50}, {144, 50}}), l.accent);
        if (s == 5)
            for (int b = 0; b < 9; ++b) {
                // Nine houses 22 wide with gaps of 6; the last ends at 8 + 8 * 28 + 22 = 254. The
                // remainder varies the heights in a repeatable way: 30, 67, 54, 41 and so on, from
                // 30 to at most 79.
                float x = 8 + b * 28.f, h = 30 + (b * 37 % 50);
                im.Fill(Rect(x, 100 - h, x + 22, 100), Shade(l.groundDark, 1.2f));
                for (int w = 0; w < 3; ++w)
                    im.Fill(Rect(x + 4 + w * 6, 100 - h + 8, x + 7 + w * 6, 100 - h + 12), l.accent);
            }
        if (s != 5) im.Fill(Circle({210, 28}, 14), s == 4 ? Hex(0xFFB070) : Hex(0xFFF2A8));
        im.Gradient(Rect(0, 96, 256, 144), l.ground, l.groundDark, 96, 144);
        // Both hills are large circles centred below the picture, and both peak at y 80: 150 - 70
        // and 160 - 80. They rise 16 pixels above the ground line and let the background show
        // through.
        im.Fill(Union(Circle({60, 150}, 70), Circle({200, 160}, 80)),
                RGBA{l.ground.r, l.ground.g, l.ground.b, 0.6f});
        if (s == 1 || s == 3)
            for (P t : {P{30, 96}, P{56, 100}, P{226, 98}}) {
                // The trunk starts 2 pixels above the lower edge of the crown, which is painted
                // over it.
                im.Fill(Rect(t.x - 2, t.y - 8, t.x + 2, t.y + 4), Hex(0x7A4A1E));
                im.Fill(Polygon({{t.x, t.y - 34}, {t.x + 14, t.y - 6}, {t.x - 14, t.y - 6}}),
                        s == 3 ? kWhite : l.accent);
            }
        if (s == 2)
            for (P c : {P{50, 110}, P{190, 116}})
                im.Fill(RoundRect(c.x - 5, c.y - 26, c.x + 5, c.y, 5), Hex(0x3E9E47));
        // A white arena ring in the middle of every stage.
        im.Fill(Subtract(Circle({128, 120}, 30), Circle({128, 120}, 25)), RGBA{1, 1, 1, 0.8f});
    }
}

// Shelf packing into a fixed width; the height grows to a power of two.
int Pack(int width) {
    int x = 0, y = 0, shelf = 0;
    // Each sprite gets a margin of one pixel on every side, so neighbours are two transparent
    // pixels apart and filtered drawing does not pick up the next sprite's edge.
    const int pad = 2;
    for (Entry& e : sprites) {
        // Starts a new shelf when the padded sprite does not fit. The first three sprites, 8, 64
        // and 64 wide, get x = 1, 11 and 77. There is no check for a sprite that is too wide for
        // an empty shelf, so none may exceed WIDTH - 2.
        if (x + e.image.width + pad > width) {
            x = 0;
            y += shelf + pad;
            shelf = 0;
        }
        e.x = x + 1;
        e.y = y + 1;
        x += e.image.width + pad;
        // A shelf is as high as its tallest sprite. Sprites are not sorted, so adding similar
        // heights together wastes less space.
        shelf = std::max(shelf, e.image.height);
    }
    // Counts the last shelf, which y does not include yet. A total of 502 gives 512, while 513
    // gives 1024.
    int h = 1;
    while (h < y + shelf + pad) h *= 2;
    return h;
}

}  // namespace

// Paints all sprites, packs them, copies them into one bitmap, then writes the picture and its
// index. Returns 2 for wrong arguments and 1 when an output cannot be written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: spritegen OUTPUT_FOLDER\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    std::error_code ec;
    // A failure is not reported here; if the folder cannot be made, writing the picture fails
    // below and ends the run.
    std::filesystem::create_directories(out, ec);
    Frames();
    Icons();
    Skills();
    Grades();
    Ranks();
    Portraits();
    Flags();
    Stages();

    const int width = 1024;
    // Has to follow all the painters: a sprite added later would keep position 0, 0 and be copied
    // over others.
    int height = Pack(width);
    // Starts at zero, so the margins and the unused rest of the atlas are fully transparent.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (const Entry& e : sprites)
        for (int y = 0; y < e.image.height; ++y)
            for (int x = 0; x < e.image.width; ++x) {
                const RGBA& c = e.image.px[static_cast<size_t>(y) * e.image.width + x];
                // Four bytes per pixel, row by row: the first pixel of a sprite at (1, 1) begins
                // at (1 * 1024 + 1) * 4 = 4100. The cast makes the product a size_t.
                unsigned char* d = &rgba[(static_cast<size_t>(e.y + y) * width + e.x + x) * 4];
                auto b = [](float v) {
                    // Adding 0.5 rounds to the nearest value before the cast cuts the fraction:
                    // 0.5 becomes 128 and 1 becomes 255.
                    return static_cast<unsigned char>(std::clamp(v, 0.f, 1.f) * 255 + 0.5f);
                };
                d[0] = b(c.r), d[1] = b(c.g), d[2] = b(c.b), d[3] = b(c.a);
            }
    std::string png = (out / "sprites.png").string();
    // The last argument is the length of a row in bytes. The call returns 0 on failure, and then
    // no index is written.
    if (!stbi_write_png(png.c_str(), width, height, 4, rgba.data(), width * 4)) {
        std::fprintf(stderr, "spritegen: cannot write %s\n", png.c_str());
        return 1;
    }
    std::ofstream json(out / "sprites.json");
    json << "{\n  \"texture\": \"sprites.png\",\n  \"width\": " << width << ",\n  \"height\": " << height
         << ",\n  \"sprites\": {\n";
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Entry& e = sprites[i];
        // Names go out without escaping, so they must not contain quotes or backslashes. x and y
        // count from the top left corner of the atlas.
        json << "    \"" << e.name << "\": {\"x\": " << e.x << ", \"y\": " << e.y
             << ", \"w\": " << e.image.width << ", \"h\": " << e.image.height;
        // Sprites whose borders are all zero have no border entry at all.
        if (e.border[0] || e.border[1] || e.border[2] || e.border[3])
            json << ", \"border\": [" << e.border[0] << ", " << e.border[1] << ", " << e.border[2] << ", "
                 << e.border[3] << "]";
        // JSON allows no comma after the last entry.
        json << "}" << (i + 1 < sprites.size() ? "," : "") << "\n";
    }
    json << "  }\n}\n";
    // One check is enough for opening and writing: a stream that has failed stays failed and
    // ignores later output.
    if (!json) {
        std::fprintf(stderr, "spritegen: cannot write the index\n");
        return 1;
    }
    std::printf("spritegen: %zu sprites in a %dx%d atlas\n", sprites.size(), width, height);
    return 0;
}

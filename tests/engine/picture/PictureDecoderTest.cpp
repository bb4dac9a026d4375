/*
 * Feeds PictureDecoder PNG and JPEG bytes, both sound and broken, and checks the RGBA pixels or
 * the reason it gives for refusing. The PNGs come from shared fixtures; the JPEGs are written here
 * with libjpeg or read from the fuzzing folder. Most tests decode from memory through one helper,
 * and the last one also goes through real files in a temporary folder.
 */
#include "engine/picture/PictureDecoder.h"

#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/PictureFixtures.h"

using engine::Picture;
using engine::PictureDecoder;

namespace {
const std::string kBannerFixtures = std::string(ARENA_SOURCE_DIR) + "/tests/fuzz/banner/";

// A file that can't be opened reads as an empty string, so a test that depends on the content must
// check for that itself.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Decode(const std::string& bytes, Picture& out, std::string& error,
            const engine::PictureLimits& limits = {}) {
    return PictureDecoder::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, error,
                                  limits);
}

std::vector<uint8_t> Pixel(const Picture& p, int x, int y) {
    // Four bytes per pixel, rows from the top without gaps: in a picture 3 wide, pixel (1, 1)
    // starts at (1 * 3 + 1) * 4 = 16.
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4;
    return {p.rgba.begin() + static_cast<std::ptrdiff_t>(at),
            p.rgba.begin() + static_cast<std::ptrdiff_t>(at + 4)};
}

enum class Scans { One, Progressive, OnePerCoefficient };

// A JPEG written by libjpeg: COMPONENTS 1 (gray), 3 (RGB) or 4 (CMYK); progressive with the
// usual scans, or (gray only) with a scan for every coefficient and bit: 128 scans.
std::string WriteJpeg(int width, int height, int components, Scans scans = Scans::One) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    // Declared outside the branch that fills it because libjpeg keeps only a pointer to the scans
    // and reads them until compression is finished.
    std::vector<jpeg_scan_info> script;
    if (scans == Scans::Progressive) jpeg_simple_progression(&info);
    if (scans == Scans::OnePerCoefficient) {
        // DC first with one bit held back, its refinement, then every AC coefficient on its own in
        // two passes (first with one bit held back, then the refinement).
        auto add = [&](int ss, int se, int ah, int al) {
            // Zeroed first, so that the unused component slots hold no stray values.
            jpeg_scan_info s{};
            s.comps_in_scan = 1;
            s.component_index[0] = 0;
            s.Ss = ss, s.Se = se, s.Ah = ah, s.Al = al;
            script.push_back(s);
        };
        add(0, 0, 0, 1);
        add(0, 0, 1, 0);
        for (int k = 1; k <= 63; ++k) add(k, k, 0, 1);
        // With the two DC scans this makes 2 + 63 + 63 = 128, above the 100 scans at which the
        // decoder is expected to refuse.
        for (int k = 1; k <= 63; ++k) add(k, k, 1, 0);
        // Taken only after the last push_back, since a growing vector moves its elements and would
        // leave this pointer dangling.
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width * components));
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        // The first component is a flat 200 and the others rise with x, so RGB pixel 3 is (200,
        // 43, 43) in every row. Gray has just the flat 200, which makes its decoded value easy to
        // predict.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                row[static_cast<size_t>(x * components + c)] =
                    static_cast<unsigned char>(c == 0 ? 200 : 40 + x);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer and its size are final only after jpeg_finish_compress, and the bytes must be
    // copied before the buffer is freed.
    std::string out(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocated this buffer with malloc and jpeg_destroy_compress does not release
    // it, so it is freed by hand.
    std::free(buffer);
    return out;
}
}  // namespace

TEST(PictureDecoderTest, EveryKindOfPngBecomesRgba) {
    using fixtures::PngImage;
    struct Case {
        const char* name;
        std::string png;
        std::vector<uint8_t> pixel11;  // RGBA at (1, 1)
    };
    // How the smaller pictures get their pixel (1, 1): the RGB one holds bytes 1 to 12, so its
    // fourth pixel is 10, 11, 12. The last gray sample, 0x50, equals the transparent key and gets
    // alpha 0. The last palette index is 0, which is red, and the single alpha byte 0x80 belongs
    // to that entry. In the 1-bit picture each row is 0x40, binary 01 in the top bits, so the
    // second pixel is white.
    const Case cases[] = {
        {"rgba8", fixtures::RgbaPng(3, 2), {16, 16, 128, 255}},
        // 16-bit samples are scaled to 8 bits: 0x2468 -> 0x24, 0xFEDC -> 0xFE, 0x0101 -> 0x01.
        {"rgba16", fixtures::Rgba16Png(3, 2), {0x24, 0xFE, 0x01, 0xFF}},
        {"rgba16 interlaced", fixtures::Rgba16Png(3, 2, true), {0x24, 0xFE, 0x01, 0xFF}},
        {"rgb8 gets full alpha",
         fixtures::Png({2, 2, 8, 2}, std::string("\1\2\3\4\5\6\7\10\11\12\13\14", 12)),
         {10, 11, 12, 255}},
        {"gray8 with transparent key",
         fixtures::Png(PngImage{2, 2, 8, 0, false, "", std::string("\0\x50", 2)},
                       std::string("\x10\x20\x30\x50", 4)),
         {0x50, 0x50, 0x50, 0}},
        {"palette with alpha",
         fixtures::Png(
             PngImage{2, 2, 8, 3, false, std::string("\xFF\0\0\0\xFF\0", 6), std::string("\x80", 1)},
             std::string("\0\1\1\0", 4)),
         {255, 0, 0, 0x80}},
        {"gray 1-bit", fixtures::Png({2, 2, 1, 0}, std::string("\x40\x40", 2)), {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p;
        std::string error;
        ASSERT_TRUE(Decode(c.png, p, error)) << error;
        ASSERT_EQ(p.rgba.size(), static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
        EXPECT_EQ(Pixel(p, 1, 1), c.pixel11);
    }
    // Interlaced and plain rows give the same picture.
    Picture plain, interlaced;
    std::string error;
    // At 9 by 10 all seven interlace passes hold pixels, and the picture reaches past a single 8
    // by 8 block, so incomplete blocks are covered too.
    ASSERT_TRUE(Decode(fixtures::Rgba16Png(9, 10), plain, error));
    ASSERT_TRUE(Decode(fixtures::Rgba16Png(9, 10, true), interlaced, error));
    EXPECT_EQ(plain.rgba, interlaced.rgba);
}

TEST(PictureDecoderTest, JpegsOfEveryColourKindDecode) {
    Picture p;
    std::string error;
    ASSERT_TRUE(Decode(ReadAll(kBannerFixtures + "corpus_picture/promo.jpg"), p, error)) << error;
    EXPECT_EQ(p.width, 16);
    EXPECT_EQ(p.height, 8);
    for (int components : {1, 3, 4}) {
        SCOPED_TRACE(components);
        ASSERT_TRUE(Decode(WriteJpeg(24, 16, components), p, error)) << error;
        ASSERT_EQ(p.rgba.size(), 24u * 16u * 4u);
        // JPEG carries no alpha, so the decoder has to fill it in as opaque.
        EXPECT_EQ(Pixel(p, 0, 0)[3], 255);
        if (components == 1) {
            // JPEG is lossy, so samples are compared with a tolerance; red and blue of a gray
            // picture still have to be exactly equal.
            EXPECT_NEAR(Pixel(p, 5, 5)[0], 200, 3);
            EXPECT_EQ(Pixel(p, 5, 5)[0], Pixel(p, 5, 5)[2]);
        }
    }
    ASSERT_TRUE(Decode(WriteJpeg(24, 16, 3, Scans::Progressive), p, error)) << error;  // progressive
    // The tolerance is wider than for gray because the colour goes through a conversion and the
    // neighbouring columns differ.
    EXPECT_NEAR(Pixel(p, 3, 3)[0], 200, 8);
}

TEST(PictureDecoderTest, HostileAndBrokenPicturesAreOrdinaryErrors) {
    using fixtures::PngImage;
    const std::string reproducer = ReadAll(kBannerFixtures + "crashes/jpeg_huffman_counts_over_256.jpg");
    // Without this check a missing file would pass unnoticed: no bytes are also an error, and this
    // case accepts any reason.
    ASSERT_FALSE(reproducer.empty());
    const std::string good = fixtures::RgbaPng(16, 8);
    const std::string jpeg = WriteJpeg(64, 64, 3);
    // A header that claims WxH over a stored stream of a single row.
    auto claims = [](int w, int h) {
        // The 9 stored bytes are one filter byte and two RGBA pixels, 1 + 2 * 4, whatever size the
        // header claims.
        return fixtures::PngHeader({w, h, 8, 6}) +
               fixtures::PngChunk("IDAT", fixtures::ZlibStored(std::string(9, '\0'))) +
               fixtures::PngChunk("IEND", "");
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;  // part of the reason, or "" for any
    };
    // The three claimed sizes each reach a different check. 4097 is one over the width limit. 4096
    // by 4096 is within it but needs 67,108,864 bytes once decoded. 4000 by 2000 needs 32,000,000,
    // which passes both, and is refused because so little data can't hold that many pixels.
    const Case cases[] = {
        {"16-bit PNG with an oversized data length", fixtures::Png16WithOversizedDataLength(), ""},
        {"fill byte before the JPEG start", fixtures::WithLeadingFillByte(reproducer), "not a PNG or JPEG"},
        {"JPEG with more Huffman codes than a table holds", reproducer, ""},
        {"PNG wider than the limit", claims(4097, 1), "larger than 4096x4096"},
        {"PNG over the decoded size", claims(4096, 4096), "bytes decoded"},
        {"PNG whose data cannot fill it", claims(4000, 2000), "more pixels than its data"},
        {"PNG cut short", good.substr(0, good.size() / 2), ""},
        {"PNG with damaged image data", good.substr(0, 50) + "\xEE" + good.substr(51), "data check"},
        {"JPEG cut short", jpeg.substr(0, jpeg.size() / 2), "Premature end"},
        {"JPEG of too many scans", WriteJpeg(16, 16, 1, Scans::OnePerCoefficient), "more than 100 scans"},
        {"empty", "", "not a PNG or JPEG"},
        {"text", "hostile bytes: prefs.sqlite\n", "not a PNG or JPEG"},
        {"PNG signature only", good.substr(0, 8), ""},
        {"JPEG start only", "\xFF\xD8\xFF", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p;
        std::string error;
        EXPECT_FALSE(Decode(c.bytes, p, error));
        EXPECT_FALSE(error.empty());
        // Searching for "" succeeds at position 0, so a case without a reason accepts any message.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(PictureDecoderTest, LimitsAndFilesAreTheCallersToSet) {
    Picture p;
    std::string error;
    engine::PictureLimits narrow;
    // The other limits keep their defaults, which is why the message below reads 8x4096.
    narrow.maxWidth = 8;
    EXPECT_FALSE(Decode(fixtures::RgbaPng(16, 8), p, error, narrow));
    EXPECT_NE(error.find("larger than 8x4096"), std::string::npos) << error;
    narrow.maxFileBytes = 100;
    // The picture now breaks both limits, as maxWidth is still 8; the expected message shows that
    // the file size is judged first.
    EXPECT_FALSE(Decode(fixtures::RgbaPng(16, 8), p, error, narrow));
    EXPECT_NE(error.find("larger than 100 bytes"), std::string::npos) << error;

    // The process id keeps test runs that go on at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("arena-picture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // LoadFile opens it.
    std::ofstream(dir / "banner.png", std::ios::binary) << fixtures::RgbaPng(16, 8);
    std::ofstream(dir / "bad.png", std::ios::binary) << fixtures::Png16WithOversizedDataLength();
    EXPECT_TRUE(PictureDecoder::LoadFile((dir / "banner.png").string(), p, error)) << error;
    EXPECT_EQ(p.width, 16);
    EXPECT_FALSE(PictureDecoder::LoadFile((dir / "bad.png").string(), p, error));
    EXPECT_NE(error.find("bad.png: not a readable picture ("), std::string::npos) << error;
    EXPECT_FALSE(PictureDecoder::LoadFile((dir / "missing.png").string(), p, error));
    EXPECT_NE(error.find("missing.png: no such file"), std::string::npos) << error;
    EXPECT_FALSE(PictureDecoder::LoadFile(dir.string(), p, error));  // a folder
    // The checks above are all EXPECT, which don't leave the test, so a failed one still gets to
    // this cleanup.
    std::filesystem::remove_all(dir);
}

/*
 * Checks that pictures load as RGBA pixels and that bad ones are refused with a message. LoadImage
 * is run on fixture files and on a generated PNG, while JpegHuffmanTablesSane gets hand-built byte
 * strings.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Image.h"
#include "tests/support/PictureFixtures.h"

namespace {
const std::string kFixtures = std::string(ARENA_SOURCE_DIR) + "/tests/fuzz/banner/";
}

TEST(ImageTest, HostileJpegHuffmanTablesAreRefusedAndGoodPicturesLoad) {
    engine::Image img;
    std::string error;
    EXPECT_FALSE(engine::LoadImage(kFixtures + "crashes/jpeg_huffman_counts_over_256.jpg", img, error));
    EXPECT_NE(error.find("bad Huffman table"), std::string::npos) << error;

    for (const char* good : {"corpus_picture/promo.jpg", "corpus_picture/promo.png"}) {
        error.clear();
        ASSERT_TRUE(engine::LoadImage(kFixtures + good, img, error)) << good << ": " << error;
        EXPECT_EQ(img.width, 16);
        EXPECT_EQ(img.height, 8);
        // Four bytes per pixel, whatever the file format: 16 * 8 * 4 = 512.
        EXPECT_EQ(img.rgba.size(), 16u * 8u * 4u);
    }
    EXPECT_FALSE(engine::LoadImage(kFixtures + "missing.png", img, error));
    EXPECT_NE(error.find("no such file"), std::string::npos);
}

TEST(ImageTest, HuffmanCheckWalksSegments) {
    // SOI, DHT with one table of 257 codes (one count byte of 255 and one of 2).
    std::string bad = "\xFF\xD8\xFF\xC4";
    // The explicit length 2 keeps the leading zero byte, which would otherwise end the literal.
    // The segment length 0x13 is 19: 2 length bytes, 1 table id and 16 counts.
    bad += std::string("\x00\x13", 2) + '\x00' + std::string(14, '\0') + "\xFF\x02";
    EXPECT_FALSE(engine::JpegHuffmanTablesSane(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()));
    std::string ok = "\xFF\xD8\xFF\xC4";
    // One code needs one symbol byte after the counts, so the length grows to 0x14, or 20.
    ok += std::string("\x00\x14", 2) + '\x00' + '\x01' + std::string(15, '\0') + '\x05';
    ok += "\xFF\xD9";
    EXPECT_TRUE(engine::JpegHuffmanTablesSane(reinterpret_cast<const uint8_t*>(ok.data()), ok.size()));
    const uint8_t png[] = {0x89, 'P', 'N', 'G'};
    // Data that is not a JPEG has no tables to object to and passes.
    EXPECT_TRUE(engine::JpegHuffmanTablesSane(png, sizeof png));
}

TEST(ImageTest, AFailureWithoutAReasonIsStillAnError) {
    // The image reader gives up on this one without saying why; that must not crash the caller.
    auto path =
        std::filesystem::temp_directory_path() / ("arena-image-" + std::to_string(::getpid()) + ".png");
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before LoadImage opens it.
    std::ofstream(path, std::ios::binary) << fixtures::Png16WithOversizedDataLength();
    engine::Image img;
    std::string error;
    EXPECT_FALSE(engine::LoadImage(path.string(), img, error));
    EXPECT_NE(error.find(path.string() + ": not a readable image ("), std::string::npos) << error;
    std::filesystem::remove(path);
}

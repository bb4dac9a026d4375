#pragma once
#include <array>
#include <string>
#include <vector>

// Writes a small test video with FFmpeg's MPEG-4 part 2 encoder: one solid colour per frame
// (RGB triples in COLOURS), WIDTH x HEIGHT at FPS. The container follows PATH's extension
// (.avi, .mp4). Returns "" or an error.
std::string WriteTestVideo(const std::string& path, int width, int height, int fps,
                           const std::vector<std::array<int, 3>>& colours);

#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// PCM samples as floats in -1..1, interleaved by channel.
struct PcmData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Reads a RIFF/WAVE file: integer PCM of 8, 16, 24 or 32 bits, or 32/64-bit float, plain or
// WAVE_FORMAT_EXTENSIBLE. False with ERROR for anything else, including truncated files.
bool DecodeWav(std::string_view bytes, PcmData& out, std::string& error);
// Writes 16-bit PCM WAVE bytes (samples are clamped to -1..1).
std::string EncodeWav16(const PcmData& pcm);

}  // namespace engine

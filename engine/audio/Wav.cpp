/*
 * Converts WAVE bytes to interleaved float samples and back. Decoding walks the chunks until it
 * meets the sample data, checks the format fields, and only then writes the output, so a failed
 * decode leaves the caller's PcmData as it was. Encoding writes one fixed layout: a 44-byte
 * header, then 16-bit samples. Integers pass through the little-endian byte helpers in both
 * directions, so their reading does not depend on the host's byte order.
 */
#include "engine/audio/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

uint32_t U32(const unsigned char* p) {
    // The top byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted
    // by 24 does not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;
// Longer sounds are not game sound effects or loops; refuse them before allocating.
constexpr uint64_t kMaxSamples = 48000ull * 2 * 60 * 30;

}  // namespace

bool DecodeWav(std::string_view bytes, PcmData& out, std::string& error) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    bool haveFmt = false;
    const unsigned char* pcm = nullptr;
    size_t pcmBytes = 0;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const unsigned char* chunk = data + pos;
        uint64_t chunkSize = U32(chunk + 4);
        size_t body = pos + 8;
        // The loop condition keeps body at or below size, so this subtraction cannot wrap.
        uint64_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || chunkSize > available) {
                error = "the format chunk is cut short";
                return false;
            }
            format = U16(data + body);
            channels = U16(data + body + 2);
            rate = U32(data + body + 4);
            blockAlign = U16(data + body + 12);
            bits = U16(data + body + 14);
            if (format == kExtensible) {
                if (chunkSize < 40) {
                    error = "the extensible format chunk is cut short";
                    return false;
                }
                format = U16(data + body + 24);  // the sub-format GUID starts with the plain format code
            }
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A data size past the end (streams written without a final size) means "to the end".
            pcm = data + body;
            pcmBytes = static_cast<size_t>(std::min(chunkSize, available));
            // Nothing after the sample data is read, so the format chunk has to come first;
            // otherwise the check below reports it as missing.
            break;
        }
        if (chunkSize > available) break;
        // Chunks start on even offsets, so an odd size is followed by one padding byte: a 5-byte
        // chunk at 12 has its body at 20 and the next chunk at 26.
        pos = body + static_cast<size_t>(chunkSize) + (chunkSize & 1);
    }
    if (!haveFmt) {
        error = "no format chunk";
        return false;
    }
    if (!pcm) {
        error = "no data chunk";
        return false;
    }
    if (channels < 1 || channels > 8) {
        error = "unsupported channel count " + std::to_string(channels);
        return false;
    }
    if (rate < 1000 || rate > 192000) {
        error = "unsupported sample rate " + std::to_string(rate);
        return false;
    }
    bool intOk = format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool floatOk = format == kFloat && (bits == 32 || bits == 64);
    if (!intOk && !floatOk) {
        error =
            "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
        return false;
    }
    size_t bytesPerSample = bits / 8u;
    // Samples must be tightly packed. Both factors are at least 1 by now, so passing this check
    // also guarantees a non-zero divisor below.
    if (blockAlign != bytesPerSample * channels) {
        error = "inconsistent block alignment";
        return false;
    }
    // An incomplete last frame is dropped: 10 bytes of 16-bit stereo, with a blockAlign of 4, give
    // 2 frames.
    size_t frames = pcmBytes / blockAlign;
    // The limit counts samples over all channels, so at 48000 Hz it allows 30 minutes of stereo or
    // 60 of mono.
    if (static_cast<uint64_t>(frames) * channels > kMaxSamples) {
        error = "the sound is too long";
        return false;
    }
    out.sampleRate = static_cast<int>(rate);
    out.channels = channels;
    out.samples.resize(frames * channels);
    for (size_t i = 0; i < out.samples.size(); ++i) {
        const unsigned char* p = pcm + i * bytesPerSample;
        float v = 0;
        if (format == kFloat) {
            if (bits == 32) {
                float f;
                std::memcpy(&f, p, 4);
                v = f;
            } else {
                double d;
                std::memcpy(&d, p, 8);
                v = static_cast<float>(d);
            }
            // NaN would pass through the clamp below unchanged, so it becomes silence here, and so
            // do infinities.
            if (!std::isfinite(v)) v = 0;
        } else if (bits == 8) {
            // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives about
            // 0.992.
            v = (static_cast<int>(p[0]) - 128) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<int16_t>(U16(p)) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes fill the top of a 32-bit word so that shifting back by 8 carries the
            // sign down: FF FF FF becomes -1 instead of 16777215.
            int32_t s = (p[0] << 8) | (p[1] << 16) | (static_cast<int32_t>(p[2]) << 24);
            v = static_cast<float>(s >> 8) / 8388608.0f;
        } else {
            v = static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.0f;
        }
        out.samples[i] = std::clamp(v, -1.0f, 1.0f);
    }
    return true;
}

std::string EncodeWav16(const PcmData& pcm) {
    uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
    std::string s;
    s.reserve(44 + dataBytes);
    s += "RIFF";
    // This size leaves out the 8 bytes of the tag and the size itself, so 36 of the 44 header
    // bytes count.
    Put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, kPcm);
    Put16(s, static_cast<uint16_t>(pcm.channels));
    Put32(s, static_cast<uint32_t>(pcm.sampleRate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    Put32(s, static_cast<uint32_t>(pcm.sampleRate * pcm.channels * 2));
    Put16(s, static_cast<uint16_t>(pcm.channels * 2));
    Put16(s, 16);
    s += "data";
    Put32(s, dataBytes);
    for (float v : pcm.samples) {
        float c = std::clamp(v, -1.0f, 1.0f);
        // Scaling by 32767 keeps +1 within int16_t, and -1 becomes -32767. DecodeWav divides by
        // 32768, so a full-scale sample reads back just below 1.
        Put16(s, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    return s;
}

}  // namespace engine

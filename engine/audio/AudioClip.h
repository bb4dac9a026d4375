#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Wav.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

// A sound in memory: PCM samples, generated in code or loaded from a WAV file. Clips are
// immutable once made and shared by every source that plays them.
class AudioClip {
public:
    AudioClip(std::string name, PcmData pcm);

    const std::string& name() const { return clipName; }
    int sampleRate() const { return pcmData.sampleRate; }
    int channels() const { return pcmData.channels; }
    size_t frames() const { return pcmData.frames(); }
    float length() const {
        return pcmData.sampleRate > 0 ? static_cast<float>(frames()) / pcmData.sampleRate : 0;
    }
    const std::vector<float>& samples() const { return pcmData.samples; }

    // A generated clip; nullptr when the sample layout is impossible.
    static std::shared_ptr<const AudioClip> Create(std::string name, PcmData pcm);
    static std::shared_ptr<const AudioClip> FromWav(const std::string& name, std::string_view bytes,
                                                    std::string& error);

    // The sound NAME (a file NAME.wav, NAME may hold sub-folders) from the first folder of the
    // search path that has it: the folders added with AddSearchPath, then $ARENA_SOUNDS, then
    // generated/sounds next to the executable (or in a folder above it: the build tree, where
    // the sound generator writes), then content/sounds. Loaded once, then shared; nullptr with
    // ERROR when no folder has it or the file cannot be decoded.
    static std::shared_ptr<const AudioClip> Load(const std::string& name, std::string& error);
    static void AddSearchPath(const std::filesystem::path& dir);
    static std::vector<std::filesystem::path> SearchPath();
    // Forgets loaded clips and added folders (tests, content reloads).
    static void ResetCache();

private:
    std::string clipName;
    PcmData pcmData;
};

// A sound field in a template: the sound's name, or null for none.
template <>
struct FieldTraits<std::shared_ptr<const AudioClip>> {
    static bool Load(const Json& j, std::shared_ptr<const AudioClip>& out, LoadContext& ctx,
                     const std::string& m);
};

}  // namespace engine

/*
 * Converts encoded bytes to UTF-8 through iconv, putting a replacement character where input is
 * invalid, and holds the decoder the process shares, created on first use unless one was
 * installed.
 */
#include "engine/platform/TextDecoder.h"

#include <iconv.h>

#include <cerrno>

#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

const char* IconvName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return "UTF-8";
        case TextEncoding::EucKr:
            return "CP949";
    }
    return "UTF-8";
}
}  // namespace

std::string IconvTextDecoder::ToUtf8(std::string_view bytes, TextEncoding encoding) const {
    iconv_t cd = iconv_open("UTF-8", IconvName(encoding));
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        Log::Error(std::string("text decoding: iconv has no converter for ") + IconvName(encoding));
        return std::string(bytes);
    }
    std::string out;
    // Two EUC-KR bytes usually grow to three in UTF-8, hence the extra half: 100 bytes reserve
    // 166.
    out.reserve(bytes.size() + bytes.size() / 2 + 16);
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        // Comes before the error check, because iconv may have converted part of the input before
        // it stopped.
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (rc != static_cast<size_t>(-1)) continue;
        // The buffer was full; in and inLeft already point past what was converted, so the next
        // round resumes there.
        if (errno == E2BIG) continue;
        // An invalid byte, or a sequence cut off by the end of the input: replace one byte and
        // go on, the way text decoders of every platform do.
        out += kReplacement;
        ++in;
        --inLeft;
        // Puts the converter back in its initial state before it resumes at the next byte.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

namespace {
std::unique_ptr<ITextDecoder>& Installed() {
    static std::unique_ptr<ITextDecoder> decoder;
    return decoder;
}
}  // namespace

const ITextDecoder& TextDecoding::Decoder() {
    auto& d = Installed();
    if (!d) d = std::make_unique<IconvTextDecoder>();
    return *d;
}

void TextDecoding::Use(std::unique_ptr<ITextDecoder> decoder) {
    Installed() = std::move(decoder);
}

}  // namespace engine

#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace engine {

enum class TextEncoding {
    Utf8,
    EucKr,  // Korean EUC-KR, read as its superset code page 949
};

// Turns encoded bytes into UTF-8 text. Bytes that are not valid in the encoding become U+FFFD,
// so decoding always yields text.
class ITextDecoder {
public:
    virtual ~ITextDecoder() = default;
    virtual std::string ToUtf8(std::string_view bytes, TextEncoding encoding) const = 0;
};

// Decoding through iconv.
class IconvTextDecoder final : public ITextDecoder {
public:
    std::string ToUtf8(std::string_view bytes, TextEncoding encoding) const override;
};

// The test double: hands the bytes back unchanged and remembers the last encoding asked for.
class PassThroughTextDecoder final : public ITextDecoder {
public:
    std::string ToUtf8(std::string_view bytes, TextEncoding encoding) const override {
        lastEncoding = encoding;
        ++calls;
        return std::string(bytes);
    }
    mutable TextEncoding lastEncoding = TextEncoding::Utf8;
    mutable int calls = 0;
};

// The process's decoder: iconv unless a test installed another.
class TextDecoding {
public:
    static const ITextDecoder& Decoder();
    static void Use(std::unique_ptr<ITextDecoder> decoder);
};

}  // namespace engine

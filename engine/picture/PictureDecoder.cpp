#include "engine/picture/PictureDecoder.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

namespace engine {
namespace {

// Both libraries report a fatal error by a long jump back to the setjmp of the decode. C++ allows
// that only where no object with a destructor is skipped, so each decode runs in two parts: an
// outer function that owns every resource (the library's state, the pixel buffer) in a plain
// "job" record and frees it on every way out, and an inner function that calls setjmp and holds
// nothing but a pointer to that record. Fields that change after setjmp are only read through the
// pointer, so they are not left in registers that the jump would restore.
constexpr size_t kMessageSize = 200;

// More scans than any real progressive picture has; each scan walks the whole picture again, so
// thousands of tiny ones would take seconds.
constexpr int kMaxJpegScans = 100;
// Working memory libjpeg may take (a progressive picture keeps its coefficients for the whole frame).
constexpr long kJpegWorkingMemory = 96L * 1024 * 1024;
// The most a deflate stream can expand: about 1032 bytes out for every byte in.
constexpr size_t kDeflateMaxRatio = 1032;

bool IsPng(const uint8_t* d, size_t n) {
    return n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0;
}
bool IsJpeg(const uint8_t* d, size_t n) {
    return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
}

void SetMessage(char* message, const char* text) {
    std::snprintf(message, kMessageSize, "%s", text);
}

// Width and height against the limits; false with MESSAGE set when over.
bool WithinLimits(size_t width, size_t height, const PictureLimits& limits, char* message) {
    if (width == 0 || height == 0) {
        SetMessage(message, "the picture has no pixels");
        return false;
    }
    if (width > static_cast<size_t>(limits.maxWidth) || height > static_cast<size_t>(limits.maxHeight)) {
        std::snprintf(message, kMessageSize, "%zux%zu is larger than %dx%d", width, height, limits.maxWidth,
                      limits.maxHeight);
        return false;
    }
    if (width * height * 4 > limits.maxDecodedBytes) {
        std::snprintf(message, kMessageSize, "%zux%zu takes more than %zu bytes decoded", width, height,
                      limits.maxDecodedBytes);
        return false;
    }
    return true;
}

// ---- PNG ----

struct PngJob {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    size_t imageDataBytes = 0;  // the compressed bytes of all image-data chunks
    PictureLimits limits;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<uint8_t>* pixels = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    char message[kMessageSize] = {};
};

void OnPngError(png_structp png, png_const_charp text) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    SetMessage(job->message, text ? text : "damaged PNG");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp png, png_bytep out, size_t count) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (count > job->size - job->at) png_error(png, "the file is cut short");
    std::memcpy(out, job->data + job->at, count);
    job->at += count;
}

// The compressed bytes in the image-data chunks, found by walking the chunk lengths (libpng checks
// everything else). It bounds how many pixels the file can really hold.
size_t PngImageDataBytes(const uint8_t* d, size_t n) {
    size_t total = 0;
    for (size_t at = 8; n >= 12 && at <= n - 12;) {
        size_t length = (static_cast<size_t>(d[at]) << 24) | (static_cast<size_t>(d[at + 1]) << 16) |
                        (static_cast<size_t>(d[at + 2]) << 8) | d[at + 3];
        size_t room = n - at - 12;
        if (std::memcmp(d + at + 4, "IDAT", 4) == 0) total += std::min(length, room);
        if (length > room) break;
        at += 12 + length;
    }
    return total;
}

// Runs libpng over the job; a library error jumps back to the setjmp and returns false.
bool RunPng(PngJob* job) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_read_info(job->png, job->info);
    int depth = 0, color = 0;
    png_get_IHDR(job->png, job->info, &job->width, &job->height, &depth, &color, nullptr, nullptr, nullptr);
    if (!WithinLimits(job->width, job->height, job->limits, job->message)) return false;
    // Filtered rows at the file's own depth: the least the image data must inflate to.
    size_t rowBits =
        static_cast<size_t>(job->width) * png_get_channels(job->png, job->info) * static_cast<size_t>(depth);
    size_t rawBytes = static_cast<size_t>(job->height) * (1 + (rowBits + 7) / 8);
    if (rawBytes / kDeflateMaxRatio > job->imageDataBytes + 64) {
        SetMessage(job->message, "the picture claims more pixels than its data can hold");
        return false;
    }

    // Every kind of PNG becomes RGBA with 8 bits a sample.
    if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job->png);
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(job->png);
    bool transparency = png_get_valid(job->png, job->info, PNG_INFO_tRNS) != 0;
    if (transparency) png_set_tRNS_to_alpha(job->png);
    if (depth == 16) png_set_scale_16(job->png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(job->png);
    if (!(color & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(job->png, 0xFF, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    size_t rowBytes = static_cast<size_t>(job->width) * 4;
    if (png_get_rowbytes(job->png, job->info) != rowBytes) {
        SetMessage(job->message, "unsupported PNG layout");
        return false;
    }
    job->pixels->assign(rowBytes * job->height, 0);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < job->height; ++y)
            png_read_row(job->png, job->pixels->data() + y * rowBytes, nullptr);
    return true;
}

bool DecodePng(const uint8_t* data, size_t size, const PictureLimits& limits, Picture& out,
               std::string& error) {
    PngJob job;
    job.data = data;
    job.size = size;
    job.limits = limits;
    job.imageDataBytes = PngImageDataBytes(data, size);
    std::vector<uint8_t> pixels;
    job.pixels = &pixels;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
    if (!job.png) {
        error = "out of memory";
        return false;
    }
    job.info = png_create_info_struct(job.png);
    bool ok = false;
    if (job.info) {
        png_set_read_fn(job.png, &job, OnPngRead);
        // Text and profile chunks are inflated into memory; keep what one may take small.
        png_set_chunk_malloc_max(job.png, 2u * 1024 * 1024);
        png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
        try {
            ok = RunPng(&job);
        } catch (const std::bad_alloc&) {
            SetMessage(job.message, "out of memory");
        }
    } else {
        SetMessage(job.message, "out of memory");
    }
    png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
    if (!ok) {
        error = job.message[0] ? job.message : "damaged PNG";
        return false;
    }
    out.width = static_cast<int>(job.width);
    out.height = static_cast<int>(job.height);
    out.rgba = std::move(pixels);
    return true;
}

// ---- JPEG ----

struct JpegJob {
    jpeg_decompress_struct info;  // first, so libjpeg's pointer to it is a pointer to the job
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    const uint8_t* data = nullptr;
    size_t size = 0;
    PictureLimits limits;
    std::vector<uint8_t>* pixels = nullptr;
    bool created = false;
    bool cmyk = false;
    char message[kMessageSize] = {};
};

JpegJob* JobOf(j_common_ptr info) {
    return reinterpret_cast<JpegJob*>(info);
}

void OnJpegError(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX] = {};
    info->err->format_message(info, text);
    SetMessage(JobOf(info)->message, text);
    std::longjmp(JobOf(info)->jump, 1);
}

// Warnings: data that ends early is a picture cut short and refused like any damage; the other
// warnings (stray bytes between segments and the like) are common in real files and harmless.
void OnJpegMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) OnJpegError(info);
}

void OnJpegProgress(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxJpegScans) {
        std::snprintf(JobOf(info)->message, kMessageSize, "more than %d scans", kMaxJpegScans);
        std::longjmp(JobOf(info)->jump, 1);
    }
}

// Runs libjpeg over the job; a library error jumps back to the setjmp and returns false.
bool RunJpeg(JpegJob* job) {
    if (setjmp(job->jump)) return false;
    jpeg_create_decompress(&job->info);
    job->created = true;
    job->info.progress = &job->progress;
    job->info.mem->max_memory_to_use = kJpegWorkingMemory;
    jpeg_mem_src(&job->info, job->data, static_cast<unsigned long>(job->size));
    jpeg_read_header(&job->info, TRUE);
    if (!WithinLimits(job->info.image_width, job->info.image_height, job->limits, job->message)) return false;
    // Adobe CMYK pictures have no direct RGBA output; they are converted below.
    job->cmyk = job->info.jpeg_color_space == JCS_CMYK || job->info.jpeg_color_space == JCS_YCCK;
    job->info.out_color_space = job->cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&job->info);
    if (job->info.output_width != job->info.image_width ||
        job->info.output_height != job->info.image_height || job->info.output_components != 4) {
        SetMessage(job->message, "unsupported JPEG layout");
        return false;
    }
    size_t rowBytes = static_cast<size_t>(job->info.output_width) * 4;
    job->pixels->assign(rowBytes * job->info.output_height, 0);
    while (job->info.output_scanline < job->info.output_height) {
        JSAMPROW row = job->pixels->data() + job->info.output_scanline * rowBytes;
        jpeg_read_scanlines(&job->info, &row, 1);
    }
    return true;
}

// CMYK to RGBA in place. Adobe's writers store the inks inverted, and say so in their marker.
void CmykToRgba(std::vector<uint8_t>& px, bool inverted) {
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        unsigned c = px[i], m = px[i + 1], y = px[i + 2], k = px[i + 3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        px[i] = static_cast<uint8_t>(c * k / 255);
        px[i + 1] = static_cast<uint8_t>(m * k / 255);
        px[i + 2] = static_cast<uint8_t>(y * k / 255);
        px[i + 3] = 255;
    }
}

bool DecodeJpeg(const uint8_t* data, size_t size, const PictureLimits& limits, Picture& out,
                std::string& error) {
    // libjpeg's structures are C structs and start zeroed.
    JpegJob record;
    JpegJob* job = &record;
    std::memset(&job->info, 0, sizeof job->info);
    std::memset(&job->errors, 0, sizeof job->errors);
    std::memset(&job->progress, 0, sizeof job->progress);
    job->info.err = jpeg_std_error(&job->errors);
    job->errors.error_exit = OnJpegError;
    job->errors.emit_message = OnJpegMessage;
    job->progress.progress_monitor = OnJpegProgress;
    job->data = data;
    job->size = size;
    job->limits = limits;
    std::vector<uint8_t> pixels;
    job->pixels = &pixels;
    bool ok = false;
    try {
        ok = RunJpeg(job);
    } catch (const std::bad_alloc&) {
        SetMessage(job->message, "out of memory");
    }
    bool inverted = job->created && job->info.saw_Adobe_marker;
    int width = static_cast<int>(job->info.output_width), height = static_cast<int>(job->info.output_height);
    if (job->created) jpeg_destroy_decompress(&job->info);
    if (!ok) {
        error = job->message[0] ? job->message : "damaged JPEG";
        return false;
    }
    if (job->cmyk) CmykToRgba(pixels, inverted);
    out.width = width;
    out.height = height;
    out.rgba = std::move(pixels);
    return true;
}

}  // namespace

bool PictureDecoder::Decode(const uint8_t* data, size_t size, Picture& out, std::string& error,
                            const PictureLimits& limits) {
    if (size > limits.maxFileBytes) {
        error = "larger than " + std::to_string(limits.maxFileBytes) + " bytes";
        return false;
    }
    if (data && IsPng(data, size)) return DecodePng(data, size, limits, out, error);
    if (data && IsJpeg(data, size)) return DecodeJpeg(data, size, limits, out, error);
    error = "not a PNG or JPEG picture";
    return false;
}

bool PictureDecoder::LoadFile(const std::string& path, Picture& out, std::string& error,
                              const PictureLimits& limits) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = path + ": " + (ec == std::errc::no_such_file_or_directory ? "no such file" : ec.message());
        return false;
    }
    if (size > limits.maxFileBytes) {
        error = path + ": larger than " + std::to_string(limits.maxFileBytes) + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
        error = path + ": cannot be read";
        return false;
    }
    std::string reason;
    if (!Decode(bytes.data(), bytes.size(), out, reason, limits)) {
        error = path + ": not a readable picture (" + reason + ")";
        return false;
    }
    return true;
}

}  // namespace engine

// JPEG through libjpeg-turbo's accurate integer transform: colour, greyscale and CMYK (with the
// inverted values Adobe's writers store).
#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

#include "media/Decoders.h"

namespace media {

namespace {

// Progressive files with thousands of tiny scans take very long to decode and no writer makes
// them: refused past this many.
constexpr int maxScans = 500;

struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "";
};

[[noreturn]] void OnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<Errors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (a file cut in its data, extra bytes) are not failures: the decoder fills what is
// missing, as every viewer shows such a file.
void OnMessage(j_common_ptr, int) {}

void OnProgress(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > maxScans) {
        auto* errors = reinterpret_cast<Errors*>(info->err);
        std::snprintf(errors->message, sizeof errors->message, "more than %d scans", maxScans);
        std::longjmp(errors->jump, 1);
    }
}

bool Read(jpeg_decompress_struct& info, Errors& errors, std::size_t fileBytes, Image& image,
          std::string& why) {
    if (setjmp(errors.jump)) return false;
    jpeg_read_header(&info, TRUE);
    // Every block of every component takes at least one bit of Huffman code (its DC value, in
    // the first scan that holds it), so a file too short for the blocks it declares is refused
    // before anything is allocated: the pixels, and for a progressive file the coefficients of
    // the whole picture that the decoder keeps.
    std::uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += static_cast<std::uint64_t>(info.comp_info[c].width_in_blocks) *
                  info.comp_info[c].height_in_blocks;
    if (!info.arith_code && blocks > static_cast<std::uint64_t>(fileBytes) * 8) {
        why = "JPEG: the data ends early (" + std::to_string(fileBytes) + " bytes for " +
              std::to_string(blocks) + " blocks)";
        return false;
    }
    if (!StartImage(image, info.image_width, info.image_height, false, why)) return false;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&info);
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.rgba.data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    if (cmyk) {
        // Adobe's writers store each ink inverted (255 for none); without their marker the
        // values are taken as written.
        const bool inverted = info.saw_Adobe_marker;
        for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
            std::uint8_t* p = &image.rgba[i];
            const unsigned k = inverted ? p[3] : 255 - p[3];
            for (int c = 0; c < 3; ++c) {
                const unsigned ink = inverted ? p[c] : 255 - p[c];
                p[c] = static_cast<std::uint8_t>((ink * k + 127) / 255);
            }
            p[3] = 255;
        }
        image.note = "CMYK converted to RGB";
    }
    return true;
}

} // namespace

bool DecodeJpeg(Bytes bytes, Image& image, std::string& why) {
    image.format = "JPEG";
    jpeg_decompress_struct info{};
    Errors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    errors.manager.emit_message = OnMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnProgress;
    if (setjmp(errors.jump)) {
        why = std::string("JPEG: ") + errors.message;
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    info.mem->max_memory_to_use = 512L << 20;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    const bool done = Read(info, errors, bytes.size(), image, why);
    jpeg_destroy_decompress(&info);
    if (!done && why.empty()) why = std::string("JPEG: ") + errors.message;
    return done;
}

} // namespace media

// JPEG files written by libjpeg from a function that gives each pixel's
// colour: the test pictures and the image fuzz target's seeds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

// Compresses a picture in memory with libjpeg, row by row, asking a callback for the colour of
// each pixel, and returns the file's bytes. The options choose grey or RGB, baseline or
// progressive, and the quality. The libjpeg calls depend on their order: error handler, create,
// destination, image format, defaults, adjustments, then the rows.
struct TJpegFileOptions {
    bool Grey = false;
    bool Progressive = false;
    int Quality = 95;
};

// Color gives 0x00RRGGBB (the blue byte for grey).
inline std::vector<uint8_t> JpegFile(int32_t Width, int32_t Height, const std::function<uint32_t(int32_t, int32_t)>& Color,
                                     const TJpegFileOptions& Options = {}) {
    jpeg_compress_struct Info{};
    jpeg_error_mgr Errors{};
    // Must come before jpeg_create_compress, which already reports errors through it.
    Info.err = jpeg_std_error(&Errors);
    jpeg_create_compress(&Info);
    unsigned char* Out = nullptr;
    unsigned long OutSize = 0;
    // With a null Out the library allocates the buffer and enlarges it as needed.
    jpeg_mem_dest(&Info, &Out, &OutSize);
    Info.image_width = static_cast<JDIMENSION>(Width);
    Info.image_height = static_cast<JDIMENSION>(Height);
    Info.input_components = Options.Grey ? 1 : 3;
    Info.in_color_space = Options.Grey ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space, so that is set above, and overwrites the quality and scan settings, so
    // those follow.
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, Options.Quality, TRUE);
    if (Options.Progressive) jpeg_simple_progression(&Info);
    jpeg_start_compress(&Info, TRUE);
    std::vector<uint8_t> Row(static_cast<size_t>(Width) * 3);
    for (int32_t Y = 0; Y < Height; ++Y) {
        for (int32_t X = 0; X < Width; ++X) {
            const uint32_t C = Color(X, Y);
            uint8_t* P = Row.data() + static_cast<size_t>(X) * static_cast<size_t>(Info.input_components);
            if (Options.Grey) {
                P[0] = uint8_t(C);
            } else {
                P[0] = uint8_t(C >> 16);
                P[1] = uint8_t(C >> 8);
                P[2] = uint8_t(C);
            }
        }
        JSAMPROW Pointer = Row.data();
        jpeg_write_scanlines(&Info, &Pointer, 1);
    }
    jpeg_finish_compress(&Info);
    // Out and OutSize are final only after jpeg_finish_compress.
    std::vector<uint8_t> File(Out, Out + OutSize);
    jpeg_destroy_compress(&Info);
    // jpeg_destroy_compress leaves this buffer to the caller.
    std::free(Out);
    return File;
}

/*
 * Turns JPEG bytes into rows of pixels. Both public functions go through Run, which fills a
 * TDecodeState, hands it to Decode and turns a false result into an EJPEG. A fatal library error
 * leaves by longjmp to the setjmp in Decode, so C++ exceptions are thrown from Run, after the
 * library's state has been destroyed. The libjpeg calls must keep their order: error manager,
 * create, source, header, output settings, start, rows, finish, destroy.
 */
#include "JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include <jpeglib.h>

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the call that started the decoding.
struct TJumpingErrorManager {
    // Must stay the first member: libjpeg hands back a pointer to Base, and JumpBack casts it to
    // the whole struct.
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

void JumpBack(j_common_ptr Info) {
    auto* Manager = reinterpret_cast<TJumpingErrorManager*>(Info->err);
    // The text is formatted before the jump because Decode then destroys Info, while Message lives
    // in the caller's state and can still be read by Run.
    Manager->Base.format_message(Info, Manager->Message);
    std::longjmp(Manager->Jump, 1);
}

// Warnings (a file cut short, a corrupt segment) are not reported.
void IgnoreMessage(j_common_ptr) {}

// Everything the decoding touches lives here, outside the function that
// calls setjmp, so that a jump back skips no destructor.
struct TDecodeState {
    jpeg_decompress_struct Info;
    TJumpingErrorManager Errors;
    const Byte* Data;
    size_t Size;
    const TJpegDecodeOptions* Options;
    TJpegPixels* Out;  // nullptr: the header only
    // Set when Decode itself turns the picture down; Run prefers it to Errors.Message, which is
    // filled by library errors.
    const char* Refusal;
};

// Has to run after the header is read and before the decompression starts: a colormap already in
// place makes libjpeg map to it instead of choosing colours. The map is one row per component, not
// one per colour. Its memory comes from the image pool, so destroying Info frees it.
void UseColormap(TDecodeState& S) {
    const std::vector<TJpegPaletteEntry>& Palette = S.Options->Palette;
    // Indexes are single bytes, so a palette of 300 entries is cut to its first 256.
    const int Count = static_cast<int>(std::min<size_t>(Palette.size(), 256));
    S.Info.colormap = S.Info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&S.Info), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(Count), 3);
    for (int I = 0; I < Count; ++I) {
        S.Info.colormap[0][I] = Palette[static_cast<size_t>(I)].Red;
        S.Info.colormap[1][I] = Palette[static_cast<size_t>(I)].Green;
        S.Info.colormap[2][I] = Palette[static_cast<size_t>(I)].Blue;
    }
    S.Info.actual_number_of_colors = Count;
}

// True when done; false with S.Errors.Message or S.Refusal set.
bool Decode(TDecodeState& S) {
    // jpeg_std_error fills in the whole table, so the two replacements come after it, and all of
    // this precedes jpeg_create_decompress, which can already fail.
    S.Info.err = jpeg_std_error(&S.Errors.Base);
    S.Errors.Base.error_exit = JumpBack;
    S.Errors.Base.output_message = IgnoreMessage;
    // Gives 0 when first passed and 1 after JumpBack, so the branch is the failure path for the
    // library calls below.
    if (setjmp(S.Errors.Jump)) {
        jpeg_destroy_decompress(&S.Info);
        return false;
    }
    jpeg_create_decompress(&S.Info);
    jpeg_mem_src(&S.Info, S.Data, static_cast<unsigned long>(S.Size));
    jpeg_read_header(&S.Info, TRUE);
    TJpegPixels& Out = *S.Out;
    Out.Width = static_cast<int32_t>(S.Info.image_width);
    Out.Height = static_cast<int32_t>(S.Info.image_height);
    // Tested before the pixel buffer is sized from the header's numbers, which the data can set to
    // anything.
    if (!ImageSizeFits(Out.Width, Out.Height)) {
        S.Refusal = "Picture too large";
        jpeg_destroy_decompress(&S.Info);
        return false;
    }
    Out.Grayscale = S.Info.jpeg_color_space == JCS_GRAYSCALE;
    // Null options mean that the header was enough.
    if (!S.Options) {
        jpeg_destroy_decompress(&S.Info);
        return true;
    }
    S.Info.out_color_space = Out.Grayscale ? JCS_GRAYSCALE : JCS_RGB;
    if (S.Options->ReduceColors && !Out.Grayscale) {
        S.Info.quantize_colors = TRUE;
        if (!S.Options->Palette.empty())
            UseColormap(S);
        else
            S.Info.desired_number_of_colors = 256;
    }
    jpeg_start_decompress(&S.Info);
    // The colormap, given or chosen, is final once decompression has started. Palette must be
    // filled before RowBytes is worked out, since BytesPerPixel gives 1 instead of 3 when it is
    // not empty.
    if (S.Info.quantize_colors) {
        Out.Palette.resize(static_cast<size_t>(S.Info.actual_number_of_colors));
        for (size_t I = 0; I < Out.Palette.size(); ++I)
            Out.Palette[I] = {S.Info.colormap[0][I], S.Info.colormap[1][I], S.Info.colormap[2][I]};
    }
    const size_t RowBytes = static_cast<size_t>(Out.Width) * static_cast<size_t>(Out.BytesPerPixel());
    Out.Pixels.assign(RowBytes * static_cast<size_t>(Out.Height), 0);
    while (S.Info.output_scanline < S.Info.output_height) {
        // The library advances output_scanline itself. With 100 pixels of 3 bytes, RowBytes is 300
        // and scanline 2 is written from byte 600.
        JSAMPROW Row = Out.Pixels.data() + RowBytes * S.Info.output_scanline;
        jpeg_read_scanlines(&S.Info, &Row, 1);
    }
    jpeg_finish_decompress(&S.Info);
    jpeg_destroy_decompress(&S.Info);
    return true;
}

TJpegPixels Run(const Byte* Data, size_t Size, const TJpegDecodeOptions* Options) {
    TJpegPixels Out;
    TDecodeState S{};
    S.Data = Data;
    S.Size = Size;
    S.Options = Options;
    S.Out = &Out;
    if (!Data || Size == 0) throw EJPEG(L"JPEG error: empty file");
    if (!Decode(S)) throw EJPEG(L"JPEG error: " + UTF8Decode(S.Refusal ? S.Refusal : S.Errors.Message));
    // libjpeg delivers red, green, blue; callers get blue, green, red, so 10, 20, 30 becomes 30,
    // 20, 10. Pixels of one byte stay as they are.
    if (Options && Out.BytesPerPixel() == 3)
        for (size_t P = 0; P + 2 < Out.Pixels.size(); P += 3) std::swap(Out.Pixels[P], Out.Pixels[P + 2]);
    return Out;
}

}  // namespace

TJpegPixels ReadJpegHeader(const Byte* Data, size_t Size) { return Run(Data, Size, nullptr); }

TJpegPixels DecodeJpeg(const Byte* Data, size_t Size, const TJpegDecodeOptions& Options) {
    return Run(Data, Size, &Options);
}

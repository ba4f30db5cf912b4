// Cases shared by the tests of the PNG codec and of the PNG picture: every
// pixel format, and damaged files.
#pragma once

#include <zlib.h>

#include <vector>

#include "tests/support/PngChunks.h"

// Supplies the two tables the PNG tests loop over: the valid pairs of colour type and bit depth,
// and broken files paired with the reason for refusing them. Most broken files start from one tiny
// sound image and differ from it in a single respect, so that the check meant for that fault is
// the one that answers. The small helpers change, cut or leave unfinished a copy of the bytes,
// which keeps the sound original usable for the next case.
struct TFormatCase {
    Byte ColorType, BitDepth;
};

inline const std::vector<TFormatCase> EveryPngFormat = {
    {COLOR_GRAYSCALE, 1},       {COLOR_GRAYSCALE, 2}, {COLOR_GRAYSCALE, 4}, {COLOR_GRAYSCALE, 8},
    {COLOR_GRAYSCALE, 16},      {COLOR_RGB, 8},       {COLOR_RGB, 16},      {COLOR_PALETTE, 1},
    {COLOR_PALETTE, 2},         {COLOR_PALETTE, 4},   {COLOR_PALETTE, 8},   {COLOR_GRAYSCALEALPHA, 8},
    {COLOR_GRAYSCALEALPHA, 16}, {COLOR_RGBALPHA, 8},  {COLOR_RGBALPHA, 16}};

// A damaged file, with a part of the message it must be refused with.
struct TDamagedPng {
    const char* Name;
    TBytes Data;
    // Compared as a substring of the error's message, so rewording a message in the codec can
    // break a case here.
    const wchar_t* Reason;
};

inline TBytes Patched(TBytes Data, size_t At, std::initializer_list<Byte> Bytes) {
    // Overwrites in place and does not lengthen the data; at() throws if a case aims past the end.
    for (Byte B : Bytes) Data.at(At++) = B;
    return Data;
}

inline TBytes WithoutLast(TBytes Data, size_t Count) {
    // Count must not exceed the size, or the unsigned subtraction wraps to a huge length.
    Data.resize(Data.size() - Count);
    return Data;
}

// The zlib stream of Raw flushed but never finished: every byte of Raw comes
// out, yet the stream has no last block and no checksum.
inline TBytes Unfinished(const TBytes& Raw) {
    z_stream Stream = {};
    deflateInit(&Stream, Z_DEFAULT_COMPRESSION);
    // The bound is for a stream finished in one call; the bytes added leave room for the empty
    // block a sync flush appends.
    TBytes Out(deflateBound(&Stream, static_cast<uLong>(Raw.size())) + 16);
    Stream.next_in = const_cast<Byte*>(Raw.data());
    Stream.avail_in = static_cast<uInt>(Raw.size());
    Stream.next_out = Out.data();
    Stream.avail_out = static_cast<uInt>(Out.size());
    deflate(&Stream, Z_SYNC_FLUSH);
    // What deflate left unused is cut off, leaving the bytes it wrote.
    Out.resize(Out.size() - Stream.avail_out);
    // Frees zlib's state even though the stream was not finished.
    deflateEnd(&Stream);
    return Out;
}

// The row of a 2 x 1 RGB image, pixels (1, 2, 3) and (4, 5, 6), behind its
// filter byte; most damaged files are made from its file.
inline const TBytes SoundRgbRow = {0, 1, 2, 3, 4, 5, 6};
inline TBytes SoundRgbPng() { return MakePng({Ihdr(2, 1, 8, COLOR_RGB), Idat(SoundRgbRow), Iend}); }

inline std::vector<TDamagedPng> DamagedPngFiles() {
    const TBytes& RgbRow = SoundRgbRow;
    const TChunkSpec Header = Ihdr(2, 1, 8, COLOR_RGB);
    const TBytes Good = SoundRgbPng();
    // The last 4 bytes of a zlib stream are its checksum, so cutting 4 removes just that.
    // Inverting the last byte is sure to make it wrong, whatever its value.
    const TBytes Stream = Compressed(RgbRow);
    // Valid indexes are 0 and 1. At 2 bits a pixel the data byte 0x20 holds the indexes 0 and 2,
    // the second one outside; a tRNS of 3 bytes has one entry more than the palette.
    const TChunkSpec TwoEntries = {"PLTE", {0, 0, 0, 255, 255, 255}};
    // Fills the image of one row and goes on for another, so the missing checksum is noticed only
    // if the stream is read on past the image.
    TBytes TwoRows = RgbRow;
    TwoRows.insert(TwoRows.end(), RgbRow.begin(), RgbRow.end());
    // Patches to the finished file leave its CRCs as they were. Offset 8, behind the signature, is
    // the header chunk's length. Counted from the end, the last chunk takes 12 bytes and the data
    // chunk's CRC 4, so size - 20 hits the image data's last 4 bytes. Chunks changed before
    // MakePng get a matching CRC and reach the later checks. 30000 x 30000 has sides below 65536
    // and is refused for its 900 million pixels.
    return {
        {"empty", {}, L"signature is missing"},
        {"no signature", TBytes(Good.begin() + 1, Good.end()), L"signature is missing"},
        {"bad CRC", Patched(Good, Good.size() - 20, {0xEE}), L"fails its CRC check"},
        {"chunk longer than the file", Patched(Good, 8, {0x00, 0x10, 0x00, 0x00}), L"runs past the end"},
        {"chunk length above 2^31", Patched(Good, 8, {0x80, 0x00, 0x00, 0x0D}), L"runs past the end"},
        {"header of 12 bytes", MakePng({{"IHDR", TBytes(12, 0)}, Idat(RgbRow), Iend}), L"(IHDR) has the wrong size"},
        {"width 0", MakePng({Ihdr(0, 1, 8, COLOR_RGB), Idat(RgbRow), Iend}), L"gives no valid size"},
        {"width 65536", MakePng({Ihdr(65536, 1, 8, COLOR_RGB), Idat(RgbRow), Iend}), L"too large"},
        {"30000 x 30000", MakePng({Ihdr(30000, 30000, 8, COLOR_RGB), Idat(RgbRow), Iend}), L"too large"},
        {"width 2^31", MakePng({Ihdr(0x80000000u, 1, 8, COLOR_RGB), Idat(RgbRow), Iend}), L"gives no valid size"},
        {"RGB at 4 bits", MakePng({Ihdr(2, 1, 4, COLOR_RGB), Idat(RgbRow), Iend}), L"format PNG does not define"},
        {"colour type 5", MakePng({Ihdr(2, 1, 8, 5), Idat(RgbRow), Iend}), L"format PNG does not define"},
        {"data not first", MakePng({Idat(RgbRow), Header, Iend}), L"does not begin with a header"},
        {"no image data", MakePng({Header, Iend}), L"no image data"},
        {"short image data", MakePng({Ihdr(2, 2, 8, COLOR_RGB), Idat(RgbRow), Iend}), L"image data is incomplete"},
        {"not zlib", MakePng({Header, {"IDAT", {1, 2, 3, 4, 5, 6}}, Iend}), L"is invalid"},
        {"filter type 5", MakePng({Header, Idat({5, 1, 2, 3, 4, 5, 6}), Iend}), L"unknown filter type 5"},
        {"unknown critical chunk", MakePng({Header, {"ABCD", {}}, Idat(RgbRow), Iend}), L"critical chunk (ABCD)"},
        {"chunk name not letters", MakePng({Header, {"a1cd", {}}, Idat(RgbRow), Iend}), L"invalid name"},
        {"palette image without palette", MakePng({Ihdr(2, 1, 1, COLOR_PALETTE), Idat({0, 0}), Iend}),
         L"has no palette"},
        {"palette of 257 entries",
         MakePng({Ihdr(1, 1, 8, COLOR_PALETTE), {"PLTE", TBytes(771, 0)}, Idat({0, 0}), Iend}),
         L"(PLTE) has a wrong size"},
        {"palette index 2 of 2", MakePng({Ihdr(2, 1, 2, COLOR_PALETTE), TwoEntries, Idat({0, 0x20}), Iend}),
         L"outside the palette"},
        {"tRNS longer than the palette",
         MakePng({Ihdr(2, 1, 2, COLOR_PALETTE), TwoEntries, {"tRNS", {0, 0, 0}}, Idat({0, 0}), Iend}),
         L"does not fit the palette"},
        {"tRNS of the wrong size", MakePng({Header, {"tRNS", {0, 1}}, Idat(RgbRow), Iend}),
         L"(tRNS) has the wrong size"},
        {"tRNS with alpha", MakePng({Ihdr(1, 1, 8, COLOR_RGBALPHA), {"tRNS", {0, 1}}, Idat({0, 1, 2, 3, 4}), Iend}),
         L"alpha channel has a transparency chunk"},
        {"image data split by another chunk",
         MakePng({Header,
                  {"IDAT", TBytes(Stream.begin(), Stream.begin() + 4)},
                  {"tEXt", {'a', 0, 'b'}},
                  {"IDAT", TBytes(Stream.begin() + 4, Stream.end())},
                  Iend}),
         L"not contiguous"},
        {"stream cut before its checksum", MakePng({Header, {"IDAT", WithoutLast(Stream, 4)}, Iend}), L"ends early"},
        {"stream without its last block", MakePng({Header, {"IDAT", Unfinished(RgbRow)}, Iend}), L"ends early"},
        {"stream beyond the image, cut before its checksum",
         MakePng({Header, {"IDAT", WithoutLast(Compressed(TwoRows), 4)}, Iend}), L"ends early"},
        {"wrong checksum",
         MakePng({Header, {"IDAT", Patched(Stream, Stream.size() - 1, {Byte(~Stream.back())})}, Iend}),
         L"incorrect data check"},
    };
}

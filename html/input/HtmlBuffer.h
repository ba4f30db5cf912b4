// The document buffer: the bytes of one document handed out as 16-bit
// characters through a converter that knows the document's code page, and
// the code-page and charset-name lists that pick the converter.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "frame/Classes.h"

using TBuffChar = char16_t;  // one UTF-16 code unit; 0 ends the data
// What a converter makes of bytes that stand for no character.
constexpr TBuffChar Replacement = 0xFFFD;
using TBuffPointer = const Byte*;
using TBuffArray = std::vector<Byte>;

class TBuffConverter;
// A converter class: makes a blank converter of that class.
using TBuffConverterClass = std::unique_ptr<TBuffConverter> (*)();

template <class T>
std::unique_ptr<TBuffConverter> NewConverter() {
    return std::make_unique<T>();
}

// Decodes the raw units between its position and the end of the data.
// The base class hands out the raw units unchanged (UTF-16, ISO 8859-1).
class TBuffConverter : public TObject {
public:
    // The virtual constructor: a converter of Class over CurrPtr..EndPtr.
    static std::unique_ptr<TBuffConverter> Create(TBuffConverterClass Class, TBuffPointer CurrPtr, TBuffPointer EndPtr,
                                                  int32_t CodePage, int32_t InitalCodePage);
    // A converter of Class that continues where Source stands.
    static std::unique_ptr<TBuffConverter> CreateCopy(TBuffConverterClass Class, const TBuffConverter& Source);

    virtual TBuffConverterClass ClassType() const { return &NewConverter<TBuffConverter>; }
    // Takes position, end and code pages, and the shift state from a
    // converter of the same class; then prepares.
    virtual void AssignState(const TBuffConverter& Source);
    virtual TBuffChar NextChar() { return ReadRawUnit(); }
    // Decodes up to Max characters (Max at least 16) from the position on:
    // the characters into Chars, into Ends[0] the position's offset from
    // Base and into Ends[I + 1] the offset after character I. Stops after a
    // character that leaves the position where it was (the end of the
    // data); returns how many, at least one. Converters with a shift state
    // decode one, so that their state is that of the position after it.
    virtual int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base);
    // The rest of the data, decoded; position and shift state stay.
    virtual String AsString();
    // The next character; position and shift state stay.
    TBuffChar PeekChar();
    // NextChar, where a 0 that a zero unit of the data gave (rather than
    // the end of the data) comes as U+FFFD: 0 is the end alone.
    TBuffChar NextDataChar() {
        const TBuffPointer Before = FPos;
        const TBuffChar Ch = NextChar();
        return Ch == 0 && EndsOnZeroUnit(Before, FPos) ? Replacement : Ch;
    }
    // True when the read from Before to After took a zero unit last: a 0
    // it gave was a character of the data. (Converters with a shift state
    // may have read an escape before the end, which gives 0 too.)
    bool EndsOnZeroUnit(TBuffPointer Before, TBuffPointer After) const {
        return After > Before && After[-1] == 0 && (RawUnitSize() == 1 || After[-2] == 0);
    }

    int32_t CodePage() const { return FCodePage; }

    // Raw units from the converter's own position, as ReadRawUnit reads them.
    struct TOwnUnits {
        TBuffConverter& Self;
        TBuffChar Next() { return Self.ReadRawUnit(); }
        // Steps back over Count units.
        void Back(int32_t Count) { Self.FPos -= Count * Self.RawUnitSize(); }
        // The unit Count units before the one read last; 0 before the data.
        TBuffChar Earlier(int32_t Count) const {
            const int32_t Size = Self.RawUnitSize();
            const TBuffPointer At = Self.FPos - (Count + 1) * Size;
            if (At < Self.FBegin) return 0;
            if (Size == 1) return *At;
            return Self.FInitalCodePage == 1200 ? static_cast<TBuffChar>(At[0] | At[1] << 8)
                                                : static_cast<TBuffChar>(At[0] << 8 | At[1]);
        }
    };
    // One-byte units from a cursor of their own over Begin..End.
    struct TByteUnits {
        TBuffPointer Pos;
        TBuffPointer End;
        TBuffPointer Begin;
        TBuffChar Next() { return Pos < End ? *Pos++ : 0; }
        void Back(int32_t Count) { Pos -= Count; }
        TBuffChar Earlier(int32_t Count) const { return Pos - Count - 1 >= Begin ? Pos[-Count - 1] : 0; }
    };

protected:
    // Where decoding stands: the position and the shift state.
    struct TReadState {
        TBuffPointer Pos;
        uint32_t Shift;
    };

    // The next raw unit (a byte, or a UTF-16 unit for code pages 1200 and
    // 1201); 0 at the end. Inline: the converters call it for every byte.
    TBuffChar ReadRawUnit() {
        if (FPos >= FEnd) return 0;
        return RawUnitSize() == 1 ? *FPos++ : ReadWideUnit();
    }
    TBuffChar ReadWideUnit();

    // DecodeRun for a converter without a shift state whose DecodeOne(Units)
    // reads one character from either kind of units. Where AsciiPasses (the
    // code page gives the bytes below 0x80 unchanged) one-byte units are
    // taken sixteen at a time while they are below 0x80.
    template <class TDecodeOne>
    int32_t DecodeRunOf(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base, bool AsciiPasses,
                        TDecodeOne DecodeOne);
    // DecodeRun of one character, for the converters with a shift state.
    int32_t DecodeOneChar(TBuffChar* Chars, int32_t* Ends, TBuffPointer Base);
    // DecodeRun for one-byte units that each give the character CharOf(Byte),
    // asked in their order; at the end of the data, NextChar's. Where given,
    // SixteenOf(Bytes, Chars) first stores sixteen bytes' characters at once
    // and answers whether it knew them all; where it did not, CharOf is
    // asked for each of the sixteen, in order.
    template <class TCharOf, class TSixteenOf = std::nullptr_t>
    int32_t DecodeBytesBy(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base, TCharOf CharOf,
                          [[maybe_unused]] TSixteenOf SixteenOf = nullptr);
#ifdef __SSE2__
    // Ends[1] to Ends[16]: the sixteen ends after Ends[0], one byte apart.
    static void StoreSixteenEnds(int32_t* Ends) {
        __m128i After = _mm_add_epi32(_mm_set1_epi32(Ends[0]), _mm_setr_epi32(1, 2, 3, 4));
        for (int32_t I = 1; I <= 16; I += 4, After = _mm_add_epi32(After, _mm_set1_epi32(4)))
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Ends + I), After);
    }
    // Stores the sixteen bytes from Bytes as characters in Chars; returns
    // how many of them, from the first, are below 0x80 (those from the
    // first byte above 0x7F on are for the caller to write over).
    static int32_t WidenSixteenBytes(TBuffPointer Bytes, TBuffChar* Chars) {
        const __m128i Sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes));
        const __m128i Zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Chars), _mm_unpacklo_epi8(Sixteen, Zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Chars + 8), _mm_unpackhi_epi8(Sixteen, Zero));
        const auto High = static_cast<uint32_t>(_mm_movemask_epi8(Sixteen));
        return High ? std::countr_zero(High) : 16;
    }
#endif
    // Prepares the decoder or table for FCodePage: after construction and
    // after every AssignState.
    virtual void Prepare() {}
    virtual uint32_t ShiftState() const { return 0; }
    virtual void SetShiftState(uint32_t) {}
    TReadState SaveState() const { return {FPos, ShiftState()}; }
    void RestoreState(const TReadState& State);
    // The width in bytes of one raw unit.
    int32_t RawUnitSize() const { return FInitalCodePage == 1200 || FInitalCodePage == 1201 ? 2 : 1; }

    TBuffPointer FPos = nullptr;
    TBuffPointer FEnd = nullptr;
    TBuffPointer FBegin = nullptr;  // the first byte of the data
    int32_t FCodePage = 0;
    int32_t FInitalCodePage = 0;

    friend class TBuffer;
};

template <class TDecodeOne>
int32_t TBuffConverter::DecodeRunOf(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base,
                                    [[maybe_unused]] bool AsciiPasses, TDecodeOne DecodeOne) {
    const auto Offset = [Base](TBuffPointer Pos) { return static_cast<int32_t>(Pos - Base); };
    Ends[0] = Offset(FPos);
    int32_t Count = 0;
    if (RawUnitSize() != 1) {
        TOwnUnits Units{*this};
        while (Count < Max) {
            const TBuffPointer Before = FPos;
            Chars[Count] = DecodeOne(Units);
            Ends[++Count] = Offset(FPos);
            if (FPos <= Before) break;
        }
        return Count;
    }
    TByteUnits Units{FPos, FEnd, FBegin};
    // While sixteen characters fit and sixteen bytes are left, every
    // character moves the position (none takes more than sixteen bytes),
    // and the bytes below 0x80 may be taken sixteen at a time.
    while (Count <= Max - 16 && Units.End - Units.Pos >= 16) {
#ifdef __SSE2__
        // (A digit after a byte above 0x80 is left to DecodeOne: in GB 18030
        // it may end a four-byte character, which only DecodeOne reads.)
        if (AsciiPasses && *Units.Pos < 0x80 && (Units.Earlier(0) <= 0x80 || *Units.Pos < '0' || *Units.Pos > '9')) {
            // Sixteen characters and ends are stored; those from the first
            // byte above 0x7F on are written over by what follows.
            StoreSixteenEnds(Ends + Count);
            const int32_t Ascii = WidenSixteenBytes(Units.Pos, Chars + Count);
            Count += Ascii;
            Units.Pos += Ascii;
            if (Ascii == 16) continue;
        }
#endif
        Chars[Count] = DecodeOne(Units);
        Ends[++Count] = Offset(Units.Pos);
    }
    while (Count < Max) {
        const TBuffPointer Before = Units.Pos;
        Chars[Count] = DecodeOne(Units);
        Ends[++Count] = Offset(Units.Pos);
        if (Units.Pos <= Before) break;
    }
    FPos = Units.Pos;
    return Count;
}

template <class TCharOf, class TSixteenOf>
int32_t TBuffConverter::DecodeBytesBy(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base,
                                      TCharOf CharOf, [[maybe_unused]] TSixteenOf SixteenOf) {
    const ptrdiff_t Left = FEnd - FPos;
    if (Left <= 0) return DecodeOneChar(Chars, Ends, Base);
    const auto Count = static_cast<int32_t>(std::min<ptrdiff_t>(Max, Left));
    Ends[0] = static_cast<int32_t>(FPos - Base);
    int32_t I = 0;
#ifdef __SSE2__
    // Every byte is one character: the ends go sixteen at a time. (Taking
    // the bytes below 0x80 sixteen at a time costs more than it saves on
    // text with a letter above 0x7F every few words.)
    for (; I <= Count - 16; I += 16) {
        StoreSixteenEnds(Ends + I);
        if constexpr (!std::is_null_pointer_v<TSixteenOf>)
            if (SixteenOf(FPos + I, Chars + I)) continue;
        for (int32_t J = I; J < I + 16; ++J) Chars[J] = CharOf(FPos[J]);
    }
#endif
    for (; I < Count; ++I) {
        Chars[I] = CharOf(FPos[I]);
        Ends[I + 1] = Ends[I] + 1;
    }
    FPos += Count;
    return Count;
}

// The base of the converters that decode through a decoder routine.
class TBuffBaseConverter : public TBuffConverter {};

#ifdef __SSE2__
// The lanes of Chars that hold C; Folded: C or its upper-case ASCII letter.
inline __m128i LanesEqual(__m128i Chars, Char C) {
    return _mm_cmpeq_epi16(Chars, _mm_set1_epi16(static_cast<short>(C)));
}
inline __m128i LanesEqualFolded(__m128i Chars, Char C) {
    return LanesEqual(_mm_or_si128(Chars, _mm_set1_epi16(0x20)), C);
}

// For the readers of decoded characters: from N on, eight characters at a
// time while the one after them is there, the first that Marks(These,
// Next) marks, its lane all ones (Next: the eight from one further on).
// True when one is, N then its index; else N is the first not looked at.
template <class TMarks>
bool FindMarkedByEights(const TBuffChar* Chars, int32_t Count, int32_t& N, TMarks Marks) {
    for (; N + 8 < Count; N += 8) {
        const __m128i These = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Chars + N));
        const __m128i Next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Chars + N + 1));
        if (const auto Mask = static_cast<uint32_t>(_mm_movemask_epi8(Marks(These, Next)))) {
            N += std::countr_zero(Mask) / 2;
            return true;
        }
    }
    return false;
}
#endif

enum TBufferStateFlag { bsFixedCodePage };
using TBufferState = TSet<TBufferStateFlag, 8>;

class TBuffer : public TObject {
public:
    // Reads Stream from its position to its end and detects the code page.
    TBuffer(TStream* Stream, const String& Name);
    // Text as 16-bit units, decoded with CodePage; the code page is fixed.
    TBuffer(const String& Text, const String& Name, int32_t CodePage);

    virtual void Assign(const TBuffer& Source);
    // Copies the document's bytes (a byte-order mark too) into Destin, a
    // memory stream; nothing for nil.
    virtual void AssignTo(TObject* Destin) const;

    TBuffChar NextChar() { return FNext < FCount ? FChars[FNext++] : DecodeAhead(); }
    // The next character; position and shift state stay.
    TBuffChar PeekChar() { return FNext < FCount ? FChars[FNext] : PeekConverter(); }
    // How many characters are decoded ahead, still to be read: Chars[I]
    // is the I-th and starts at byte Starts[I], as NextChar and Position
    // would give them. SkipDecoded reads Count of them.
    int32_t DecodedAhead(const TBuffChar*& Chars, const int32_t*& Starts) const {
        Chars = FChars + FNext;
        Starts = FEnds + FNext;
        return FCount - FNext;
    }
    void SkipDecoded(int32_t Count) { FNext += Count; }
    // The characters decoded from byte FromIndex while the position stays
    // below UntilIndex; position and shift state stay.
    String GetString(int32_t FromIndex, int32_t UntilIndex);
    int32_t Size() const { return static_cast<int32_t>(FBuffer.size()) - 2; }

    const String& Name() const { return FName; }
    uint32_t BomLength() const { return FBomLength; }
    // The converter, standing where the buffer does.
    TBuffConverter* Converter() {
        DropDecoded();
        return FConverter.get();
    }
    int32_t CodePage() const { return FConverter ? FConverter->FCodePage : -1; }
    // Ignored once the code page is fixed; otherwise decoding goes on from
    // the same byte in Value.
    void SetCodePage(int32_t Value);
    // Byte offsets from the first byte, a byte-order mark included.
    int32_t Position() const { return FNext < FCount ? FEnds[FNext] : ConverterPosition(); }
    // Kept within 0..Size.
    void SetPosition(int32_t Value);
    // The position with the converter's shift state there, for
    // SetReadState to read on from as if nothing had been read since.
    struct TReadState {
        int32_t Position;
        uint32_t Shift;
    };
    TReadState ReadState();
    void SetReadState(const TReadState& State);

private:
    void ReadFromStream(TStream* Stream);
    void SniffCodePage();
    void ReplaceConverter(int32_t CodePage, int32_t InitalCodePage);
    void SetCodePageFixed(int32_t CodePage);
    // Points FStart and FEnd at the bytes of FBuffer.
    void SpanBuffer();
    // Decodes the next characters ahead and hands out the first.
    TBuffChar DecodeAhead();
    TBuffChar PeekConverter();
    int32_t ConverterPosition() const;
    // Puts the converter back where the buffer stands, forgetting the
    // characters decoded ahead.
    void DropDecoded();

    TBuffArray FBuffer;  // the document and two zero bytes
    TBuffPointer FStart = nullptr;
    TBuffPointer FEnd = nullptr;
    String FName;
    std::unique_ptr<TBuffConverter> FConverter;
    TBufferState FState;
    uint32_t FBomLength = 0;
    // Characters decoded ahead: FChars[FNext] to FChars[FCount - 1] are
    // still to come; character I starts at byte FEnds[I] and ends at byte
    // FEnds[I + 1], where the converter stands after the last.
    static constexpr int32_t DecodedCapacity = 256;
    TBuffChar FChars[DecodedCapacity];
    int32_t FEnds[DecodedCapacity + 1];
    int32_t FNext = 0;
    int32_t FCount = 0;
};

// ---- Code pages and charset names -------------------------------------------

class TBuffConvInfo : public TObject {
public:
    TBuffConvInfo(int32_t CodePage, int16_t CharSet, TBuffConverterClass Converter, const String& Name)
        : FName(Name), FCodePage(CodePage), FCharSet(CharSet), FConverter(Converter) {}

    String FName;  // the platform's description
    int32_t FCodePage;
    int16_t FCharSet;  // a Windows font charset, -1 for none
    TBuffConverterClass FConverter;
};

// The supported code pages, each with its converter class and charset.
class TBuffConvInfoList : public TObject {
public:
    // The index of CodePage's row, or -1.
    int32_t Find(int32_t CodePage);
    const TBuffConvInfo& GetItem(int32_t Index) const;
    void Sort();
    void Add(std::unique_ptr<TBuffConvInfo> Item);
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

private:
    std::vector<std::unique_ptr<TBuffConvInfo>> FItems;
    bool FSorted = false;
};

class TBuffCodePageName : public TObject {
public:
    TBuffCodePageName(const String& Name, int32_t CodePage) : FName(Name), FCodePage(CodePage) {}

    String FName;
    int32_t FCodePage;
};

// Charset names, compared as the platform's locale compares names without
// case; owns its TBuffCodePageName objects.
class TBuffCodePageNameList : public TStringList {
public:
    ~TBuffCodePageNameList() override;

    // A listed name; else the listed name that sorts last among those found
    // inside S; else -1.
    int32_t IndexOf(const String& S) const override;
    const TBuffCodePageName& GetItem(int32_t Index) const;
    void Add(TBuffCodePageName* Info);

protected:
    int32_t CompareStrings(const String& S1, const String& S2) const override;
};

// The code-page list, made on first use; nullptr once the lists are gone.
TBuffConvInfoList* CodePageList();
// The code page a charset name stands for, or -1.
int32_t CodePageOfCharsetName(const String& Name);
// The Windows font charset of a code page; 1 (the default) when none.
int16_t WindowsCharSetOfCodePage(int32_t CodePage);

// Single-byte, UTF-8 and UTF-7 converters.
#include "html/input/BuffConv.h"

#include <algorithm>
#include <utility>

#include "html/input/PlatformText.h"

namespace {

constexpr TBuffChar Malformed = 0xFFFF;

// Map[B]: what DecodeOne makes of the byte B alone.
template <class TDecodeOne>
void FillByteMap(ThtAnsiCharMap& Map, TDecodeOne DecodeOne) {
    for (size_t I = 0; I < Map.size(); ++I) {
        const auto B = static_cast<Byte>(I);
        TBuffConverter::TByteUnits Units{&B, &B + 1, &B};
        Map[I] = DecodeOne(Units);
    }
}

// ---- Decoder routines ---------------------------------------------------------

TBuffChar Decode858(const TBuffConvSingleByte&, Byte B) {
    if (B < 0x80) return B;
    if (B == 0xD5) return 0x20AC;
    return (*HighMapOfCodePage(850))[B - 0x80];
}

TBuffChar Decode922(const TBuffConvSingleByte&, Byte B) {
    switch (B) {
    case 0xAF:
        return 0x203E;
    case 0xD0:
        return 0x0160;
    case 0xDE:
        return 0x017D;
    case 0xF0:
        return 0x0161;
    case 0xFE:
        return 0x017E;
    }
    return B;
}

TBuffChar DecodeIso8859_5(const TBuffConvSingleByte&, Byte B) {
    if (B <= 0xA0 || B == 0xAD) return B;
    if (B == 0xF0) return 0x2116;
    if (B == 0xFD) return 0x00A7;
    return static_cast<TBuffChar>(B + 0x360);
}

TBuffChar DecodeIso8859_6(const TBuffConvSingleByte&, Byte B) {
    if (B <= 0xA0 || B == 0xA4 || B == 0xAD) return B;
    if (B == 0xAC || B == 0xBB || B == 0xBF || Within(B, 0xC1, 0xDA) || Within(B, 0xE0, 0xF2))
        return static_cast<TBuffChar>(B + 0x560);
    return Replacement;
}

TBuffChar DecodeIso8859_7Byte(const TBuffConvSingleByte&, Byte B) { return DecodeIso8859_7(B); }

TBuffChar DecodeIso8859_8(const TBuffConvSingleByte&, Byte B) {
    if (B == 0xA1 || Within(B, 0xBF, 0xDE) || B >= 0xFB) return Replacement;
    switch (B) {
    case 0xAA:
        return 0x00D7;
    case 0xAF:
        return 0x203E;
    case 0xBA:
        return 0x00F7;
    case 0xDF:
        return 0x2017;
    }
    return B >= 0xE0 ? static_cast<TBuffChar>(B + 0x4F0) : B;
}

TBuffChar DecodeIso8859_9(const TBuffConvSingleByte&, Byte B) {
    switch (B) {
    case 0xD0:
        return 0x011E;
    case 0xDD:
        return 0x0130;
    case 0xDE:
        return 0x015E;
    case 0xF0:
        return 0x011F;
    case 0xFD:
        return 0x0131;
    case 0xFE:
        return 0x015F;
    }
    return B;
}

TBuffChar DecodeIso8859_11(const TBuffConvSingleByte&, Byte B) {
    if (B <= 0xA0) return B;
    if (Within(B, 0xA1, 0xDA) || Within(B, 0xDF, 0xFB)) return static_cast<TBuffChar>(B + 0xD60);
    return Replacement;
}

TBuffChar DecodeIso8859_15(const TBuffConvSingleByte&, Byte B) {
    switch (B) {
    case 0xA4:
        return 0x20AC;
    case 0xA6:
        return 0x0160;
    case 0xA8:
        return 0x0161;
    case 0xB4:
        return 0x017D;
    case 0xB8:
        return 0x017E;
    case 0xBC:
        return 0x0152;
    case 0xBD:
        return 0x0153;
    case 0xBE:
        return 0x0178;
    }
    return B;
}

}  // namespace

TBuffChar DecodeIso8859_7(Byte B) {
    if (B <= 0xA0 || B == 0xA3 || Within(B, 0xA6, 0xA9) || Within(B, 0xAB, 0xAD) || Within(B, 0xB0, 0xB3) ||
        B == 0xB7 || B == 0xBB || B == 0xBD)
        return B;
    switch (B) {
    case 0xA1:
        return 0x2018;
    case 0xA2:
        return 0x2019;
    case 0xA4:
        return 0x20AC;  // the euro, drachma and ypogegrammeni of the 2003 edition
    case 0xA5:
        return 0x20AF;
    case 0xAE:
        return 0x037A;
    case 0xAF:
        return 0x2015;
    case 0xD2:
    case 0xFF:
        return Malformed;
    }
    return static_cast<TBuffChar>(B + 0x2D0);
}

// ---- TBuffConvSingleByte ------------------------------------------------------------

void TBuffConvSingleByte::SelectDecoder() {
    switch (FCodePage) {
    case 858:
        FDecoder = &Decode858;
        return;
    case 922:
        FDecoder = &Decode922;
        return;
    case 28595:
        FDecoder = &DecodeIso8859_5;
        return;
    case 28596:
        FDecoder = &DecodeIso8859_6;
        return;
    case 28597:
        FDecoder = &DecodeIso8859_7Byte;
        return;
    case 28598:
        FDecoder = &DecodeIso8859_8;
        return;
    case 28599:
        FDecoder = &DecodeIso8859_9;
        return;
    case 28601:
        FDecoder = &DecodeIso8859_11;
        return;
    case 28605:
        FDecoder = &DecodeIso8859_15;
        return;
    }
    FDecoder = &DecodeByteViaSystem;
}

TBuffChar TBuffConvSingleByte::DecodeByteViaSystem(const TBuffConvSingleByte& Self, Byte B) {
    if (B == 0) return 0;
    TBuffChar Ch;
    return PlatformText().DecodeByte(Self.FCodePage, B, Ch) ? Ch : Replacement;
}

void TBuffConvSingleByte::Prepare() {
    SelectDecoder();
    FByteMap.fill(NotDecoded);
    FByteDecoded.fill(false);
}

TBuffChar TBuffConvSingleByte::DecodeByte(Byte B) {
    if (!FByteDecoded[B]) {
        FByteMap[B] = FDecoder(*this, B);
        FByteDecoded[B] = true;
    }
    return FByteMap[B];
}

#ifdef __SSE2__
namespace {

// Eight characters of Map, those of the bytes Bytes[0] to Bytes[7], put into
// their lanes one by one.
template <int... Lane>
__m128i GatherEight(const ThtAnsiCharMap& Map, TBuffPointer Bytes, std::integer_sequence<int, Lane...>) {
    __m128i Chars = _mm_setzero_si128();
    ((Chars = _mm_insert_epi16(Chars, Map[Bytes[Lane]], Lane)), ...);
    return Chars;
}

}  // namespace

bool TBuffConvSingleByte::LookUpSixteen(TBuffPointer Bytes, TBuffChar* Chars) const {
    constexpr auto Lanes = std::make_integer_sequence<int, 8>();
    const __m128i Low = GatherEight(FByteMap, Bytes, Lanes), High = GatherEight(FByteMap, Bytes + 8, Lanes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Chars), Low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Chars + 8), High);
    const __m128i Unknown = _mm_set1_epi16(static_cast<short>(NotDecoded));
    return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(Low, Unknown), _mm_cmpeq_epi16(High, Unknown))) == 0;
}
#endif

template <class TUnits>
TBuffChar TBuffConvSingleByte::DecodeOne(TUnits& Units) { return DecodeByte(static_cast<Byte>(Units.Next())); }

// ---- Tables ----------------------------------------------------------------------------

void TBuffConvSingleByteMap::Prepare() {
    if (FCodePage == 29001) FMap = Europa3Map;
}

TBuffChar TBuffConvSingleByte::NextChar() {
    TOwnUnits Units{*this};
    return DecodeOne(Units);
}

int32_t TBuffConvSingleByte::DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) {
    if (RawUnitSize() != 1)
        return DecodeRunOf(Chars, Ends, Max, Base, false, [this](auto& Units) { return DecodeOne(Units); });
    // The bytes not met before are decoded as they come, in their order.
    const auto CharOf = [this](Byte B) { return DecodeByte(B); };
#ifdef __SSE2__
    return DecodeBytesBy(Chars, Ends, Max, Base, CharOf,
                         [this](TBuffPointer Bytes, TBuffChar* Sixteen) { return LookUpSixteen(Bytes, Sixteen); });
#else
    return DecodeBytesBy(Chars, Ends, Max, Base, CharOf);
#endif
}

template <class TUnits>
TBuffChar TBuffConvSingleByteMap::DecodeOne(TUnits& Units) {
    const TBuffChar Unit = Units.Next();
    return Unit < FMap.size() ? FMap[Unit] : Unit;
}

TBuffChar TBuffConvSingleByteMap::NextChar() {
    TOwnUnits Units{*this};
    return DecodeOne(Units);
}

int32_t TBuffConvSingleByteMap::DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) {
    if (RawUnitSize() == 1) return DecodeBytesBy(Chars, Ends, Max, Base, [this](Byte B) { return FMap[B]; });
    return DecodeRunOf(Chars, Ends, Max, Base, false, [this](auto& Units) { return DecodeOne(Units); });
}

void TBuffConvHighMap::LoadMap() {
    if (const ThtAnsiCharHighMap* Map = HighMapOfCodePage(FCodePage)) FMap = *Map;
    FillByteMap(FByteMap, [this](auto& Units) { return DecodeOne(Units); });
}

template <class TUnits>
TBuffChar TBuffConvHighMap::DecodeOne(TUnits& Units) {
    const TBuffChar Unit = Units.Next();
    return Within(Unit, 0x80, 0xFF) ? FMap[Unit - 0x80] : Unit;
}

TBuffChar TBuffConvHighMap::NextChar() {
    TOwnUnits Units{*this};
    return DecodeOne(Units);
}

int32_t TBuffConvHighMap::DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) {
    if (RawUnitSize() == 1)
        return DecodeBytesBy(Chars, Ends, Max, Base, [this](Byte B) { return FByteMap[B]; });
    return DecodeRunOf(Chars, Ends, Max, Base, true, [this](auto& Units) { return DecodeOne(Units); });
}

void TBuffConvIsoMap::LoadMap() {
    if (const ThtAnsiCharISOMap* Map = IsoMapOfCodePage(FCodePage)) FMap = *Map;
    FillByteMap(FByteMap, [this](auto& Units) { return DecodeOne(Units); });
}

template <class TUnits>
TBuffChar TBuffConvIsoMap::DecodeOne(TUnits& Units) {
    const TBuffChar Unit = Units.Next();
    return Within(Unit, 0xA0, 0xFF) ? FMap[Unit - 0xA0] : Unit;
}

TBuffChar TBuffConvIsoMap::NextChar() {
    TOwnUnits Units{*this};
    return DecodeOne(Units);
}

int32_t TBuffConvIsoMap::DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) {
    if (RawUnitSize() == 1)
        return DecodeBytesBy(Chars, Ends, Max, Base, [this](Byte B) { return FByteMap[B]; });
    return DecodeRunOf(Chars, Ends, Max, Base, true, [this](auto& Units) { return DecodeOne(Units); });
}

// ---- UTF-8 -------------------------------------------------------------------------------

namespace {

bool IsContinuation(TBuffChar Unit) { return (Unit & 0xFFC0) == 0x80; }

// The range of the first continuation unit after Lead, which rules out
// overlong forms, encoded surrogates and code points above U+10FFFF; the
// others are 80 to BF.
void FirstContinuationRange(TBuffChar Lead, TBuffChar& Low, TBuffChar& High) {
    Low = Lead == 0xE0 ? 0xA0 : Lead == 0xF0 ? 0x90 : 0x80;
    High = Lead == 0xED ? 0x9F : Lead == 0xF4 ? 0x8F : 0xBF;
}

// True when Units[0..3] (the lead first) are a well-formed four-unit sequence.
bool IsFourUnitSequence(const TBuffChar (&Units)[4]) {
    if (!Within(Units[0], 0xF0, 0xF4)) return false;
    TBuffChar Low, High;
    FirstContinuationRange(Units[0], Low, High);
    return Within(Units[1], Low, High) && IsContinuation(Units[2]) && IsContinuation(Units[3]);
}

}  // namespace

// Well-formed sequences as the Unicode standard defines them; each
// ill-formed one gives a single U+FFFD for its maximal subpart (the lead and
// the continuation units that could still have been part of a character),
// and decoding goes on at the unit that broke it. A code point beyond
// U+FFFF is a surrogate pair: the high surrogate ends after the third
// unit, and the fourth, read on its own, is the low surrogate (its value
// is read back from the units before it), so that positions stay byte
// offsets and no state is carried between characters.
template <class TUnits>
TBuffChar TBuffConvUTF8::DecodeOne(TUnits& Units) {
    const TBuffChar Lead = Units.Next();
    if (Lead < 0x80) return Lead;
    if (IsContinuation(Lead)) {
        const TBuffChar Sequence[4] = {Units.Earlier(3), Units.Earlier(2), Units.Earlier(1), Lead};
        if (!IsFourUnitSequence(Sequence)) return Replacement;
        return static_cast<TBuffChar>(0xDC00 | (Sequence[2] & 0x0F) << 6 | (Lead & 0x3F));
    }
    if (!Within(Lead, 0xC2, 0xF4)) return Replacement;
    const int32_t Count = Lead <= 0xDF ? 1 : Lead <= 0xEF ? 2 : 3;
    uint32_t Value = Lead & (0x3F >> Count);
    // Steps back over Unit, which is read again next; at the end of the
    // data the read took nothing.
    const auto Unread = [&Units](TBuffChar Unit) {
        if (Unit != 0 || Units.Earlier(0) == 0) Units.Back(1);
    };
    TBuffChar Low, High;
    FirstContinuationRange(Lead, Low, High);
    for (int32_t Read = 1; Read <= Count; ++Read, Low = 0x80, High = 0xBF) {
        const TBuffChar Unit = Units.Next();
        if (!Within(Unit, Low, High)) {
            Unread(Unit);
            return Replacement;
        }
        Value = Value << 6 | (Unit & 0x3F);
        if (Read == 2 && Count == 3) {
            // The high surrogate, when the fourth unit completes the sequence.
            const TBuffChar Fourth = Units.Next();
            Unread(Fourth);
            return IsContinuation(Fourth) ? static_cast<TBuffChar>(0xD800 | ((Value >> 4) - 0x40)) : Replacement;
        }
    }
    return static_cast<TBuffChar>(Value);
}

TBuffChar TBuffConvUTF8::NextChar() {
    TOwnUnits Units{*this};
    return DecodeOne(Units);
}

int32_t TBuffConvUTF8::DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) {
    return DecodeRunOf(Chars, Ends, Max, Base, true, [this](auto& Units) { return DecodeOne(Units); });
}

// ---- UTF-7 -------------------------------------------------------------------------------

namespace {

bool IsDirect(Byte C) { return C == 9 || C == 10 || C == 13 || (Within(C, 0x20, 0x7D) && C != '+' && C != '\\'); }

int32_t Base64Value(Byte C) {
    if (Within(C, 'A', 'Z')) return C - 'A';
    if (Within(C, 'a', 'z')) return C - 'a' + 26;
    if (Within(C, '0', '9')) return C - '0' + 52;
    if (C == '+') return 62;
    if (C == '/') return 63;
    return -1;
}

}  // namespace

// UTF-7 carries UTF-16 units. A high surrogate is handed out when the unit
// after it is a low surrogate; the position then stands between the two
// and the shift state says the low one is due. Any other surrogate gives
// U+FFFD on its own.
TBuffChar TBuffConvUTF7::NextChar() {
    const bool PairOpen = LowSurrogateDue;
    LowSurrogateDue = false;
    TReadState AfterHigh{};
    // The high surrogate read first when Needed is 4: given with its low
    // surrogate, or as U+FFFD, from the position after it either way.
    const auto EndPair = [&](bool Paired, TBuffChar High) {
        RestoreState(AfterHigh);
        LowSurrogateDue = Paired;
        return Paired ? High : Replacement;
    };
    Byte C = ReadByte();
    for (;;) {
        if ((State & 3) == 0) {
            if (C == 0) return 0;
            if (IsDirect(C)) return C;
            if (C != '+') return Replacement;
            C = ReadByte();
            if (C == '-') return '+';
            State = 1;
        }
        // A base64 run: Working holds the pending bits and their kind.
        Byte Working = State;
        uint32_t Value = 0;
        int32_t Completed = 0, Needed = 2, Taken = 0;
        while (C != 0) {
            const int32_t Bits = Base64Value(C);
            if (Bits < 0) break;
            ++Taken;
            switch (Working & 3) {
            case 1:
                Working = static_cast<Byte>(Bits << 2);
                break;
            case 0:
                Value = Value << 8 | (Working >> 2) << 2 | Bits >> 4;
                Working = static_cast<Byte>((Bits & 0x0F) << 4 | 2);
                ++Completed;
                break;
            case 2:
                Value = Value << 8 | (Working >> 4) << 4 | Bits >> 2;
                Working = static_cast<Byte>((Bits & 0x03) << 6 | 3);
                ++Completed;
                break;
            case 3:
                Value = Value << 8 | (Working >> 6) << 6 | Bits;
                Working = 1;
                ++Completed;
                break;
            }
            if (Completed == Needed) {
                State = Working;
                if (Needed == 4) return EndPair(IsLowSurrogate(Value & 0xFFFF), static_cast<TBuffChar>(Value >> 16));
                if (IsLowSurrogate(Value)) return PairOpen ? static_cast<TBuffChar>(Value) : Replacement;
                if (!IsHighSurrogate(Value)) return static_cast<TBuffChar>(Value);
                AfterHigh = SaveState();
                Needed = 4;
            }
            C = ReadByte();
            if (C == 0) return Needed == 4 ? EndPair(false, 0) : 0;
        }
        if (C == 0) {
            State = Working;
            return (Working & 3) == 0 ? Replacement : static_cast<TBuffChar>(Value);
        }
        // A character outside base64 ends the run; a hyphen-minus is dropped.
        if (Needed == 4) return EndPair(false, 0);
        if ((Working & 0xFC) != 0 || Taken > 0) {
            State = 0;
            return Replacement;
        }
        if (C == '-') C = ReadByte();
        State = 0;
    }
}

/*
 * Holds a document's bytes and hands them out as UTF-16 units through a converter chosen by code
 * page. A buffer loads its bytes, points its span at them and settles a code page, from the first
 * bytes or from the caller; the converter this picks then decodes runs of characters ahead. While
 * characters of a run wait, the converter stands past the buffer's own position, so code that
 * moves or replaces it must drop the run or put it back afterwards.
 */
#include "html/input/HtmlBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <typeinfo>

#include "frame/SysUtils.h"

// ---- TBuffConverter -----------------------------------------------------------

std::unique_ptr<TBuffConverter> TBuffConverter::Create(TBuffConverterClass Class, TBuffPointer CurrPtr,
                                                       TBuffPointer EndPtr, int32_t CodePage, int32_t InitalCodePage) {
    auto Result = Class();
    Result->FPos = CurrPtr;
    Result->FEnd = EndPtr;
    Result->FBegin = CurrPtr;
    Result->FCodePage = CodePage;
    Result->FInitalCodePage = InitalCodePage;
    Result->Prepare();
    return Result;
}

std::unique_ptr<TBuffConverter> TBuffConverter::CreateCopy(TBuffConverterClass Class, const TBuffConverter& Source) {
    auto Result = Class();
    Result->AssignState(Source);
    return Result;
}

void TBuffConverter::AssignState(const TBuffConverter& Source) {
    FPos = Source.FPos;
    FEnd = Source.FEnd;
    FBegin = Source.FBegin;
    FCodePage = Source.FCodePage;
    FInitalCodePage = Source.FInitalCodePage;
    // A switch from another class starts in the first shift state.
    SetShiftState(typeid(Source) == typeid(*this) ? Source.ShiftState() : 0);
    Prepare();
}

TBuffChar TBuffConverter::ReadWideUnit() {
    // FPos moves two bytes even when one is left; the buffer's closing zero bytes cover the
    // second. Bytes 41 00 give 0x0041 for 1200 and 0x4100 for 1201.
    FPos += 2;
    return FInitalCodePage == 1200 ? static_cast<TBuffChar>(FPos[-2] | FPos[-1] << 8)
                                   : static_cast<TBuffChar>(FPos[-2] << 8 | FPos[-1]);
}

int32_t TBuffConverter::DecodeOneChar(TBuffChar* Chars, int32_t* Ends, TBuffPointer Base) {
    Ends[0] = static_cast<int32_t>(FPos - Base);
    Chars[0] = NextChar();
    Ends[1] = static_cast<int32_t>(FPos - Base);
    return 1;
}

int32_t TBuffConverter::DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) {
    // A class derived from this one may keep a shift state.
    if (typeid(*this) != typeid(TBuffConverter)) return DecodeOneChar(Chars, Ends, Base);
    return DecodeRunOf(Chars, Ends, Max, Base, true, [](auto& Units) { return Units.Next(); });
}

void TBuffConverter::RestoreState(const TReadState& State) {
    FPos = State.Pos;
    SetShiftState(State.Shift);
}

TBuffChar TBuffConverter::PeekChar() {
    const TReadState Saved = SaveState();
    const TBuffChar Result = NextDataChar();
    RestoreState(Saved);
    return Result;
}

String TBuffConverter::AsString() {
    // Little-endian UTF-16 needs no decoding: units are copied by index and FPos stays. An odd
    // last byte is dropped, so 5 bytes give 2 units.
    if (FCodePage == 1200 && FInitalCodePage == 1200) {
        String Result(static_cast<size_t>(std::max<ptrdiff_t>(FEnd - FPos, 0) / 2), L'\0');
        for (size_t I = 0; I < Result.size(); ++I) {
            const auto Unit = static_cast<Char>(FPos[2 * I] | FPos[2 * I + 1] << 8);
            Result[I] = Unit == 0 ? Replacement : Unit;
        }
        return Result;
    }
    String Result;
    if (FEnd <= FPos) return Result;
    Result.reserve(static_cast<size_t>(FEnd - FPos));
    const TReadState Saved = SaveState();
    while (FPos < FEnd) {
        const TBuffChar Ch = NextDataChar();
        // Zero units of the data come as U+FFFD, so a 0 here means the end was reached, perhaps
        // after a last escape.
        if (Ch == 0) break;
        Result += static_cast<Char>(Ch);
    }
    RestoreState(Saved);
    return Result;
}

// ---- TBuffer ----------------------------------------------------------------------

TBuffer::TBuffer(TStream* Stream, const String& Name) : FName(Name) {
    ReadFromStream(Stream);
    SniffCodePage();
}

TBuffer::TBuffer(const String& Text, const String& Name, int32_t CodePage) : FName(Name) {
    FBuffer.assign(Text.size() * 2 + 2, 0);
    for (size_t I = 0; I < Text.size(); ++I) {
        FBuffer[2 * I] = static_cast<Byte>(Text[I]);
        FBuffer[2 * I + 1] = static_cast<Byte>(Text[I] >> 8);
    }
    SpanBuffer();
    // The text was stored low byte first, so its raw units are read as 1200 whichever converter
    // CodePage picks.
    ReplaceConverter(CodePage, 1200);
    FState.Include(bsFixedCodePage);
}

void TBuffer::SpanBuffer() {
    FStart = FBuffer.data();
    // FEnd leaves out the two closing zero bytes. Both pointers must be set again whenever FBuffer
    // is filled anew.
    FEnd = FStart + Size();
}

void TBuffer::ReadFromStream(TStream* Stream) {
    // Positions are 32-bit, two zero bytes follow the document.
    const int64_t Count = std::max<int64_t>(Stream->Size() - Stream->Position(), 0);
    // Leaves room for the two zero bytes, so the whole buffer's size still fits 32 bits.
    if (Count > std::numeric_limits<int32_t>::max() - 2)
        throw EReadError(L"Document too large: " + IntToStr(Count) + L" bytes");
    FBuffer.assign(static_cast<size_t>(Count) + 2, 0);
    if (Count > 0) Stream->Read(FBuffer.data(), static_cast<int32_t>(Count));
    SpanBuffer();
}

namespace {

// The first place of the three bytes Pattern from Start, tried while below
// End and before a zero byte (the buffer ends with two, so none is tried
// past its data); nullptr when not found.
TBuffPointer FindEscape(TBuffPointer Start, TBuffPointer End, const Byte (&Pattern)[3]) {
    if (End <= Start) return nullptr;
    // memchr takes many bytes a step: first the zero that ends the places,
    // then each place that starts like the pattern.
    if (const auto* Zero = static_cast<TBuffPointer>(std::memchr(Start, 0, static_cast<size_t>(End - Start))))
        End = Zero;
    for (TBuffPointer P = Start; P < End; ++P) {
        P = static_cast<TBuffPointer>(std::memchr(P, Pattern[0], static_cast<size_t>(End - P)));
        if (!P) return nullptr;
        // P[1] and P[2] may lie at or past End; with P inside the data they reach at most the two
        // closing zero bytes.
        if (P[1] == Pattern[1] && P[2] == Pattern[2]) return P;
    }
    return nullptr;
}

}  // namespace

void TBuffer::SetCodePageFixed(int32_t CodePage) {
    // The flag comes second, since SetCodePage does nothing once it is set.
    SetCodePage(CodePage);
    FState.Include(bsFixedCodePage);
}

void TBuffer::SniffCodePage() {
    // Without a converter, SetCodePage makes a new one at FStart, by then past any mark, and the
    // detected page also sets the width of the raw units.
    FConverter.reset();
    const ptrdiff_t Count = FEnd - FStart;
    if (Count >= 2) {
        const Byte B0 = FStart[0], B1 = FStart[1];
        if (B0 == 0xEF && B1 == 0xBB && Count >= 3 && FStart[2] == 0xBF) {
            FStart += 3;
            FBomLength = 3;
            return SetCodePageFixed(65001);
        }
        if ((B0 == 0xFF && B1 == 0xFE) || (B0 == 0xFE && B1 == 0xFF)) {
            FStart += 2;
            FBomLength = 2;
            return SetCodePageFixed(B0 == 0xFF ? 1200 : 1201);
        }
        // With no mark, a single zero among the first two bytes is taken for UTF-16: 3C 00 gives
        // 1200, 00 3C gives 1201.
        if ((B0 == 0) != (B1 == 0)) return SetCodePageFixed(B0 == 0 ? 1201 : 1200);
    }
    // ISO-2022-JP: a kanji escape, then a return to ASCII or JIS roman.
    const TBuffPointer Kanji1978 = FindEscape(FStart, FStart + Count - 3, {0x1B, 0x24, 0x40});
    const TBuffPointer Kanji1983 = FindEscape(FStart, FStart + Count - 3, {0x1B, 0x24, 0x42});
    // Takes the later of the two first hits, or the only one: with hits at 10 and 40, the return
    // escape is looked for from 40.
    const TBuffPointer Kanji = !Kanji1978 || (Kanji1983 && Kanji1983 > Kanji1978) ? Kanji1983 : Kanji1978;
    const TBuffPointer KanjiEnd = Kanji ? std::min(Kanji + Count - 3, FEnd) : nullptr;
    if (Kanji &&
        (FindEscape(Kanji, KanjiEnd, {0x1B, 0x28, 0x4A}) || FindEscape(Kanji, KanjiEnd, {0x1B, 0x28, 0x42})))
        return SetCodePageFixed(50220);
    SetCodePage(0);
}

void TBuffer::ReplaceConverter(int32_t CodePage, int32_t InitalCodePage) {
    TBuffConvInfoList* List = CodePageList();
    if (!List) return;
    int32_t Index = List->Find(CodePage);
    // Code pages without a row of their own use the row listed under -1.
    if (Index < 0) Index = List->Find(-1);
    const TBuffConverterClass Class = List->GetItem(Index).FConverter;
    if (!FConverter) {
        FConverter = TBuffConverter::Create(Class, FStart, FEnd, CodePage, InitalCodePage);
        return;
    }
    if (FConverter->FCodePage == CodePage) return;
    // CreateCopy takes the code pages from the old converter, so they are written there first; the
    // position carries over with them.
    FConverter->FCodePage = CodePage;
    FConverter->FInitalCodePage = InitalCodePage;
    FConverter = TBuffConverter::CreateCopy(Class, *FConverter);
}

void TBuffer::SetCodePage(int32_t Value) {
    if (FState.Contains(bsFixedCodePage)) return;
    // Characters decoded ahead but not yet read must be decoded again in the new code page, so the
    // converter first goes back to them.
    DropDecoded();
    // An existing converter keeps its raw unit width: data that started as 0 and is then set to
    // 1200 is still read in one-byte units.
    ReplaceConverter(Value, FConverter ? FConverter->FInitalCodePage : Value);
}

TBuffChar TBuffer::DecodeAhead() {
    if (!FConverter) return 0;
    FCount = FConverter->DecodeRun(FChars, FEnds, DecodedCapacity, FBuffer.data());
    for (int32_t I = 0; I < FCount; ++I) {
#ifdef __SSE2__
        // Zeros are rare: the characters up to the next are passed over eight at a time.
        FindMarkedByEights(FChars, FCount, I, [](__m128i These, __m128i) {
            return LanesEqual(These, 0);
        });
#endif
        // The rule of NextDataChar for a whole run: a zero unit taken from the data becomes
        // U+FFFD, while a read at the end leaves both offsets equal and its 0 stands.
        if (FChars[I] == 0 && FConverter->EndsOnZeroUnit(FBuffer.data() + FEnds[I], FBuffer.data() + FEnds[I + 1]))
            FChars[I] = Replacement;
    }
    FNext = 1;
    return FChars[0];
}

TBuffChar TBuffer::PeekConverter() { return FConverter ? FConverter->PeekChar() : 0; }

int32_t TBuffer::ConverterPosition() const {
    return FConverter ? static_cast<int32_t>(FConverter->FPos - FBuffer.data()) : 0;
}

void TBuffer::DropDecoded() {
    // With 256 characters decoded and 10 read, the converter goes back to FEnds[10]; when all are
    // read it already stands right.
    if (FNext < FCount) FConverter->FPos = FBuffer.data() + FEnds[FNext];
    FNext = FCount = 0;
}

void TBuffer::SetPosition(int32_t Value) {
    // Waiting characters belong to the old place and would otherwise be handed out first. The
    // shift state is left as it is; SetReadState sets both.
    FNext = FCount = 0;
    if (FConverter) FConverter->FPos = FBuffer.data() + std::clamp(Value, 0, Size());
}

TBuffer::TReadState TBuffer::ReadState() {
    // Converters with a shift state decode one character ahead at most, so
    // after dropping the rest the converter's state is the position's.
    DropDecoded();
    return {ConverterPosition(), FConverter ? FConverter->ShiftState() : 0};
}

void TBuffer::SetReadState(const TReadState& State) {
    FNext = FCount = 0;
    if (FConverter) FConverter->RestoreState({FBuffer.data() + std::clamp(State.Position, 0, Size()), State.Shift});
}

String TBuffer::GetString(int32_t FromIndex, int32_t UntilIndex) {
    String Result;
    if (UntilIndex <= FromIndex || !FConverter) return Result;
    // The converter stands after the characters decoded ahead, and is put
    // back there.
    const TBuffConverter::TReadState Saved = FConverter->SaveState();
    FConverter->FPos = FBuffer.data() + std::clamp(FromIndex, 0, Size());
    // A read that no longer moves (the end of the data) ends the string.
    for (TBuffPointer Before = FConverter->FPos; ConverterPosition() < UntilIndex; Before = FConverter->FPos) {
        // Only a character's start is tested against UntilIndex, so a three-byte character at 10
        // comes whole for 10 to 12.
        const TBuffChar Ch = FConverter->NextDataChar();
        if (FConverter->FPos <= Before) break;
        Result += static_cast<Char>(Ch);
    }
    FConverter->RestoreState(Saved);
    return Result;
}

void TBuffer::Assign(const TBuffer& Source) {
    FBuffer = Source.FBuffer;
    SpanBuffer();
    // SpanBuffer has set FStart to the first byte; this skips the byte-order mark again, 3 bytes
    // for UTF-8.
    FStart += Source.FStart - Source.FBuffer.data();
    FName = Source.FName;
    FNext = FCount = 0;
    // The source's converter points into the source's own bytes, so a new one is made over the
    // copy; it starts at FStart, not where the source stands.
    FConverter.reset();
    if (Source.FConverter)
        FConverter = TBuffConverter::Create(Source.FConverter->ClassType(), FStart, FEnd, Source.FConverter->FCodePage,
                                            Source.FConverter->FInitalCodePage);
    FState = Source.FState;
    FBomLength = Source.FBomLength;
}

void TBuffer::AssignTo(TObject* Destin) const {
    if (!Destin) return;
    auto* Stream = dynamic_cast<TMemoryStream*>(Destin);
    if (!Stream) RaiseInvalidCast();
    // Sized before the copy so that Memory has room; the two closing zero bytes are left out.
    Stream->SetSize(Size());
    if (Size() > 0) std::memcpy(Stream->Memory(), FBuffer.data(), static_cast<size_t>(Size()));
}

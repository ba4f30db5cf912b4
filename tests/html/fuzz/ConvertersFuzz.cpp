#include "ConvertersFuzz.h"

#include <memory>
#include <string>

#include "html/input/HtmlBuffer.h"
#include "tests/html/Documents.h"

namespace {

// Two letters and a zero byte: a document the detection leaves in the ANSI
// code page, whatever follows.
const std::string Unfixed("ab\0", 3);

// Reads Buffer from its position to the end of its data as the parser
// does, peeking before every character, and beside it Reference (the same
// document at the same place) one character at a time from its converter,
// peeking there too (a zero byte as U+FFFD, as the buffer reads it): both
// give the same characters and positions. At most
// Count characters may come.
String ReadAll(TBuffer& Buffer, TBuffer& Reference, size_t Count) {
    for (int32_t Before = Buffer.Position();; Before = Buffer.Position()) {
        const TBuffChar Peeked = Buffer.PeekChar();
        if (Buffer.Position() != Before) return L"peeking moved the position";
        TBuffConverter& Converter = *Reference.Converter();
        if (Converter.PeekChar() != Peeked) return L"the converter peeked another character";
        const TBuffChar Ch = Buffer.NextChar();
        if (Ch != Peeked) return L"peeking gave another character than reading";
        if (Converter.NextDataChar() != Ch || Reference.Position() != Buffer.Position())
            return L"reading ahead gave another character or position than the converter";
        if (Buffer.Position() <= Before) return Ch == 0 ? String() : L"a character without a byte";
        if (Count-- == 0) return L"more characters than units";
    }
}

String Checked(const String& Where, const String& Failed) { return Failed.empty() ? Failed : Where + L": " + Failed; }

}  // namespace

String FuzzConverters(const uint8_t* Data, size_t Size) {
    const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
    auto Detected = BufferOf(Bytes);
    auto DetectedReference = BufferOf(Bytes);
    if (Detected->GetString(0, Detected->Size()).size() > Size) return L"a slice longer than its bytes";
    if (String Failed = Checked(L"detected document", ReadAll(*Detected, *DetectedReference, Size)); !Failed.empty())
        return Failed;

    String Units;
    for (size_t I = 0; I + 1 < Size; I += 2) Units += static_cast<Char>(Data[I] | Data[I + 1] << 8);
    // One buffer switched to the code page the first byte picks, then to
    // the one the second byte picks, as charset declarations switch it; and
    // the 16-bit units through the converter of each. The fuzzer reaches
    // every code page by mutating the two bytes.
    auto OverBytes = BufferOf(Unfixed + Bytes);
    auto OverBytesReference = BufferOf(Unfixed + Bytes);
    TBuffConvInfoList* List = CodePageList();
    for (size_t Pick = 0; Pick < 2; ++Pick) {
        const TBuffConvInfo& Row = List->GetItem(Pick < Size ? Data[Pick] % List->Count() : 0);
        const String Name = L"code page " + std::to_wstring(Row.FCodePage);
        for (TBuffer* Buffer : {OverBytes.get(), OverBytesReference.get()}) {
            Buffer->SetCodePage(Row.FCodePage);
            Buffer->SetPosition(static_cast<int32_t>(Unfixed.size()));
        }
        if (String Failed = Checked(Name, ReadAll(*OverBytes, *OverBytesReference, Size)); !Failed.empty())
            return Failed;
        TBuffer OverUnits(Units, L"fuzz", Row.FCodePage);
        TBuffer OverUnitsReference(Units, L"fuzz", Row.FCodePage);
        if (String Failed = Checked(Name + L" over 16-bit units", ReadAll(OverUnits, OverUnitsReference, Units.size()));
            !Failed.empty())
            return Failed;
    }
    return String();
}

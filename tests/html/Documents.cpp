/*
 * Turns byte strings into input for the text layer: one helper wraps them in a buffer over a
 * stream, the other drives a code page's converter over them directly.
 */
#include "tests/html/Documents.h"

std::unique_ptr<TBuffer> BufferOf(const std::string& Bytes) {
    TMemoryStream Stream;
    Stream.Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
    // Writing leaves the stream at its end; reading has to start at the first byte.
    Stream.SetPosition(0);
    return std::make_unique<TBuffer>(&Stream, L"test");
}

std::u16string Decode(int32_t CodePage, const std::string& Bytes) {
    TBuffArray Data(Bytes.begin(), Bytes.end());
    Data.resize(Bytes.size() + 2);  // the two zeros that end a buffer
    TBuffConvInfoList* List = CodePageList();
    const auto Converter = TBuffConverter::Create(List->GetItem(List->Find(CodePage)).FConverter, Data.data(),
                                                  Data.data() + Bytes.size(), CodePage, CodePage);
    std::u16string Text;
    // Three bytes get at most four calls, so the loop ends even if the converter gives no 0.
    for (size_t I = 0; I <= Bytes.size(); ++I) {
        const TBuffChar Ch = Converter->NextChar();
        if (Ch == 0) break;
        Text += Ch;
    }
    return Text;
}

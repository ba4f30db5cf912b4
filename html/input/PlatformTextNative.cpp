// glibc's iconv for the code pages it knows by their numbers (each byte
// converted once), and the class library's ordinal comparison without case.
#include <iconv.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "frame/SysUtils.h"
#include "html/input/PlatformText.h"

namespace {

// The names glibc knows a code page by, tried in order.
std::vector<std::string> IconvNames(int32_t CodePage) {
    switch (CodePage) {
    case 0:
        return {"CP1252"};
    case 1:
        return {"CP437"};
    case 2:
        return {"MACINTOSH"};
    }
    // Code pages of the Windows build that glibc knows by other names.
    static const std::map<int32_t, const char*> OtherNames = {
        {20106, "ISO646-DE"}, {20107, "ISO646-SE"}, {20108, "ISO646-NO"}, {20127, "ASCII"},
        {20261, "T.61-8BIT"}, {20269, "ISO_6937"},  {20273, "IBM273"},    {20277, "IBM277"},
        {20278, "IBM278"},    {20280, "IBM280"},    {20284, "IBM284"},    {20285, "IBM285"},
        {20290, "IBM290"},    {20297, "IBM297"},    {20420, "IBM420"},    {20423, "IBM423"},
        {20424, "IBM424"},    {20871, "IBM871"},    {20880, "IBM880"},    {20905, "IBM905"},
        {21025, "IBM1025"},   {21866, "KOI8-U"},    {38598, "ISO-8859-8"}};
    if (const auto Found = OtherNames.find(CodePage); Found != OtherNames.end()) return {Found->second};
    const std::string Number = std::to_string(CodePage);
    return {"CP" + Number, "IBM" + std::string(Number.size() < 3 ? 3 - Number.size() : 0, '0') + Number};
}

// Every byte of a code page as a character, -1 where it has none.
using TByteTable = std::array<int32_t, 256>;

TByteTable ByteTableOf(int32_t CodePage) {
    TByteTable Table;
    Table.fill(-1);
    iconv_t Handle = reinterpret_cast<iconv_t>(-1);
    for (const std::string& Name : IconvNames(CodePage)) {
        Handle = iconv_open("UTF-16LE", Name.c_str());
        if (Handle != reinterpret_cast<iconv_t>(-1)) break;
    }
    if (Handle == reinterpret_cast<iconv_t>(-1)) return Table;
    for (int B = 0; B < 256; ++B) {
        iconv(Handle, nullptr, nullptr, nullptr, nullptr);
        char In = static_cast<char>(B);
        char Out[4];
        char* InPtr = &In;
        char* OutPtr = Out;
        size_t InLeft = 1, OutLeft = sizeof(Out);
        if (iconv(Handle, &InPtr, &InLeft, &OutPtr, &OutLeft) != static_cast<size_t>(-1) && OutLeft == 2)
            Table[B] = static_cast<Byte>(Out[0]) | static_cast<Byte>(Out[1]) << 8;
    }
    iconv_close(Handle);
    return Table;
}

class TGlibcText : public IPlatformText {
public:
    bool DecodeByte(int32_t CodePage, Byte B, char16_t& Ch) override {
        auto Found = FTables.find(CodePage);
        if (Found == FTables.end()) Found = FTables.emplace(CodePage, ByteTableOf(CodePage)).first;
        if (Found->second[B] < 0) return false;
        Ch = static_cast<char16_t>(Found->second[B]);
        return true;
    }

    int32_t CompareNames(const String& A, const String& B) override { return CompareText(A, B); }
    String LowerName(const String& S) override { return LowerCase(S); }

private:
    std::map<int32_t, TByteTable> FTables;
};

}  // namespace

IPlatformText& SystemPlatformText() {
    static TGlibcText Text;
    return Text;
}

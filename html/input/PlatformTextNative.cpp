// glibc's iconv for the code pages it knows by their numbers, and the
// class library's ordinal comparison without case.
#include <iconv.h>

#include <map>
#include <vector>
#include <string>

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
    const std::string Number = std::to_string(CodePage);
    return {"CP" + Number, "IBM" + std::string(Number.size() < 3 ? 3 - Number.size() : 0, '0') + Number};
}

class TGlibcText : public IPlatformText {
public:
    ~TGlibcText() override {
        for (const auto& [CodePage, Handle] : FHandles)
            if (Handle != Failed()) iconv_close(Handle);
    }

    bool DecodeByte(int32_t CodePage, Byte B, char16_t& Ch) override {
        const iconv_t Handle = HandleOf(CodePage);
        if (Handle == Failed()) return false;
        iconv(Handle, nullptr, nullptr, nullptr, nullptr);
        char In = static_cast<char>(B);
        char Out[4];
        char* InPtr = &In;
        char* OutPtr = Out;
        size_t InLeft = 1, OutLeft = sizeof(Out);
        if (iconv(Handle, &InPtr, &InLeft, &OutPtr, &OutLeft) == static_cast<size_t>(-1) || OutLeft != 2) return false;
        Ch = static_cast<char16_t>(static_cast<Byte>(Out[0]) | static_cast<Byte>(Out[1]) << 8);
        return true;
    }

    int32_t CompareNames(const String& A, const String& B) override { return CompareText(A, B); }
    String LowerName(const String& S) override { return LowerCase(S); }

private:
    static iconv_t Failed() { return reinterpret_cast<iconv_t>(-1); }

    iconv_t HandleOf(int32_t CodePage) {
        const auto Found = FHandles.find(CodePage);
        if (Found != FHandles.end()) return Found->second;
        iconv_t Handle = Failed();
        for (const std::string& Name : IconvNames(CodePage)) {
            Handle = iconv_open("UTF-16LE", Name.c_str());
            if (Handle != Failed()) break;
        }
        return FHandles[CodePage] = Handle;
    }

    std::map<int32_t, iconv_t> FHandles;
};

}  // namespace

IPlatformText& SystemPlatformText() {
    static TGlibcText Text;
    return Text;
}

// The system's code-page conversion and the user locale's name comparison.
#include <windows.h>

#include "html/input/PlatformText.h"

namespace {

class TSystemText : public IPlatformText {
public:
    bool DecodeByte(int32_t CodePage, Byte B, char16_t& Ch) override {
        const char In = static_cast<char>(B);
        wchar_t Out = 0;
        // One byte goes in and there is room for one UTF-16 unit out, so any result but 1 is a
        // failure and leaves Ch untouched.
        if (MultiByteToWideChar(static_cast<UINT>(CodePage), 0, &In, 1, &Out, 1) != 1) return false;
        Ch = static_cast<char16_t>(Out);
        return true;
    }

    int32_t CompareNames(const String& A, const String& B) override {
        // CompareStringW answers 1, 2 or 3, so subtracting CSTR_EQUAL (2) gives -1, 0 or 1.
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, A.data(), static_cast<int>(A.size()), B.data(),
                              static_cast<int>(B.size())) -
               CSTR_EQUAL;
    }

    String LowerName(const String& S) override {
        String Result = S;
        // CharLowerBuffW changes the buffer in place, hence the copy of S.
        if (!Result.empty()) CharLowerBuffW(Result.data(), static_cast<DWORD>(Result.size()));
        return Result;
    }
};

}  // namespace

IPlatformText& SystemPlatformText() {
    static TSystemText Text;
    return Text;
}

#include <algorithm>
#include <cwctype>

#include "frame/SysUtils.h"
#include "svg/LocaleText.h"

bool SameTextLocale(const UTF8String& A, const UTF8String& B) {
    const String WideA = UTF8Decode(A), WideB = UTF8Decode(B);
    return WideA.size() == WideB.size() && std::equal(WideA.begin(), WideA.end(), WideB.begin(), [](Char X, Char Y) {
               return std::towupper(wint_t(X)) == std::towupper(wint_t(Y));
           });
}

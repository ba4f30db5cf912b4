#include <locale.h>
#include <wctype.h>

#include <algorithm>

#include "frame/SysUtils.h"
#include "svg/LocaleText.h"

namespace {

// glibc's Unicode case mapping (the plain C locale maps ASCII only); the
// ASCII mapping when that locale is missing.
locale_t UnicodeLocale() {
    static const locale_t Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return Locale;
}

wint_t UpperCaseOf(Char C) {
    const locale_t Locale = UnicodeLocale();
    return Locale ? towupper_l(wint_t(C), Locale) : towupper(wint_t(C));
}

}  // namespace

bool SameTextLocale(const UTF8String& A, const UTF8String& B) {
    const String WideA = UTF8Decode(A), WideB = UTF8Decode(B);
    return WideA.size() == WideB.size() && std::equal(WideA.begin(), WideA.end(), WideB.begin(),
                                                      [](Char X, Char Y) { return UpperCaseOf(X) == UpperCaseOf(Y); });
}

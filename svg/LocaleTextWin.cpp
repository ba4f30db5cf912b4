/*
 * Compares two UTF-8 names without case by decoding both and asking CompareStringW under the
 * user's default locale.
 */
#include <windows.h>

#include "frame/SysUtils.h"
#include "svg/LocaleText.h"

bool SameTextLocale(const UTF8String& A, const UTF8String& B) {
    const String WideA = UTF8Decode(A), WideB = UTF8Decode(B);
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, WideA.data(), int(WideA.size()), WideB.data(),
                          int(WideB.size())) == CSTR_EQUAL;
}

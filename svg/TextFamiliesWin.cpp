/*
 * Loads two families into the global font manager through a static initialised just once.
 */
#include "svg/TextFamilies.h"

#include "graphics/Text.h"

void LoadSvgTextFamilies() {
    static const bool Loaded = [] {
        GlobalFontManager()->LoadFontReaderFamily(L"Arial");
        GlobalFontManager()->LoadFontReaderFamily(L"Times New Roman");
        return true;
    }();
    (void)Loaded;
}

// Without the system's font mapper every character set is given as asked.
#include "html/css/PlatformFonts.h"

namespace {

class TAskedCharSets : public IPlatformFonts {
public:
    TFontCharset RealCharSet(TFontCharset CharSet) override { return CharSet; }
};

}  // namespace

IPlatformFonts& SystemPlatformFonts() {
    static TAskedCharSets Fonts;
    return Fonts;
}

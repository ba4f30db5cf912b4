// libFuzzer's entry: the converters' body and the CSS and URL parsers' body;
// a property that fails is a finding.
#include <cstdio>
#include <cstdlib>

#include "ConvertersFuzz.h"
#include "TextParsersFuzz.h"
#include "frame/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    for (const String& Failed : {FuzzConverters(Data, Size), FuzzTextParsers(Data, Size)})
        if (!Failed.empty()) {
            std::fprintf(stderr, "property failed: %s\n", UTF8Encode(Failed).c_str());
            std::abort();
        }
    return 0;
}

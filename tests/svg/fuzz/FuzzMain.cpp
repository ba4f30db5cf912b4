// libFuzzer's entry: the SVG parser's body; a property that fails is a finding.
#include <cstdio>
#include <cstdlib>

#include "XmlFuzz.h"
#include "frame/SysUtils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!LoadFuzzFont()) std::fprintf(stderr, "no Liberation Sans: texts draw nothing\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const String Failed = FuzzSvgXml(Data, Size);
    if (!Failed.empty()) {
        std::fprintf(stderr, "SVG property failed: %s\n", UTF8Encode(Failed).c_str());
        std::abort();
    }
    return 0;
}

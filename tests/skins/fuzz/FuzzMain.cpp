// libFuzzer's entry: the skin text reader's body; a property that fails is a finding.
#include <cstdio>
#include <cstdlib>

#include "SkinTextFuzz.h"
#include "frame/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const String Failed = FuzzSkinText(Data, Size);
    if (!Failed.empty()) {
        std::fprintf(stderr, "skin text property failed: %s\n", UTF8Encode(Failed).c_str());
        std::abort();
    }
    return 0;
}

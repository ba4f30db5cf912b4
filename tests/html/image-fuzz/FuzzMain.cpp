// libFuzzer's entry: the picture loader's portable path; a property that
// fails is a finding.
#include <cstdio>
#include <cstdlib>

#include "ImageFuzz.h"
#include "frame/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const String Failed = FuzzImage(Data, Size);
    if (!Failed.empty()) {
        std::fprintf(stderr, "property failed: %s\n", UTF8Encode(Failed).c_str());
        std::abort();
    }
    return 0;
}

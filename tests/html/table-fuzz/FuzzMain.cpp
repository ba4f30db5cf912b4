// libFuzzer's entry: the table width algorithm; a property that fails is a finding.
#include <cstdio>
#include <cstdlib>

#include "TableFuzz.h"
#include "frame/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const String Failed = FuzzTableWidths(Data, Size);
    if (!Failed.empty()) {
        std::fprintf(stderr, "property failed: %s\n", UTF8Encode(Failed).c_str());
        std::abort();
    }
    return 0;
}

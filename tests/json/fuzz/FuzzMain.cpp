// libFuzzer's entry: the lexer's and the builder's bodies; a property that
// fails is a finding.
#include <cstdio>
#include <cstdlib>

#include "BuilderFuzz.h"
#include "LexerFuzz.h"
#include "frame/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const struct {
        const char* Name;
        String (*Body)(const uint8_t*, size_t);
    } Bodies[] = {{"lexer", FuzzLexer}, {"builder", FuzzBuilder}};
    for (const auto& [Name, Body] : Bodies) {
        const String Failed = Body(Data, Size);
        if (!Failed.empty()) {
            std::fprintf(stderr, "%s property failed: %s\n", Name, UTF8Encode(Failed).c_str());
            std::abort();
        }
    }
    return 0;
}

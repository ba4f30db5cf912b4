// Entry point of every test executable.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <cstdio>

namespace {

// Under Wine a crash can otherwise hang in the debugger or end with exit
// code 0: report it and end the process with the exception code instead.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* Info) {
    const EXCEPTION_RECORD* Record = Info->ExceptionRecord;
    std::fprintf(stderr, "CRASH: exception 0x%08lx at %p\n", Record->ExceptionCode, Record->ExceptionAddress);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), Record->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    SetUnhandledExceptionFilter(ReportCrash);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

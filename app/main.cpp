// The program: one instance per session, its folders, its two top-level
// objects and the message loop.
#include "DM.h"
#include "MainWindow.h"
#include "Startup.h"

namespace {

// Everything after the single-instance check; the exit code of the process.
int RunProgram() {
    try {
        IsStarting = true;
        InitFolders();
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        ScreenPPI = Screen->PixelsPerInch();  // the density the frame scales the forms to
        Application->CreateForm(DM);
        Application->CreateForm(fMain);
        Application->Run();
        DoneApplication();
        return 0;
    } catch (...) {
        ShowUnhandledException(std::current_exception());
        return UnhandledExceptionExitCode;
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (IsAnotherInstanceRunning()) return 0;  // silently: the first one goes on
    const int ExitCode = RunProgram();
    CloseInstanceMutex();
    return ExitCode;
}

/*
 * Sets up process-wide state: the instance mutex, the folder paths and the screen scale.
 * InitFolders builds the data paths in order, from the executable's folder or the application data
 * folder down. Scaling reads ScreenPPI on every call, so sizes stay unchanged while it holds its
 * default.
 */
#include "Startup.h"

#include <windows.h>
#include <shlobj.h>

#include "frame/Forms.h"

String ExeDir;
String WorkSpaceDir;
String SettingsDir;
String SettingsFile;
String LogDir;
String WindowsDir;
String SystemDir;
bool IsStarting = false;
int32_t ScreenPPI = USER_DEFAULT_SCREEN_DPI;

namespace {

HANDLE InstanceMutex = nullptr;

}  // namespace

bool IsAnotherInstanceRunning() {
    // Created unowned, because the name's existence alone marks a running instance. An existing
    // mutex still yields a valid handle, so the last error must be read before another API call
    // replaces it.
    InstanceMutex = CreateMutexW(nullptr, FALSE, L"Norvane");
    return !InstanceMutex || GetLastError() == ERROR_ALREADY_EXISTS;
}

void CloseInstanceMutex() {
    if (InstanceMutex) CloseHandle(InstanceMutex);
    InstanceMutex = nullptr;
}

String GetSpecialFolderPath(int Folder) {
    wchar_t Buffer[MAX_PATH + 1] = {};
    if (FAILED(SHGetFolderPathW(nullptr, Folder, nullptr, SHGFP_TYPE_CURRENT, Buffer))) return String();
    return Buffer;
}

int32_t ScaleByDpi(int32_t n) { return MulDiv(n, ScreenPPI, USER_DEFAULT_SCREEN_DPI); }

int32_t RenderedPictureSize(int32_t Design) {
    // At 160 DPI a Design of 24 scales to 40: 48 and 42 are too large, so 36 is returned.
    for (int32_t Scale = 200; Scale > 100; Scale -= 25)
        if (const int32_t Size = MulDiv(Design, Scale, 100); Size <= ScaleByDpi(Design)) return Size;
    return Design;
}

void InitFolders() {
    ExeDir = IncludeTrailingPathDelimiter(ExtractFilePath(Application->ExeName()));
    if (FileExists(ExeDir + L"portable.txt"))
        WorkSpaceDir = ExeDir;
    else
        WorkSpaceDir = IncludeTrailingPathDelimiter(IncludeTrailingPathDelimiter(GetSpecialFolderPath(CSIDL_APPDATA)) +
                                                    L"Brenmoor\\" + L"Norvane" + L"\\WorkSpace");

    SettingsDir = IncludeTrailingPathDelimiter(WorkSpaceDir + L"Settings");
    ForceDirectories(SettingsDir);  // a failure shows when the settings are saved
    SettingsFile = SettingsDir + L"settings.json";

    LogDir = IncludeTrailingPathDelimiter(WorkSpaceDir + L"Log");
    ForceDirectories(LogDir);

    WindowsDir = IncludeTrailingPathDelimiter(GetSpecialFolderPath(CSIDL_WINDOWS));
    SystemDir = IncludeTrailingPathDelimiter(GetSpecialFolderPath(CSIDL_SYSTEM));
}

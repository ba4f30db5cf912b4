// The process's start: single instance, data folders and DPI scaling.
#pragma once

#include "frame/SysUtils.h"

// Folders, each ending in a path delimiter; fixed once InitFolders has run.
extern String ExeDir;
extern String WorkSpaceDir;  // the data root
extern String SettingsDir;
extern String SettingsFile;
extern String LogDir;  // created, never written
extern String WindowsDir;
extern String SystemDir;

// True from the program's start until the main window's creation is done.
extern bool IsStarting;

// The screen's pixels per inch, read once when the main window is created.
extern int32_t ScreenPPI;

// Opens the session-wide mutex "Norvane" and keeps it for the life of the
// process; true when another instance holds it (or it cannot be made).
bool IsAnotherInstanceRunning();
// Closes the handle kept by IsAnotherInstanceRunning (the program's end).
void CloseInstanceMutex();

// The path of a CSIDL folder, or empty text when the system has none.
String GetSpecialFolderPath(int Folder);

// A size in design pixels at the screen's DPI: MulDiv(n, ScreenPPI, 96).
int32_t ScaleByDpi(int32_t n);
// The size a picture designed at Design pixels is drawn at on this screen:
// the largest size the build renders it at (Design scaled by 100 % to 200 %
// in steps of 25 %) that is no larger than ScaleByDpi(Design).
int32_t RenderedPictureSize(int32_t Design);

// Works out the data root (beside the executable when "portable.txt" lies
// there) and creates its "Settings" and "Log" folders.
void InitFolders();

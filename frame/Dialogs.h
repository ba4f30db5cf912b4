// The system's common dialogs and message box. They run through a dialog
// service that tests replace with answers of their own.
#pragma once

#include <windows.h>

#include "Classes.h"
#include "Graphics.h"

// Runs the modal dialogs; the program uses the system's.
class TDialogService {
public:
    virtual ~TDialogService() = default;

    // The colour dialog over Owner starting at Color (plain RGB), opened in
    // full when FullOpen, with the custom colours the dialog keeps; false
    // when the user cancels, Color then unchanged.
    virtual bool ChooseColorDialog(HWND Owner, TColor& Color, bool FullOpen, COLORREF (&CustomColors)[16]);
    // The open-file dialog for an existing file; Filter as the class
    // library writes it ("Text|*.txt|All|*.*", empty for none). False when
    // the user cancels.
    virtual bool OpenFileDialog(HWND Owner, const String& Filter, String& FileName);
    // MessageBoxW's answer (IDOK ...).
    virtual int ShowMessageBox(HWND Owner, const String& Text, const String& Caption, UINT Flags);
};

// The service in use: the system's unless a test has put its own in place.
TDialogService& DialogService();
// nullptr puts the system's back.
void SetDialogService(TDialogService* Service);

// The window a dialog of Component belongs to: that of its nearest owner
// with a window, else the active window.
HWND DialogOwnerWindow(TComponent* Component);

enum TColorDialogOption { cdFullOpen };
using TColorDialogOptions = TSet<TColorDialogOption>;

class TColorDialog : public TComponent {
public:
    using TComponent::TComponent;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TColorDialogOptions Options() const { return FOptions; }
    void SetOptions(TColorDialogOptions Value) { FOptions = Value; }

    // True when the user chose a colour, which Color then holds. A system
    // colour starts as its RGB.
    bool Execute();

private:
    TColor FColor = clBlack;
    TColorDialogOptions FOptions;
    COLORREF FCustomColors[16] = {};
};

class TOpenDialog : public TComponent {
public:
    using TComponent::TComponent;

    const String& FileName() const { return FFileName; }
    void SetFileName(const String& Value) { FFileName = Value; }
    const String& Filter() const { return FFilter; }
    void SetFilter(const String& Value) { FFilter = Value; }
    // True when the user chose a file, whose full path is then FileName.
    bool Execute();

private:
    String FFileName;
    String FFilter;
};

// Common dialogs: the colour dialog.
#pragma once

#include <windows.h>

#include "Classes.h"
#include "Graphics.h"

// Where a colour dialog's answer comes from: the system's dialog unless a
// test puts its own answer in its place.
class IColorDialogRunner {
public:
    virtual ~IColorDialogRunner() = default;
    // Shows the dialog over Owner starting at Color (plain RGB), with the
    // custom colours the dialog keeps; true, with the choice in Color, when
    // the user confirms.
    virtual bool Choose(HWND Owner, TColor& Color, bool FullOpen, COLORREF (&CustomColors)[16]) = 0;
};

IColorDialogRunner& ColorDialogRunner();
// nullptr puts the system's back.
void SetColorDialogRunner(IColorDialogRunner* Runner);

enum TColorDialogOption { cdFullOpen };
using TColorDialogOptions = TSet<TColorDialogOption>;

class TColorDialog : public TComponent {
public:
    explicit TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}

    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TColorDialogOptions Options() const { return FOptions; }
    void SetOptions(TColorDialogOptions Value) { FOptions = Value; }

    // Runs the dialog over the active window; true when the user chose a
    // colour, which Color then holds. A system colour starts as its RGB.
    bool Execute();

private:
    TColor FColor = clBlack;
    TColorDialogOptions FOptions;
    COLORREF FCustomColors[16] = {};
};

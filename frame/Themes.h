// Style services: the system's visual style, or a style set in its place.
#pragma once

#include "Graphics.h"

class TCustomStyleServices {
public:
    virtual ~TCustomStyleServices() = default;

    // Visual styles of the system are on for this program.
    virtual bool Enabled() const;
    virtual bool IsSystemStyle() const { return true; }
    // The colour the style paints for Color: the system style keeps it.
    virtual TColor GetSystemColor(TColor Color) const { return Color; }
    // Paints into Target what lies behind Window within Bounds (given in
    // Window's client coordinates).
    virtual void DrawParentBackground(HWND Window, HDC Target, const TRect& Bounds) const;
    // Part in State of the theme class ClassList ("BUTTON", "TREEVIEW",
    // "Explorer::TreeView"), opened for Window, drawn into R; false when the
    // class has no theme.
    virtual bool DrawElement(HWND Window, HDC DC, const wchar_t* ClassList, int Part, int State,
                             const TRect& R) const;
    // The true size of Part in State; 0 x 0 when the class has no theme.
    virtual TSize GetElementSize(HWND Window, HDC DC, const wchar_t* ClassList, int Part, int State) const;
};

// The style the program paints with: the system's until another is set.
class TStyleManager {
public:
    static TCustomStyleServices* ActiveStyle();
    static TCustomStyleServices* SystemStyle();
    // Style (not owned) becomes the active style.
    static void SetStyle(TCustomStyleServices* Style);
    static bool IsCustomStyleActive() { return !ActiveStyle()->IsSystemStyle(); }
};

// The active style's services.
inline TCustomStyleServices* StyleServices() { return TStyleManager::ActiveStyle(); }

// Desktop composition is on (DwmIsCompositionEnabled).
bool DwmCompositionEnabled();

#include "Dialogs.h"

#include <commdlg.h>

namespace {

class TSystemColorDialog : public IColorDialogRunner {
public:
    bool Choose(HWND Owner, TColor& Color, bool FullOpen, COLORREF (&CustomColors)[16]) override {
        CHOOSECOLORW Choice = {};
        Choice.lStructSize = sizeof(Choice);
        Choice.hwndOwner = Owner;
        Choice.rgbResult = static_cast<COLORREF>(Color);
        Choice.lpCustColors = CustomColors;
        Choice.Flags = CC_RGBINIT | (FullOpen ? CC_FULLOPEN : 0);
        if (!ChooseColorW(&Choice)) return false;
        Color = static_cast<TColor>(Choice.rgbResult);
        return true;
    }
};

TSystemColorDialog SystemColorDialog;
IColorDialogRunner* CurrentColorDialog = &SystemColorDialog;

}  // namespace

IColorDialogRunner& ColorDialogRunner() { return *CurrentColorDialog; }

void SetColorDialogRunner(IColorDialogRunner* Runner) { CurrentColorDialog = Runner ? Runner : &SystemColorDialog; }

bool TColorDialog::Execute() {
    TColor Chosen = ColorToRGB(FColor);
    if (!ColorDialogRunner().Choose(GetActiveWindow(), Chosen, FOptions.Contains(cdFullOpen), FCustomColors))
        return false;
    FColor = Chosen;
    return true;
}

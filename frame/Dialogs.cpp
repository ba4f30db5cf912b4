/*
 * Runs the system's modal dialogs through a replaceable service, whose built-in version writes a
 * result back only when the user accepts. Each Execute picks an owner window with
 * DialogOwnerWindow and passes the component's fields by reference to the service in use at that
 * moment. The current service is shared by the whole program and not owned here, so one that is
 * put in place must live until it is replaced.
 */
#include "Dialogs.h"

#include <commdlg.h>

#include "Controls.h"

namespace {

TDialogService SystemDialogs;
TDialogService* CurrentDialogs = &SystemDialogs;

}  // namespace

TDialogService& DialogService() { return *CurrentDialogs; }

void SetDialogService(TDialogService* Service) { CurrentDialogs = Service ? Service : &SystemDialogs; }

bool TDialogService::ChooseColorDialog(HWND Owner, TColor& Color, bool FullOpen, COLORREF (&CustomColors)[16]) {
    CHOOSECOLORW Dialog = {};
    Dialog.lStructSize = sizeof(Dialog);
    Dialog.hwndOwner = Owner;
    Dialog.rgbResult = static_cast<COLORREF>(Color);
    Dialog.lpCustColors = CustomColors;
    Dialog.Flags = CC_RGBINIT | (FullOpen ? CC_FULLOPEN : 0);
    if (!ChooseColorW(&Dialog)) return false;
    Color = static_cast<TColor>(Dialog.rgbResult);
    return true;
}

bool TDialogService::OpenFileDialog(HWND Owner, const String& Filter, String& FileName) {
    // The system's filter: each "|" a terminator, the whole ended twice.
    String Filters = Filter;
    for (Char& C : Filters)
        if (C == L'|') C = L'\0';
    // "Text|*.txt" thus ends as Text, a terminator, *.txt and two more terminators, the empty
    // entry that closes the list.
    Filters.append(2, L'\0');
    String Buffer = FileName;
    // The buffer holds the starting name on entry and the chosen path on return; the zeros added
    // here terminate the former.
    Buffer.resize(std::max<size_t>(Buffer.size() + 1, 32768), L'\0');
    OPENFILENAMEW Dialog = {};
    Dialog.lStructSize = sizeof(Dialog);
    Dialog.hwndOwner = Owner;
    // Filters holds at least the two terminators by now, so only Filter can tell that there is
    // none.
    Dialog.lpstrFilter = Filter.empty() ? nullptr : Filters.c_str();
    Dialog.lpstrFile = Buffer.data();
    Dialog.nMaxFile = static_cast<DWORD>(Buffer.size());
    Dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING;
    if (!GetOpenFileNameW(&Dialog)) return false;
    // Assigned through c_str() to end at the terminator; the whole buffer would give a name of
    // 32768 characters or more.
    FileName = Buffer.c_str();
    return true;
}

int TDialogService::ShowMessageBox(HWND Owner, const String& Text, const String& Caption, UINT Flags) {
    return MessageBoxW(Owner, Text.c_str(), Caption.c_str(), Flags);
}

HWND DialogOwnerWindow(TComponent* Component) {
    for (TComponent* Owner = Component ? Component->Owner() : nullptr; Owner; Owner = Owner->Owner())
        if (auto* Window = dynamic_cast<TWinControl*>(Owner)) return Window->Handle();
    return GetActiveWindow();
}

bool TColorDialog::Execute() {
    // Works on a copy, so that a cancelled dialog leaves a system colour in FColor as it was, not
    // turned into RGB.
    TColor Chosen = ColorToRGB(FColor);
    if (!DialogService().ChooseColorDialog(DialogOwnerWindow(this), Chosen, FOptions.Contains(cdFullOpen),
                                           FCustomColors))
        return false;
    FColor = Chosen;
    return true;
}

bool TOpenDialog::Execute() { return DialogService().OpenFileDialog(DialogOwnerWindow(this), FFilter, FFileName); }

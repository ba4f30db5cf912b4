#include "DM.h"

TDM* DM = nullptr;

namespace {

TPngImageList* NewSquareImageList(TComponent* Owner, int32_t Size) {
    auto* List = new TPngImageList(Owner);
    List->SetWidth(Size);
    List->SetHeight(Size);
    return List;
}

// The program's 16-pixel icons, in their list order.
TPngImageList* NewIconList(TComponent* Owner) {
    TPngImageList* List = NewSquareImageList(Owner, 16);
    for (const wchar_t* Name : {L"ICON16_KEYBOARD", L"ICON16_GLOBE", L"ICON16_TOOLS", L"ICON16_GEAR"}) {
        TPngImage Png;
        Png.LoadFromResourceName(GetModuleHandleW(nullptr), Name);
        List->AddPng(&Png, clNone);
    }
    return List;
}

}  // namespace

TDM::TDM(TComponent* AOwner)
    : TDataModule(AOwner),
      IL_Flag16(NewSquareImageList(this, 16)),
      IL_Flag25(NewSquareImageList(this, 25)),
      IL_16(NewIconList(this)) {}

#include "DM.h"

TDM* DM = nullptr;

namespace {

TPngImageList* NewSquareImageList(TComponent* Owner, int32_t Size) {
    auto* List = new TPngImageList(Owner);
    List->SetWidth(Size);
    List->SetHeight(Size);
    return List;
}

}  // namespace

TDM::TDM(TComponent* AOwner)
    : TDataModule(AOwner), IL_Flag16(NewSquareImageList(this, 16)), IL_Flag25(NewSquareImageList(this, 25)) {}

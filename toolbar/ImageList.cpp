/*
 * Draws an image from a state list where one is set and otherwise from the list itself. The three
 * setters share ChangeStateList, which ties a foreign list to this one by a change link and a free
 * notification, so its changes are passed on and its end clears the field. The strip bitmap is a
 * private copy from which all images are rebuilt.
 */
#include "toolbar/ImageList.h"

#include <cstring>

TTBCustomImageList::TTBCustomImageList(TComponent* AOwner)
    : TImageList(AOwner),
      FCheckedImagesChangeLink(std::make_unique<TChangeLink>()),
      FDisabledImagesChangeLink(std::make_unique<TChangeLink>()),
      FHotImagesChangeLink(std::make_unique<TChangeLink>()),
      FImagesBitmap(std::make_unique<TBitmap>()) {
    for (TChangeLink* Link : {FCheckedImagesChangeLink.get(), FDisabledImagesChangeLink.get(),
                              FHotImagesChangeLink.get()})
        Link->OnChange = [this](TObject* Sender) { StateListChanged(Sender); };
}

void TTBCustomImageList::DrawState(TCanvas* Canvas, int32_t X, int32_t Y, int32_t Index, bool Enabled,
                                   bool Selected, bool Checked) {
    // Disabled comes before checked, and checked before hot. A disabled item without a disabled
    // list falls through to the others. The disabled list is drawn as enabled, because its images
    // already show that state.
    if (!Enabled && FDisabledImages)
        FDisabledImages->Draw(Canvas, X, Y, Index, true);
    else if (Checked && FCheckedImages)
        FCheckedImages->Draw(Canvas, X, Y, Index, Enabled);
    else if (Selected && FHotImages)
        FHotImages->Draw(Canvas, X, Y, Index, Enabled);
    else
        Draw(Canvas, X, Y, Index, Enabled);
}

void TTBCustomImageList::SetCheckedImages(TCustomImageList* Value) {
    ChangeStateList(FCheckedImages, Value, *FCheckedImagesChangeLink);
}

void TTBCustomImageList::SetDisabledImages(TCustomImageList* Value) {
    ChangeStateList(FDisabledImages, Value, *FDisabledImagesChangeLink);
}

void TTBCustomImageList::SetHotImages(TCustomImageList* Value) {
    ChangeStateList(FHotImages, Value, *FHotImagesChangeLink);
}

void TTBCustomImageList::ChangeStateList(TCustomImageList*& List, TCustomImageList* NewList, TChangeLink& Link) {
    // A list cannot be its own state list.
    if (NewList == this) NewList = nullptr;
    if (List == NewList) return;
    // The link has to leave the old list first, or that list would go on reporting to this one.
    if (List) List->UnRegisterChanges(&Link);
    List = NewList;
    if (List) {
        List->RegisterChanges(&Link);
        List->FreeNotification(this);
    }
    // Clients are not told during loading or destruction, when this object is incomplete.
    if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying)) Change();
}

void TTBCustomImageList::StateListChanged(TObject*) { Change(); }

void TTBCustomImageList::SetImagesBitmap(TBitmap* Value) {
    // Row by row: the strip must stay out of any DC for the image list to take it.
    const int32_t Width = Value ? Value->Width() : 0, Height = Value ? Value->Height() : 0;
    FImagesBitmap->SetSize(Width, Height);
    // Pending GDI drawing must be finished before the pixels are read directly.
    GdiFlush();
    // Four bytes are copied per pixel, so a strip 10 wide moves 40 bytes a row; both bitmaps need
    // 32-bit rows.
    for (int32_t Y = 0; Y < Height && Width > 0; ++Y)
        std::memcpy(FImagesBitmap->ScanLine(Y), Value->ScanLine(Y), size_t(Width) * 4);
    ImagesBitmapChanged();
}

void TTBCustomImageList::ImagesBitmapChanged() {
    if (FImagesBitmap->Empty()) return;
    Clear();
    // The mask colour is applied here, so a colour set later takes effect with the next strip.
    AddMasked(FImagesBitmap.get(), FImagesBitmapMaskColor);
}

void TTBCustomImageList::Notification(TComponent* AComponent, TOperation Operation) {
    TImageList::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // One list may serve several states, so each field is tested.
    if (AComponent == FCheckedImages) SetCheckedImages(nullptr);
    if (AComponent == FDisabledImages) SetDisabledImages(nullptr);
    if (AComponent == FHotImages) SetHotImages(nullptr);
}

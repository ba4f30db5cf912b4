// An image list that draws an item's image from separate lists for the
// disabled, checked and hot states, and can rebuild its own images from one
// bitmap strip with a transparent colour.
#pragma once

#include <memory>

#include "frame/ImgList.h"

class TTBCustomImageList : public TImageList {
public:
    explicit TTBCustomImageList(TComponent* AOwner);

    // Draws image Index at X, Y from the list the item's state asks for.
    virtual void DrawState(TCanvas* Canvas, int32_t X, int32_t Y, int32_t Index, bool Enabled, bool Selected,
                           bool Checked);

    TCustomImageList* CheckedImages() const { return FCheckedImages; }
    void SetCheckedImages(TCustomImageList* Value);
    TCustomImageList* DisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TCustomImageList* Value);
    TCustomImageList* HotImages() const { return FHotImages; }
    void SetHotImages(TCustomImageList* Value);

    TBitmap* ImagesBitmap() const { return FImagesBitmap.get(); }
    // Copies Value into the strip; a non-empty strip replaces all images.
    void SetImagesBitmap(TBitmap* Value);
    TColor ImagesBitmapMaskColor() const { return FImagesBitmapMaskColor; }
    void SetImagesBitmapMaskColor(TColor Value) { FImagesBitmapMaskColor = Value; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ChangeStateList(TCustomImageList*& List, TCustomImageList* NewList, TChangeLink& Link);
    void StateListChanged(TObject* Sender);
    void ImagesBitmapChanged();

    TCustomImageList* FCheckedImages = nullptr;
    std::unique_ptr<TChangeLink> FCheckedImagesChangeLink;
    TCustomImageList* FDisabledImages = nullptr;
    std::unique_ptr<TChangeLink> FDisabledImagesChangeLink;
    TCustomImageList* FHotImages = nullptr;
    std::unique_ptr<TChangeLink> FHotImagesChangeLink;
    std::unique_ptr<TBitmap> FImagesBitmap;
    TColor FImagesBitmapMaskColor = 0xFF00FF;
};

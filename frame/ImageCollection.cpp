/*
 * Lets an image collection announce its changes and keeps virtual image lists in step with it.
 * Change sends a message through the default manager; each list picks out those of its own
 * collection and draws its images again. FImages holds the names and their order, while the native
 * images are derived from it and can be rebuilt from it at any time.
 */
#include "ImageCollection.h"

#include <algorithm>

// ---- TCustomImageCollection --------------------------------------------------

void TCustomImageCollection::Change() {
    TMessageManager::DefaultManager().Send(this, TImageCollectionChangedMessage(this, -1, {}, {}));
}

// ---- TVirtualImageList -------------------------------------------------------

TVirtualImageList::TVirtualImageList(TComponent* AOwner) : TCustomImageList(AOwner) {
    SetColorDepth(cd32Bit);
    // Messages of every collection arrive here, hence the comparison. The handler captures this,
    // so the destructor has to unsubscribe it.
    FSubscription = TMessageManager::DefaultManager().SubscribeToMessage<TImageCollectionChangedMessage>(
        [this](TObject*, const TMessageBase& Message) {
            if (static_cast<const TImageCollectionChangedMessage&>(Message).Collection == FImageCollection)
                RebuildImages();
        });
}

TVirtualImageList::~TVirtualImageList() { TMessageManager::DefaultManager().Unsubscribe(FSubscription); }

void TVirtualImageList::SetImageCollection(TCustomImageCollection* Value) {
    if (ReferTo(FImageCollection, Value)) RebuildImages();
}

int32_t TVirtualImageList::Add(const String& Name, const String& CollectionName) {
    FImages.push_back({Name.empty() ? CollectionName : Name, CollectionName});
    // Only the new image is drawn. One the collection lacks still takes a slot, which keeps native
    // indices equal to positions in FImages.
    AddNativeImage(FImages.back());
    Change();
    return int32_t(FImages.size()) - 1;
}

void TVirtualImageList::SetWidth(int32_t Value) {
    // Without this test an unchanged size would still cause a full rebuild. For a new size, the
    // base setter leaves the native list empty and RebuildImages fills it again.
    if (Value == Width()) return;
    TCustomImageList::SetWidth(Value);
    RebuildImages();
}

void TVirtualImageList::SetHeight(int32_t Value) {
    if (Value == Height()) return;
    TCustomImageList::SetHeight(Value);
    RebuildImages();
}

String TVirtualImageList::GetNameByIndex(int32_t Index) const {
    return Index >= 0 && Index < int32_t(FImages.size()) ? FImages[size_t(Index)].Name : String();
}

int32_t TVirtualImageList::GetIndexByName(const String& Name) const {
    for (size_t I = 0; I < FImages.size(); ++I)
        if (SameText(FImages[I].Name, Name)) return int32_t(I);
    return -1;
}

void TVirtualImageList::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomImageList::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImageCollection) {
        // Cleared before the rebuild, so that AddNativeImage no longer calls the collection; the
        // items keep their names and become blank images.
        FImageCollection = nullptr;
        RebuildImages();
    }
}

void TVirtualImageList::RebuildImages() {
    CreateNativeList();
    for (const TImageItem& Item : FImages) AddNativeImage(Item);
    Change();
}

namespace {

// Blending onto a transparent bitmap leaves premultiplied colours; the
// native list takes straight alpha, as icons have it.
void UnpremultiplyPixels(TBitmap& Image) {
    // GDI may batch its drawing; the flush completes it before the pixels are read directly.
    GdiFlush();
    for (int32_t Y = 0; Y < Image.Height(); ++Y) {
        auto* Row = static_cast<uint32_t*>(Image.ScanLine(Y));
        for (int32_t X = 0; X < Image.Width(); ++X) {
            const uint32_t Pixel = Row[X], Alpha = Pixel >> 24;
            // With alpha 0 or 255 no division is needed, and skipping 0 also avoids dividing by
            // it.
            if (Alpha == 0 || Alpha == 255) continue;
            auto Straight = [&](int Shift) {
                // Adding half of Alpha rounds to nearest: a channel of 64 at alpha 128 gives
                // (16320 + 64) / 128 = 128. The cap keeps a channel larger than its alpha from
                // spilling into the next one.
                return std::min(255u, ((Pixel >> Shift & 0xFF) * 255 + Alpha / 2) / Alpha) << Shift;
            };
            Row[X] = Alpha << 24 | Straight(16) | Straight(8) | Straight(0);
        }
    }
}

}  // namespace

// The image drawn onto a transparent bitmap. An image the collection lacks
// is masked out whole: a bitmap without any alpha would be drawn opaque.
void TVirtualImageList::AddNativeImage(const TImageItem& Item) {
    TBitmap Image(Width(), Height());
    std::unique_ptr<TBitmap> Mask;
    const int32_t Index = FImageCollection ? FImageCollection->GetIndexByName(Item.CollectionName) : -1;
    if (Index >= 0) {
        FImageCollection->Draw(Image.Canvas(), {0, 0, Width(), Height()}, Index, true);
        UnpremultiplyPixels(Image);
    } else {
        Mask = std::make_unique<TBitmap>(Width(), Height());
        Mask->Canvas()->Brush()->SetColor(clWhite);
        Mask->Canvas()->FillRect({0, 0, Width(), Height()});
        Mask->Dormant();
    }
    // The native list selects the bitmaps into DCs of its own.
    Image.Dormant();
    ImageList_Add(Handle(), Image.Handle(), Mask ? Mask->Handle() : nullptr);
}

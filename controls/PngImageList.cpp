/*
 * Keeps PNG pictures as collection items and mirrors them, index for index, as 32-bit icons in the
 * native image list. The items are the source: the native icons are made from them with the
 * disabled look already applied, and drawing goes back to the items. A change to an item reaches
 * the list through the collection's Update and rebuilds the native images, unless FLocked is above
 * 0. The list's own editing methods therefore lock, change the item, patch the native images from
 * the affected index and call Change. The image, icon and masked variants convert to a temporary
 * PNG and share the same three methods.
 */
#include "PngImageList.h"

#include <algorithm>
#include <vector>

namespace {

// A 32-bit icon of Color: a blank one has a mask that hides every pixel,
// any other a black mask, so that its alpha decides.
HICON MakeIcon(TBitmap& Color, bool Blank) {
    const int32_t W = Color.Width(), H = Color.Height();
    // CreateBitmap takes mask rows padded to 16 bits: a width of 16 needs 2 bytes per row, 17
    // needs (17 + 15) / 16 * 2 = 4.
    const std::vector<Byte> Bits(static_cast<size_t>((W + 15) / 16 * 2) * static_cast<size_t>(H), Blank ? 0xFF : 0);
    HBITMAP Mask = CreateBitmap(W, H, 1, 1, Bits.data());
    ICONINFO Info = {TRUE, 0, 0, Mask, Color.Handle()};
    HICON Icon = CreateIconIndirect(&Info);
    // CreateIconIndirect copies both bitmaps, so the mask can go and Color stays the caller's. The
    // caller must destroy the icon, which is nullptr on failure.
    DeleteObject(Mask);
    return Icon;
}

// A 32-bit icon with the picture's straight alpha (common controls 6 take
// it so); a picture without alpha or bit transparency keeps alpha 0, which
// makes the icon opaque through its black mask.
HICON MakeAlphaIcon(TPngImage* Png) {
    const int32_t W = Png->Width(), H = Png->Height();
    const bool Bit = Png->TransparencyMode() == ptmBit;
    const TColor Key = Png->TransparentColor();
    TBitmap Color(W, H);
    for (int32_t Y = 0; Y < H; ++Y) {
        auto* Out = static_cast<uint32_t*>(Color.ScanLine(Y));
        const Byte* Alpha = Png->AlphaScanline(Y);
        for (int32_t X = 0; X < W; ++X) {
            const TColor C = Png->Pixels(X, Y);
            // An alpha channel wins; otherwise bit transparency gives 0 for the key colour and 255
            // for the rest.
            const uint32_t A = Alpha ? Alpha[X] : Bit ? (C == Key ? 0 : 255) : 0;
            // TColor has red in its lowest byte, the bitmap has blue there: pure red 0x0000FF with
            // alpha 128 becomes 0x80FF0000.
            Out[X] = A << 24 | uint32_t(GetRValue(C)) << 16 | uint32_t(GetGValue(C)) << 8 | GetBValue(C);
        }
    }
    return MakeIcon(Color, false);
}

// The pictures the image operations take: nullptr without an image.
std::unique_ptr<TPngImage> FromBitmap(TBitmap* Image, TBitmap* Mask) {
    if (!Image) return nullptr;
    auto Png = std::make_unique<TPngImage>();
    BitmapMaskToPng(Image, Mask, Png.get(), false);
    return Png;
}

std::unique_ptr<TPngImage> FromIcon(TIcon* Image) {
    if (!Image) return nullptr;
    auto Png = std::make_unique<TPngImage>();
    GraphicToPng(Image, Png.get());
    return Png;
}

std::unique_ptr<TPngImage> FromMasked(TBitmap* Image, TColor MaskColor) {
    if (!Image) return nullptr;
    auto Png = std::make_unique<TPngImage>();
    BitmapMaskColorToPng(Image, MaskColor, Png.get());
    return Png;
}

}  // namespace

// ---- TPngImageCollectionItem ----------------------------------------------------

TPngImageCollectionItem::TPngImageCollectionItem(TCollection* Collection, bool DontCreatePNG)
    : TCollectionItem(Collection), FName(Format(L"PngImage%d", Index())) {
    // With DontCreatePNG the picture stays nullptr until SetPngImage. The default name keeps the
    // index the item had on creation: one inserted at the front of three items is still PngImage3.
    if (!DontCreatePNG) FPngImage = std::make_unique<TPngImage>();
}

void TPngImageCollectionItem::SetBackground(TColor Value) {
    if (Value == FBackground) return;
    FBackground = Value;
    Changed(false);
}

// Copies Value, which stays the caller's. nullptr stores an empty picture, so after this call
// PngImage is not nullptr.
void TPngImageCollectionItem::SetPngImage(TPngImage* Value) {
    if (!FPngImage) FPngImage = std::make_unique<TPngImage>();
    if (Value)
        FPngImage->Assign(Value);
    else
        FPngImage = std::make_unique<TPngImage>();
    Changed(false);
}

// Picture and background go through their setters and so report changes; the name is set directly,
// as the native images do not depend on it.
void TPngImageCollectionItem::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TPngImageCollectionItem*>(Source);
    if (!Other) return TCollectionItem::Assign(Source);
    SetPngImage(Other->FPngImage.get());
    SetBackground(Other->FBackground);
    FName = Other->FName;
}

// ---- TPngImageCollectionItems ---------------------------------------------------

TPngImageCollectionItems::TPngImageCollectionItems(TPersistent* AOwner)
    : TCollection([](TCollection* C) { return new TPngImageCollectionItem(C); }), FOwner(AOwner) {}

TPngImageCollectionItem* TPngImageCollectionItems::Add(bool DontCreatePNG) {
    auto* Item = new TPngImageCollectionItem(this, DontCreatePNG);
    Changed();
    return Item;
}

// The item is appended first and then moved, so Index must be valid for the list including the new
// item.
TPngImageCollectionItem* TPngImageCollectionItems::Insert(int32_t Index, bool DontCreatePNG) {
    TPngImageCollectionItem* Item = Add(DontCreatePNG);
    Item->SetIndex(Index);
    return Item;
}

// An index outside gives nullptr, which the list's methods use as their range check.
TPngImageCollectionItem* TPngImageCollectionItems::GetItem(int32_t Index) const {
    return Index >= 0 && Index < Count() ? static_cast<TPngImageCollectionItem*>(TCollection::Items(Index)) : nullptr;
}

void TPngImageCollectionItems::Assign(TPersistent* Source) {
    TCollection::Assign(Source);
    Update(nullptr);
}

// This is the way from an edited item to the native images. With an owner that is not a
// TPngImageList nothing more happens.
void TPngImageCollectionItems::Update(TCollectionItem* Item) {
    TCollection::Update(Item);
    if (auto* List = dynamic_cast<TPngImageList*>(FOwner)) List->RebuildNativeImages();
}

// ---- TPngImageList --------------------------------------------------------------

TPngImageList::TPngImageList(TComponent* AOwner)
    : TImageList(AOwner), FPngImages(std::make_unique<TPngImageCollectionItems>(this)) {
    SetColorDepth(cd32Bit);
    // -1 marks an overlay slot without an image.
    std::fill(std::begin(FOverlayIndex), std::end(FOverlayIndex), -1);
}

// The items go first: their removal must not reach a half-destroyed list.
TPngImageList::~TPngImageList() { FPngImages.reset(); }

// Runs Work with automatic rebuilding held back, since Work patches the native images itself.
// TFinally releases the lock even if Work throws; EndUpdate(false) then leaves the patched images
// alone.
template <class Fn>
void TPngImageList::Locked(Fn Work) {
    BeginUpdate();
    TFinally Unlock([this] { EndUpdate(false); });
    Work();
}

// Locks nest, and a rebuild happens only when the outermost one ends with Update set. Calls to
// AddPng inside AddImages thus cause no rebuild of their own.
void TPngImageList::EndUpdate(bool Update) {
    --FLocked;
    if (Update && FLocked == 0) RebuildNativeImages();
}

HICON TPngImageList::MakeNativeIcon(TPngImage* Png) {
    // An empty picture still gets an icon, fully hidden by its mask, so that the native indexes
    // keep matching the items.
    if (!Png || Png->Empty()) {
        TBitmap Blank(Width(), Height());
        return MakeIcon(Blank, true);
    }
    // The disabled look is built into the icon, on a copy, so the item's picture stays unchanged.
    if (FEnabledImages || FPngOptions.Empty()) return MakeAlphaIcon(Png);
    TPngImage Disabled;
    Disabled.Assign(Png);
    ApplyPngOptions(&Disabled, FPngOptions);
    return MakeAlphaIcon(&Disabled);
}

void TPngImageList::AppendNativeIcon(TPngImage* Png) {
    HICON Icon = MakeNativeIcon(Png);
    if (!Icon) return;
    // Index -1 appends. The image list keeps its own copy, so the icon is destroyed here.
    ImageList_ReplaceIcon(Handle(), -1, Icon);
    DestroyIcon(Icon);
}

// Used after the items have changed: native images below First are still right and stay. Removal
// runs from the end so that the remaining indexes hold; with First 2 and five images it removes 4,
// 3 and 2, then appends the items from 2 on.
void TPngImageList::RemakeNativeImagesFrom(int32_t First) {
    HIMAGELIST Native = Handle();
    for (int32_t I = Count(); I-- > First;) ImageList_Remove(Native, I);
    for (int32_t I = First; I < FPngImages->Count(); ++I) AppendNativeIcon(FPngImages->GetItem(I)->PngImage());
}

void TPngImageList::RebuildNativeImages() {
    // Skipped while locked; the EndUpdate(true) that ends the outermost lock makes up for it.
    if (FLocked > 0) return;
    CreateNativeList();
    RemakeNativeImagesFrom(0);
}

// Returns the new index, or -1 without an Image. The picture is copied, so callers may pass a
// temporary one.
int32_t TPngImageList::AddPng(TPngImage* Image, TColor Background) {
    if (!Image) return -1;
    int32_t Result = -1;
    Locked([&] {
        // No empty picture is created here, because SetPngImage makes one anyway.
        TPngImageCollectionItem* Item = FPngImages->Add(true);
        Item->SetPngImage(Image);
        Item->SetBackground(Background);
        AppendNativeIcon(Item->PngImage());
        Change();
        Result = Item->Index();
    });
    return Result;
}

void TPngImageList::InsertPng(int32_t Index, TPngImage* Image, TColor Background) {
    // With three items, index 9 becomes 3 and appends, and -2 becomes 0.
    if (!Image) return;
    // One place for the item and its native image, even for an index outside.
    Index = std::clamp(Index, 0, FPngImages->Count());
    Locked([&] {
        TPngImageCollectionItem* Item = FPngImages->Insert(Index, true);
        Item->SetPngImage(Image);
        Item->SetBackground(Background);
        // A native image list can append but not insert, so everything from Index on is made
        // again.
        RemakeNativeImagesFrom(Index);
        Change();
    });
}

// An index outside is ignored. A nullptr Png empties the item but keeps its place, with a blank
// native icon.
void TPngImageList::ReplacePng(int32_t Index, TPngImage* Png) {
    TPngImageCollectionItem* Item = FPngImages->GetItem(Index);
    if (!Item) return;
    Locked([&] {
        Item->SetPngImage(Png);
        if (HICON Icon = MakeNativeIcon(Item->PngImage())) {
            ImageList_ReplaceIcon(Handle(), Index, Icon);
            DestroyIcon(Icon);
        }
        Change();
    });
}

int32_t TPngImageList::Add(TBitmap* Image, TBitmap* Mask) {
    const auto Png = FromBitmap(Image, Mask);
    return Png ? AddPng(Png.get()) : -1;
}

int32_t TPngImageList::AddIcon(TIcon* Image) {
    const auto Png = FromIcon(Image);
    return Png ? AddPng(Png.get()) : -1;
}

int32_t TPngImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    const auto Png = FromMasked(Image, MaskColor);
    return Png ? AddPng(Png.get()) : -1;
}

// Returns the number of images afterwards, not the new index. If Value has no image at Index, Png
// stays empty and an empty item is added.
int32_t TPngImageList::AddImage(TCustomImageList* Value, int32_t Index) {
    TPngImage Png;
    PngFromImageListImage(&Png, Value, Index);
    AddPng(&Png);
    return Count();
}

void TPngImageList::AddImages(TCustomImageList* Value) {
    if (!Value) return;
    BeginUpdate();
    TFinally Rebuild([this] { EndUpdate(true); });
    // N is fixed before the loop, so a list can be added to itself: with three images it reads 0
    // to 2 and ends with six, instead of chasing its own growth.
    for (int32_t I = 0, N = Value->Count(); I < N; ++I) {
        TPngImage Png;
        PngFromImageListImage(&Png, Value, I);
        AddPng(&Png);
    }
}

void TPngImageList::Insert(int32_t Index, TBitmap* Image, TBitmap* Mask) {
    if (const auto Png = FromBitmap(Image, Mask)) InsertPng(Index, Png.get());
}

void TPngImageList::InsertIcon(int32_t Index, TIcon* Image) {
    if (const auto Png = FromIcon(Image)) InsertPng(Index, Png.get());
}

void TPngImageList::InsertMasked(int32_t Index, TBitmap* Image, TColor MaskColor) {
    if (const auto Png = FromMasked(Image, MaskColor)) InsertPng(Index, Png.get());
}

void TPngImageList::Replace(int32_t Index, TBitmap* Image, TBitmap* Mask) {
    if (const auto Png = FromBitmap(Image, Mask)) ReplacePng(Index, Png.get());
}

void TPngImageList::ReplaceIcon(int32_t Index, TIcon* Image) {
    if (const auto Png = FromIcon(Image)) ReplacePng(Index, Png.get());
}

void TPngImageList::ReplaceMasked(int32_t Index, TBitmap* NewImage, TColor MaskColor) {
    if (const auto Png = FromMasked(NewImage, MaskColor)) ReplacePng(Index, Png.get());
}

// Item and native image go together under one lock, which keeps the later indexes of both in step.
void TPngImageList::Delete(int32_t Index) {
    if (!FPngImages->GetItem(Index)) return;
    Locked([&] {
        FPngImages->Delete(Index);
        ImageList_Remove(Handle(), Index);
        Change();
    });
}

void TPngImageList::Clear() {
    Locked([&] {
        FPngImages->Clear();
        // Index -1 removes all native images at once.
        ImageList_Remove(Handle(), -1);
        Change();
    });
}

void TPngImageList::Move(int32_t CurIndex, int32_t NewIndex) {
    TPngImageCollectionItem* Item = FPngImages->GetItem(CurIndex);
    if (!Item || !FPngImages->GetItem(NewIndex)) return;
    Locked([&] {
        Item->SetIndex(NewIndex);
        // Only images between the two positions shift, so the lower index is enough as a start: a
        // move from 1 to 4 leaves image 0 alone.
        RemakeNativeImagesFrom(std::min(CurIndex, NewIndex));
        Change();
    });
}

// The index is stored even if no such image exists yet; the result only tells whether it exists
// now. DoDraw checks it again.
bool TPngImageList::Overlay(int32_t ImageIndex, TOverlay Overlay) {
    if (Overlay >= std::size(FOverlayIndex)) return false;
    FOverlayIndex[Overlay] = ImageIndex;
    return ImageIndex >= 0 && ImageIndex < Count();
}

// Upper and lower case count as equal, and among duplicate names the first wins.
int32_t TPngImageList::FindIndexByName(const String& AName) const {
    for (int32_t I = 0; I < FPngImages->Count(); ++I)
        if (CompareText(FPngImages->GetItem(I)->Name(), AName) == 0) return I;
    return -1;
}

String TPngImageList::GetImageName(int32_t Index) const {
    const TPngImageCollectionItem* Item = FPngImages->GetItem(Index);
    return Item ? Item->Name() : String();
}

void TPngImageList::ListImageNames(TStrings* Target) const {
    for (int32_t I = 0; I < FPngImages->Count(); ++I) Target->Add(FPngImages->GetItem(I)->Name());
}

void TPngImageList::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TPngImageList*>(Source);
    if (!Other) return TImageList::Assign(Source);
    AssignProperties(Other);
    // The lock spans the items and both settings, which are set as fields and not through their
    // setters. One rebuild at the end then uses the final state.
    BeginUpdate();
    TFinally Rebuild([this] { EndUpdate(true); });
    FPngImages->Assign(Other->FPngImages.get());
    FEnabledImages = Other->FEnabledImages;
    FPngOptions = Other->FPngOptions;
    Change();
}

// The look is part of the native icons, so switching it means making them again.
void TPngImageList::SetEnabledImages(bool Value) {
    if (Value == FEnabledImages) return;
    FEnabledImages = Value;
    RebuildNativeImages();
}

// The contents are copied: the list keeps its own collection and the caller keeps Value. Passing
// the list's own collection copies nothing but still calls Change.
void TPngImageList::SetPngImages(TPngImageCollectionItems* Value) {
    if (Value != FPngImages.get()) FPngImages->Assign(Value);
    Change();
}

void TPngImageList::SetPngOptions(TPngOptions Value) {
    if (Value == FPngOptions) return;
    FPngOptions = Value;
    RebuildNativeImages();
}

// A new width empties the list, items included, so pictures must be added after the size is set.
// The same width returns early and keeps them.
void TPngImageList::SetWidth(int32_t Value) {
    if (Value == Width()) return;
    TImageList::SetWidth(Value);
    Clear();
}

void TPngImageList::SetHeight(int32_t Value) {
    if (Value == Height()) return;
    TImageList::SetHeight(Value);
    Clear();
}

// Draws the PNG items and not the native icons, so their alpha is used directly. The disabled look
// depends on Enabled alone; FEnabledImages plays no part here.
void TPngImageList::DoDraw(int32_t Index, TCanvas* Canvas, int32_t X, int32_t Y, UINT Style, bool Enabled) {
    const TRect R = Bounds(X, Y, Width(), Height());
    const TPngOptions Options = Enabled ? TPngOptions() : FPngOptions;
    auto DrawItem = [&](int32_t I) {
        const TPngImageCollectionItem* Item = FPngImages->GetItem(I);
        if (Item && Item->PngImage()) DrawPngWithOptions(Canvas, R, Item->PngImage(), Options);
    };
    DrawItem(Index);
    if ((Style & 0xF00) == 0) return;
    // Bits 8 to 11 of Style hold the overlay number counted from 1, with 0 for none: 0x200 selects
    // FOverlayIndex[1].
    const int32_t Overlay = FOverlayIndex[((Style >> 8) & 0xF) - 1];
    if (Overlay >= 0 && Overlay < Count()) DrawItem(Overlay);
}

// A TPngImageList gives its stored picture, without the disabled look. Other lists go through an
// icon, whose mask alone sets alpha to 0 or 255. If there is no such image, Dest stays as it was.
void PngFromImageListImage(TPngImage* Dest, TCustomImageList* Source, int32_t Index) {
    if (auto* List = dynamic_cast<TPngImageList*>(Source)) {
        const TPngImageCollectionItem* Item = List->PngImages()->GetItem(Index);
        if (Item && Item->PngImage()) Dest->Assign(Item->PngImage());
        return;
    }
    TIcon Icon;
    if (!Source || !Source->GetIcon(Index, &Icon)) return;
    TIconBitmaps Bitmaps(Icon.Handle());
    // A monochrome icon has no colour bitmap and leaves Dest unchanged too.
    if (!Bitmaps.ColorDC()) return;
    TBitmap Color(Icon.Width(), Icon.Height());
    BitBlt(Color.Canvas()->Handle(), 0, 0, Icon.Width(), Icon.Height(), Bitmaps.ColorDC(), 0, 0, SRCCOPY);
    Dest->Assign(&Color);
    Dest->CreateAlpha();
    // A black mask pixel, read as 0, belongs to the picture and becomes opaque.
    for (int32_t Y = 0; Y < Dest->Height(); ++Y)
        for (int32_t X = 0; X < Dest->Width(); ++X)
            Dest->AlphaScanline(Y)[X] = GetPixel(Bitmaps.MaskDC(), X, Y) == 0 ? 255 : 0;
}

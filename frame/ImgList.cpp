/*
 * Wraps a native image list and tells listeners when its images change. Handle is the gateway: it
 * runs a pending binding first and creates the native list if there is none. Most editing methods
 * call the native function on that handle and then Change, which reaches the registered links
 * before OnChange. Size, depth and masking are fixed when a native list is made, so a change of
 * one replaces it with an empty list.
 */
#include "ImgList.h"

#include <algorithm>
#include <vector>

namespace {

COLORREF ImageListColor(TColor Color) {
    if (Color == clNone) return CLR_NONE;
    if (Color == clDefault) return CLR_DEFAULT;
    return static_cast<COLORREF>(ColorToRGB(Color));
}

// clDefault masks the colour of the image's bottom-left pixel, which a
// bitmap takes as transparent by default.
COLORREF MaskColorOf(TBitmap* Image, TColor Color) {
    // The pixel is read through the canvas, so callers ask for the mask colour before Released
    // takes the bitmap off it.
    if (Color == clDefault && !Image->Empty()) return GetPixel(Image->Canvas()->Handle(), 0, Image->Height() - 1);
    return static_cast<COLORREF>(ColorToRGB(Color));
}

// The native list selects the bitmaps into DCs of its own: no canvas may
// hold them then.
HBITMAP Released(TBitmap* Bitmap) {
    if (!Bitmap) return nullptr;
    Bitmap->Dormant();
    return Bitmap->Handle();
}

}  // namespace

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::~TCustomImageList() {
    // Those told of the list going away may still ask it about its images,
    // which needs the whole list.
    SendFreeNotifications();
    while (!FChanges.empty()) UnRegisterChanges(FChanges.back());
    FreeHandle();
}

TChangeLink::~TChangeLink() {
    // Leaves no pointer to this link in the list's FChanges.
    if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
    if (OnChange) OnChange(FSender);
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
    Value->SetSender(this);
    FChanges.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
    const auto Found = std::find(FChanges.begin(), FChanges.end(), Value);
    if (Found == FChanges.end()) return;
    FChanges.erase(Found);
    Value->SetSender(nullptr);
}

void TCustomImageList::FreeHandle() {
    // A shared handle is only forgotten, since its owner destroys it.
    if (FHandle && !FShareImages) ImageList_Destroy(FHandle);
    FHandle = nullptr;
}

void TCustomImageList::CreateNativeList() {
    // Indexed by TColorDepth, so the order must match the enum: cd32Bit is 5 and gives
    // ILC_COLOR32.
    static constexpr UINT Depths[] = {ILC_COLORDDB, ILC_COLOR4, ILC_COLOR8, ILC_COLOR16, ILC_COLOR24, ILC_COLOR32};
    FreeHandle();
    FHandle = ImageList_Create(FWidth, FHeight, Depths[FColorDepth] | (FMasked ? ILC_MASK : 0), 0, FAllocBy);
    if (!FHandle) throw EOutOfResources(L"Out of system resources");
    ImageList_SetBkColor(FHandle, ImageListColor(FBkColor));
}

void TCustomImageList::BindPendingImages() const {
    if (!FBindingPending) return;
    auto* Self = const_cast<TCustomImageList*>(this);
    // Cleared before BindImages, which may itself use the handle or the size; with the flag still
    // set, that would come back here without end.
    Self->FBindingPending = false;
    Self->BindImages();
}

HIMAGELIST TCustomImageList::Handle() {
    BindPendingImages();
    if (!FHandle) CreateNativeList();
    return FHandle;
}

void TCustomImageList::SetHandle(HIMAGELIST Value) {
    // A handle given directly replaces whatever a pending binding would have brought.
    FBindingPending = false;
    if (Value == FHandle) return;
    FreeHandle();
    FHandle = Value;
    int W, H;
    // The size follows the native list, so that Width and Height describe its images; a null Value
    // keeps the old size.
    if (Value && ImageList_GetIconSize(Value, &W, &H)) {
        FWidth = W;
        FHeight = H;
    }
    Change();
}

int32_t TCustomImageList::Count() { return ImageList_GetImageCount(Handle()); }

void TCustomImageList::SetWidth(int32_t Value) { Recreate(FWidth, Value); }

void TCustomImageList::SetHeight(int32_t Value) { Recreate(FHeight, Value); }

void TCustomImageList::SetColorDepth(TColorDepth Value) { Recreate(FColorDepth, Value); }

void TCustomImageList::SetMasked(bool Value) { Recreate(FMasked, Value); }

void TCustomImageList::SetBkColor(TColor Value) {
    FBkColor = Value;
    if (FHandle) ImageList_SetBkColor(FHandle, ImageListColor(Value));
}

void TCustomImageList::Change() {
    // Iterates over a copy, because a listener may register or unregister links and so alter
    // FChanges during the loop.
    for (TChangeLink* Link : std::vector<TChangeLink*>(FChanges)) Link->Change();
    if (OnChange) OnChange(this);
}

int32_t TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
    const int32_t Result = ImageList_Add(Handle(), Released(Image), Released(Mask));
    Change();
    return Result;
}

int32_t TCustomImageList::AddIcon(TIcon* Image) {
    const int32_t Result = ImageList_AddIcon(Handle(), Image->Handle());
    Change();
    return Result;
}

int32_t TCustomImageList::AddImage(TCustomImageList* Value, int32_t Index) {
    TIcon Icon;
    // An icon carries both picture and mask, so the image can pass between lists of different
    // depths.
    if (Value && Value->GetIcon(Index, &Icon)) AddIcon(&Icon);
    return Count();
}

void TCustomImageList::AddImages(TCustomImageList* Value) {
    if (!Value) return;
    // N is taken before the loop, so adding a list to itself ends after its original images.
    for (int32_t I = 0, N = Value->Count(); I < N; ++I) AddImage(Value, I);
}

int32_t TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    const COLORREF Mask = MaskColorOf(Image, MaskColor);
    const int32_t Result = ImageList_AddMasked(Handle(), Released(Image), Mask);
    Change();
    return Result;
}

// The index -1 removes all images. An override of Delete therefore has to expect it.
void TCustomImageList::Clear() { Delete(-1); }

void TCustomImageList::Delete(int32_t Index) {
    ImageList_Remove(Handle(), Index);
    Change();
}

// Through icons: copying between slots (ImageList_Copy) loses the alpha of
// 32-bit images under some common-controls versions (Wine's).
void TCustomImageList::MoveNative(int32_t CurIndex, int32_t NewIndex) {
    HIMAGELIST List = Handle();
    const int32_t N = Count();
    if (CurIndex == NewIndex || CurIndex < 0 || NewIndex < 0 || CurIndex >= N || NewIndex >= N) return;
    std::vector<HICON> Icons;
    // The icons are copies independent of the list, which can then be emptied and refilled in the
    // new order.
    for (int32_t I = 0; I < N; ++I) Icons.push_back(ImageList_GetIcon(List, I, ILD_NORMAL));
    // With images A B C D, moving 0 to 2 gives B C A D, and moving 3 to 1 gives A D B C.
    if (CurIndex < NewIndex)
        std::rotate(Icons.begin() + CurIndex, Icons.begin() + CurIndex + 1, Icons.begin() + NewIndex + 1);
    else
        std::rotate(Icons.begin() + NewIndex, Icons.begin() + CurIndex, Icons.begin() + CurIndex + 1);
    ImageList_Remove(List, -1);
    for (HICON Icon : Icons) {
        // The index -1 appends a copy of the icon, so the icon itself must still be destroyed.
        ImageList_ReplaceIcon(List, -1, Icon);
        DestroyIcon(Icon);
    }
}

void TCustomImageList::Insert(int32_t Index, TBitmap* Image, TBitmap* Mask) {
    // The image is appended and then moved into place. MoveNative ignores an index out of range,
    // which leaves the image at the end.
    if (Add(Image, Mask) >= 0) MoveNative(Count() - 1, Index);
}

void TCustomImageList::InsertIcon(int32_t Index, TIcon* Image) {
    if (AddIcon(Image) >= 0) MoveNative(Count() - 1, Index);
}

void TCustomImageList::InsertMasked(int32_t Index, TBitmap* Image, TColor MaskColor) {
    if (AddMasked(Image, MaskColor) >= 0) MoveNative(Count() - 1, Index);
}

void TCustomImageList::Move(int32_t CurIndex, int32_t NewIndex) {
    MoveNative(CurIndex, NewIndex);
    Change();
}

void TCustomImageList::Replace(int32_t Index, TBitmap* Image, TBitmap* Mask) {
    ImageList_Replace(Handle(), Index, Released(Image), Released(Mask));
    Change();
}

void TCustomImageList::ReplaceIcon(int32_t Index, TIcon* Image) {
    ImageList_ReplaceIcon(Handle(), Index, Image->Handle());
    Change();
}

void TCustomImageList::ReplaceMasked(int32_t Index, TBitmap* NewImage, TColor MaskColor) {
    // The native list masks only while adding: add, take over as an icon, remove.
    HIMAGELIST List = Handle();
    // Taken before Released, as the colour may come from the bitmap's own canvas.
    const COLORREF Mask = MaskColorOf(NewImage, MaskColor);
    const int32_t Added = ImageList_AddMasked(List, Released(NewImage), Mask);
    if (Added < 0) return;
    HICON Icon = ImageList_GetIcon(List, Added, ILD_NORMAL);
    // The temporary image is the last one, so removing it shifts no other index.
    ImageList_Remove(List, Added);
    ImageList_ReplaceIcon(List, Index, Icon);
    DestroyIcon(Icon);
    Change();
}

bool TCustomImageList::Overlay(int32_t ImageIndex, TOverlay Overlay) {
    // The native list numbers overlays from 1: overlay 0 is passed as 1, and 14 as 15.
    return ImageList_SetOverlayImage(Handle(), ImageIndex, Overlay + 1);
}

bool TCustomImageList::GetIcon(int32_t Index, TIcon* Image) {
    // An index out of range gives Image a null handle, so it does not keep an earlier icon.
    HICON Icon = Index >= 0 && Index < Count() ? ImageList_GetIcon(Handle(), Index, ILD_NORMAL) : nullptr;
    Image->SetHandle(Icon);
    return Icon != nullptr;
}

void TCustomImageList::Draw(TCanvas* Canvas, int32_t X, int32_t Y, int32_t Index, bool Enabled) {
    // Indexed by TDrawingStyle, so the order must match the enum.
    static constexpr UINT Styles[] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
    DoDraw(Index, Canvas, X, Y, Styles[FDrawingStyle], Enabled);
}

void TCustomImageList::DrawOverlay(TCanvas* Canvas, int32_t X, int32_t Y, int32_t Index, TOverlay Overlay,
                                   bool Enabled) {
    // The macro shifts the number into bits 8..11: overlay 0 becomes 0x100. The list's own drawing
    // style is not used here.
    DoDraw(Index, Canvas, X, Y, ILD_NORMAL | INDEXTOOVERLAYMASK(Overlay + 1), Enabled);
}

void TCustomImageList::DoDraw(int32_t Index, TCanvas* Canvas, int32_t X, int32_t Y, UINT Style, bool Enabled) {
    // A disabled image is drawn half blended with FBlendColor; the zero extents below stand for
    // the whole image.
    if (!Enabled) Style |= ILD_BLEND50;
    ImageList_DrawEx(Handle(), Index, Canvas->Handle(), X, Y, 0, 0, ImageListColor(FBkColor),
                     ImageListColor(FBlendColor), Style);
}

void TCustomImageList::AssignProperties(TCustomImageList* Source) {
    // Read through the accessor, which runs a pending binding of Source before its other fields
    // are copied.
    FWidth = Source->Width();
    FHeight = Source->Height();
    FColorDepth = Source->FColorDepth;
    FMasked = Source->FMasked;
    FAllocBy = Source->FAllocBy;
    FBkColor = Source->FBkColor;
    FBlendColor = Source->FBlendColor;
    FDrawingStyle = Source->FDrawingStyle;
    CreateNativeList();
}

void TCustomImageList::Assign(TPersistent* Source) {
    auto* List = dynamic_cast<TCustomImageList*>(Source);
    if (!List) return TComponent::Assign(Source);
    AssignProperties(List);
    // The native list is already empty here, but Clear is virtual and lets a derived list drop
    // images it keeps in another form.
    Clear();
    AddImages(List);
    Change();
}

// An image list that holds its images as PNG pictures with full alpha and
// keeps the native image list in step with them.
#pragma once

#include <memory>

#include "PngFunctions.h"
#include "frame/ImgList.h"

class TPngImageList;

// One picture of the list with its name and the background it would be
// drawn on where an icon cannot carry alpha.
class TPngImageCollectionItem : public TCollectionItem {
public:
    // Named "PngImage<index>"; without DontCreatePNG with an empty picture.
    explicit TPngImageCollectionItem(TCollection* Collection, bool DontCreatePNG = false);

    TColor Background() const { return FBackground; }
    void SetBackground(TColor Value);
    const String& Name() const { return FName; }
    void SetName(const String& Value) { FName = Value; }
    // nullptr until the first picture when made with DontCreatePNG.
    TPngImage* PngImage() const { return FPngImage.get(); }
    // Takes a copy of Value.
    void SetPngImage(TPngImage* Value);

    // From another item: picture, background and name.
    void Assign(TPersistent* Source) override;
    String DisplayName() const override { return FName.empty() ? TCollectionItem::DisplayName() : FName; }

private:
    TColor FBackground = clBtnFace;
    String FName;
    std::unique_ptr<TPngImage> FPngImage;
};

class TPngImageCollectionItems : public TCollection {
public:
    explicit TPngImageCollectionItems(TPersistent* AOwner);

    TPngImageCollectionItem* Add(bool DontCreatePNG = false);
    TPngImageCollectionItem* Insert(int32_t Index, bool DontCreatePNG = false);
    // nullptr outside 0..Count-1.
    TPngImageCollectionItem* GetItem(int32_t Index) const;
    TPngImageCollectionItem* Items(int32_t Index) const { return GetItem(Index); }
    // Takes the items of Source, then rebuilds the owner's native list.
    void Assign(TPersistent* Source) override;

protected:
    // Any change of the items rebuilds the owning list's native images.
    void Update(TCollectionItem* Item) override;

private:
    TPersistent* FOwner;
};

class TPngImageList : public TImageList {
public:
    explicit TPngImageList(TComponent* AOwner);
    ~TPngImageList() override;

    // A copy of Image as a new last item (nullptr: nothing, -1).
    int32_t AddPng(TPngImage* Image, TColor Background = clNone);
    void InsertPng(int32_t Index, TPngImage* Image, TColor Background = clNone);

    int32_t Add(TBitmap* Image, TBitmap* Mask) override;
    int32_t AddIcon(TIcon* Image) override;
    int32_t AddImage(TCustomImageList* Value, int32_t Index) override;
    void AddImages(TCustomImageList* Value) override;
    int32_t AddMasked(TBitmap* Image, TColor MaskColor) override;
    void Clear() override;
    void Delete(int32_t Index) override;
    void Insert(int32_t Index, TBitmap* Image, TBitmap* Mask) override;
    void InsertIcon(int32_t Index, TIcon* Image) override;
    void InsertMasked(int32_t Index, TBitmap* Image, TColor MaskColor) override;
    void Move(int32_t CurIndex, int32_t NewIndex) override;
    void Replace(int32_t Index, TBitmap* Image, TBitmap* Mask) override;
    void ReplaceIcon(int32_t Index, TIcon* Image) override;
    void ReplaceMasked(int32_t Index, TBitmap* NewImage, TColor MaskColor) override;
    // Stores ImageIndex as overlay Overlay even when it is no item.
    bool Overlay(int32_t ImageIndex, TOverlay Overlay) override;

    // While updates are open the native list is not rebuilt; the last
    // EndUpdate rebuilds it when Update is true.
    void BeginUpdate() { ++FLocked; }
    void EndUpdate(bool Update = true);

    // The first item named AName, ignoring case; -1 when there is none.
    int32_t FindIndexByName(const String& AName) const;
    String GetImageName(int32_t Index) const;
    void ListImageNames(TStrings* Target) const;

    void Assign(TPersistent* Source) override;

    bool EnabledImages() const { return FEnabledImages; }
    // False: the native list holds the disabled look of PngOptions.
    virtual void SetEnabledImages(bool Value);
    TPngImageCollectionItems* PngImages() const { return FPngImages.get(); }
    virtual void SetPngImages(TPngImageCollectionItems* Value);
    TPngOptions PngOptions() const { return FPngOptions; }
    void SetPngOptions(TPngOptions Value);
    // A new size empties the list.
    void SetWidth(int32_t Value) override;
    void SetHeight(int32_t Value) override;

    // The native list made again from the items.
    virtual void RebuildNativeImages();

protected:
    // Draws the item's picture itself (with the disabled look when not
    // Enabled) and the overlay the style names.
    void DoDraw(int32_t Index, TCanvas* Canvas, int32_t X, int32_t Y, UINT Style, bool Enabled) override;

private:
    // The native icon of Png in the look the native list holds; a blank one
    // for a missing or empty picture, so that native indexes stay those of
    // the items.
    HICON MakeNativeIcon(TPngImage* Png);
    void AppendNativeIcon(TPngImage* Png);
    // The native images from First on made again from their items rather
    // than copied through icons, which can lose their alpha.
    void RemakeNativeImagesFrom(int32_t First);
    // Item Index's picture := Png, and its native image made again.
    void ReplacePng(int32_t Index, TPngImage* Png);
    // Runs Work under the update lock and leaves the native list as Work left it.
    template <class Fn>
    void Locked(Fn Work);

    bool FEnabledImages = true;
    int32_t FLocked = 0;
    int32_t FOverlayIndex[15];
    std::unique_ptr<TPngImageCollectionItems> FPngImages;
    TPngOptions FPngOptions{pngBlendOnDisabled};
};

// Image Index of Source as a PNG picture: a copy of a PNG list's item, else
// the image's icon with the alpha of its mask.
void PngFromImageListImage(TPngImage* Dest, TCustomImageList* Source, int32_t Index);

// A component of named SVG icons that image lists draw from, recoloured,
// grey or faded as the collection's and the icons' own settings say.
#pragma once

#include "frame/ImageCollection.h"
#include "svg/IconItems.h"

class TSVGIconImageCollection : public TCustomImageCollection {
public:
    explicit TSVGIconImageCollection(TComponent* AOwner);

    int32_t Count() const override { return FSVGItems ? FSVGItems->Count() : 0; }
    bool IsIndexAvailable(int32_t AIndex) const override { return Count() > 0 && AIndex >= 0 && AIndex < Count(); }
    // The item's whole IconName, category included.
    String GetNameByIndex(int32_t AIndex) const override;
    // The first item whose IconName equals AName, ASCII case folded.
    int32_t GetIndexByName(const String& AName) const override;
    // The background colour with the icon blended on it, the collection's
    // opacity applied.
    std::unique_ptr<TBitmap> GetBitmap(int32_t AIndex, int32_t AWidth, int32_t AHeight) override;
    // No background and full opacity: the icon is blended onto the canvas.
    // EListError for an index out of range.
    void Draw(TCanvas* ACanvas, const TRect& ARect, int32_t AIndex, bool AProportional) override;
    // From another icon collection (its items and settings, not
    // AntiAliasColor) or from an item collection (its items).
    void Assign(TPersistent* Source) override;

    TSVGIconItems* SVGIconItems() const { return FSVGItems.get(); }
    void SetSVGIconItems(TSVGIconItems* Value) { FSVGItems->Assign(Value); }
    TColor FixedColor() const { return FFixedColor; }
    // A colour other than clDefault switches GrayScale off.
    void SetFixedColor(TColor Value);
    bool ApplyFixedColorToRootOnly() const { return FApplyFixedColorToRootOnly; }
    void SetApplyFixedColorToRootOnly(bool Value);
    bool GrayScale() const { return FGrayScale; }
    // Grey on clears FixedColor to clDefault.
    void SetGrayScale(bool Value);
    TColor AntiAliasColor() const { return FAntiAliasColor; }
    void SetAntiAliasColor(TColor Value);
    Byte Opacity() const { return FOpacity; }
    void SetOpacity(Byte Value);

private:
    friend class TSVGIconItems;  // reports a change of every item through Change
    // Stores a changed Value in Field, runs Then, and tells the image lists
    // once, inside an update of the items.
    template <class T, class TThen>
    void Store(T& Field, const T& Value, TThen Then);

    std::unique_ptr<TSVGIconItems> FSVGItems;
    TColor FFixedColor = clDefault;
    bool FApplyFixedColorToRootOnly = false;
    bool FGrayScale = false;
    TColor FAntiAliasColor = clBtnFace;
    Byte FOpacity = 255;
};

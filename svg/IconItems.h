// The icons of an SVG icon collection: each a named SVG document with its
// own colour settings, which win over the collection's where they are set.
#pragma once

#include "frame/Classes.h"
#include "frame/Graphics.h"
#include "frame/Messaging.h"
#include "svg/Interfaces.h"

// Sent through the default message manager, with the item collection as
// sender, whenever the items change.
class TSVGItemsUpdateMessage : public TMessageBase {};

class TSVGIconItem : public TCollectionItem {
public:
    explicit TSVGIconItem(TCollection* Collection);

    // From another item: the names and colours, then its source (parsed).
    void Assign(TPersistent* Source) override;
    // IconName, or "SVGIconItem" when it is empty.
    String DisplayName() const override;

    // A new 32-bit bitmap of AWidth x AHeight: the background colour with the
    // icon blended on it, centred at its proportions.
    std::unique_ptr<TBitmap> GetBitmap(int32_t AWidth, int32_t AHeight, TColor AFixedColor, bool AApplyToRootOnly,
                                       Byte AOpacity, bool AGrayScale, TColor AAntiAliasColor);
    // The document's colour, grey and opacity settings from the given ones
    // and the item's own.
    void ApplyAttributesToInterface(TColor AFixedColor, bool AApplyToRootOnly, Byte AOpacity, bool AGrayScale);

    const String& IconName() const { return FIconName; }
    void SetIconName(const String& Value);
    // The parts of IconName after and before its first backslash.
    String Name() const;
    void SetName(const String& Value);
    String Category() const;
    void SetCategory(const String& Value);
    const ISVGPtr& SVG() const { return FSVG; }
    // EArgumentException for no document.
    void SetSVG(const ISVGPtr& Value);
    const String& SVGText() const { return FSVG->GetSource(); }
    // Parses a changed text at once: ESVGException when it does not load.
    void SetSVGText(const String& Value);
    TColor FixedColor() const { return FFixedColor; }
    // A colour other than clDefault switches GrayScale off.
    void SetFixedColor(TColor Value);
    bool ApplyFixedColorToRootOnly() const { return FApplyFixedColorToRootOnly; }
    void SetApplyFixedColorToRootOnly(bool Value);
    TColor AntiAliasColor() const { return FAntiAliasColor; }
    void SetAntiAliasColor(TColor Value);
    bool GrayScale() const { return FGrayScale; }
    // Grey on clears FixedColor to clDefault.
    void SetGrayScale(bool Value);

private:
    // Stores a changed Value in Field, runs Then and reports the item changed.
    template <class T, class TThen>
    void Store(T& Field, const T& Value, TThen Then) {
        if (Field == Value) return;
        Field = Value;
        Then();
        Changed(false);
    }
    template <class T>
    void Store(T& Field, const T& Value) {
        Store(Field, Value, [] {});
    }
    void SetNameParts(const String& ACategory, const String& AName);

    String FIconName;
    ISVGPtr FSVG;
    TColor FFixedColor = clDefault;
    bool FApplyFixedColorToRootOnly = false;
    TColor FAntiAliasColor = clBtnFace;
    bool FGrayScale = false;
};

class TSVGIconItems : public TCollection {
public:
    explicit TSVGIconItems(TPersistent* AOwner);

    TSVGIconItem* Add() { return static_cast<TSVGIconItem*>(TCollection::Add()); }
    // EListError outside 0..Count-1.
    TSVGIconItem* GetItem(int32_t Index) const { return static_cast<TSVGIconItem*>(Items(Index)); }
    // Another item collection's items, copied; nothing without an owner.
    void Assign(TPersistent* Source) override;

protected:
    void Update(TCollectionItem* Item) override;

private:
    TPersistent* FOwner;
};

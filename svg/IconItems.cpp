/*
 * Holds icons as collection items, each with an SVG document and its own colour settings, and
 * draws them to bitmaps. GetBitmap writes the merged settings of item and caller into the document
 * before painting, so the document carries the state of the last draw. Setters do nothing for an
 * equal value and otherwise report through Changed; the collection's Update sends messages for the
 * item list and then for an owning image collection.
 */
#include "svg/IconItems.h"

#include "frame/SysUtils.h"

#include "svg/IconImageCollection.h"

// ---- TSVGIconItem ------------------------------------------------------------

TSVGIconItem::TSVGIconItem(TCollection* Collection) : TCollectionItem(Collection), FSVG(SharedSvgFactory()->NewSvg()) {}

// Copies the source text, not the document pointer, so the two items do not share the paint
// settings that ApplyAttributesToInterface writes.
void TSVGIconItem::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TSVGIconItem*>(Source);
    if (!Other) return TCollectionItem::Assign(Source);
    FIconName = Other->FIconName;
    FFixedColor = Other->FFixedColor;
    FApplyFixedColorToRootOnly = Other->FApplyFixedColorToRootOnly;
    FAntiAliasColor = Other->FAntiAliasColor;
    FGrayScale = Other->FGrayScale;
    FSVG->SetSource(Other->SVGText());
}

String TSVGIconItem::DisplayName() const { return FIconName.empty() ? String(L"SVGIconItem") : FIconName; }

void TSVGIconItem::ApplyAttributesToInterface(TColor AFixedColor, bool AApplyToRootOnly, Byte AOpacity,
                                              bool AGrayScale) {
    // The item's colour and its root-only flag win as a pair: with clRed and false here, a
    // caller's clBlue and true are both ignored.
    const bool Own = FFixedColor != clDefault;
    FSVG->SetFixedColor(Own ? FFixedColor : AFixedColor);
    FSVG->SetApplyFixedColorToRootOnly(Own ? FApplyFixedColorToRootOnly : AApplyToRootOnly);
    // Either side can switch grey on; an item cannot refuse the caller's grey.
    FSVG->SetGrayScale(AGrayScale || FGrayScale);
    FSVG->SetOpacity(AOpacity / 255.0f);
}

std::unique_ptr<TBitmap> TSVGIconItem::GetBitmap(int32_t AWidth, int32_t AHeight, TColor AFixedColor,
                                                 bool AApplyToRootOnly, Byte AOpacity, bool AGrayScale,
                                                 TColor AAntiAliasColor) {
    ApplyAttributesToInterface(AFixedColor, AApplyToRootOnly, AOpacity, AGrayScale);
    // clBtnFace, the field's default, counts as not set and gives way to the caller's colour.
    const TColor Background = FAntiAliasColor == clBtnFace ? AAntiAliasColor : FAntiAliasColor;
    auto Result = std::make_unique<TBitmap>(AWidth, AHeight);
    TCanvas* Canvas = Result->Canvas();
    Canvas->Brush()->SetColor(ColorToRGB(Background));
    // The fill must come first, because PaintToDc blends onto what the canvas already holds.
    Canvas->FillRect({0, 0, AWidth, AHeight});
    FSVG->PaintToDc(Canvas->Handle(), {0, 0, float(AWidth), float(AHeight)}, true);
    return Result;
}

void TSVGIconItem::SetIconName(const String& Value) { Store(FIconName, Value); }

String TSVGIconItem::Name() const {
    // "arrows\left\small" has the name "left\small" and the category "arrows".
    const size_t Slash = FIconName.find(L'\\');
    return Slash == String::npos ? FIconName : FIconName.substr(Slash + 1);
}

String TSVGIconItem::Category() const {
    const size_t Slash = FIconName.find(L'\\');
    return Slash == String::npos ? String() : FIconName.substr(0, Slash);
}

void TSVGIconItem::SetNameParts(const String& ACategory, const String& AName) {
    SetIconName(ACategory.empty() ? AName : ACategory + L"\\" + AName);
}

void TSVGIconItem::SetName(const String& Value) { SetNameParts(Category(), Value); }

void TSVGIconItem::SetCategory(const String& Value) { SetNameParts(Value, Name()); }

void TSVGIconItem::SetSVG(const ISVGPtr& Value) {
    // Other methods use FSVG without a null check, so null must not get in.
    if (!Value) throw EArgumentException(L"An SVG icon item needs a document");
    Store(FSVG, Value);
}

void TSVGIconItem::SetSVGText(const String& Value) {
    if (Value == FSVG->GetSource()) return;
    FSVG->SetSource(Value);
    Changed(false);
}

void TSVGIconItem::SetFixedColor(TColor Value) {
    // The lambda runs before Changed, so whoever is notified already sees colour and grey in
    // agreement.
    Store(FFixedColor, Value, [this] {
        if (FFixedColor != clDefault) FGrayScale = false;
    });
}

void TSVGIconItem::SetApplyFixedColorToRootOnly(bool Value) { Store(FApplyFixedColorToRootOnly, Value); }

void TSVGIconItem::SetAntiAliasColor(TColor Value) { Store(FAntiAliasColor, Value); }

void TSVGIconItem::SetGrayScale(bool Value) {
    Store(FGrayScale, Value, [this] {
        if (FGrayScale) FFixedColor = clDefault;
    });
}

// ---- TSVGIconItems -----------------------------------------------------------

TSVGIconItems::TSVGIconItems(TPersistent* AOwner)
    : TCollection([](TCollection* C) { return new TSVGIconItem(C); }), FOwner(AOwner) {}

void TSVGIconItems::Assign(TPersistent* Source) {
    if (FOwner) TCollection::Assign(Source);
}

void TSVGIconItems::Update(TCollectionItem* Item) {
    TCollection::Update(Item);
    TMessageManager::DefaultManager().Send(this, TSVGItemsUpdateMessage());
    auto* Collection = dynamic_cast<TSVGIconImageCollection*>(FOwner);
    if (!Collection) return;
    // A null Item means the collection changed as a whole.
    if (!Item) return Collection->Change();
    const String& Name = static_cast<TSVGIconItem*>(Item)->IconName();
    TMessageManager::DefaultManager().Send(Collection,
                                           TImageCollectionChangedMessage(Collection, Item->Index(), Name, Name));
}

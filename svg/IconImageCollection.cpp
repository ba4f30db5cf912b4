/*
 * Holds the icon items with the settings shared by them, and renders an icon either as a bitmap,
 * passing the settings to the item, or straight onto a canvas, configuring the icon's SVG itself.
 * Each setter goes through Store, which wraps the change in one update of the items. A fixed
 * colour and grey exclude each other here too, so setting one clears the other.
 */
#include "svg/IconImageCollection.h"

namespace {

// Lower-cases A-Z only.
String AsciiLower(String S) {
    for (Char& C : S)
        if (C >= L'A' && C <= L'Z') C = Char(C + (L'a' - L'A'));
    return S;
}

}  // namespace

TSVGIconImageCollection::TSVGIconImageCollection(TComponent* AOwner)
    : TCustomImageCollection(AOwner), FSVGItems(std::make_unique<TSVGIconItems>(this)) {}

String TSVGIconImageCollection::GetNameByIndex(int32_t AIndex) const {
    return IsIndexAvailable(AIndex) ? FSVGItems->GetItem(AIndex)->IconName() : String();
}

int32_t TSVGIconImageCollection::GetIndexByName(const String& AName) const {
    const String Wanted = AsciiLower(AName);
    for (int32_t I = 0; I < Count(); ++I)
        if (AsciiLower(FSVGItems->GetItem(I)->IconName()) == Wanted) return I;
    return -1;
}

std::unique_ptr<TBitmap> TSVGIconImageCollection::GetBitmap(int32_t AIndex, int32_t AWidth, int32_t AHeight) {
    if (!IsIndexAvailable(AIndex)) return nullptr;
    return FSVGItems->GetItem(AIndex)->GetBitmap(AWidth, AHeight, FFixedColor, FApplyFixedColorToRootOnly, FOpacity,
                                                 FGrayScale, FAntiAliasColor);
}

void TSVGIconImageCollection::Draw(TCanvas* ACanvas, const TRect& ARect, int32_t AIndex, bool AProportional) {
    TSVGIconItem* Item = FSVGItems->GetItem(AIndex);
    ISVG& Svg = *Item->SVG();
    // An item's own colour brings its own root-only flag; otherwise both come from the collection,
    // never one from each.
    const bool Own = Item->FixedColor() != clDefault;
    Svg.SetApplyFixedColorToRootOnly(Own ? Item->ApplyFixedColorToRootOnly() : FApplyFixedColorToRootOnly);
    Svg.SetFixedColor(Own ? Item->FixedColor() : FFixedColor);
    // Grey comes after the colour because in TRaster32SVG the later setting wins: grey clears a
    // fixed colour, and a colour set afterwards would switch grey off.
    Svg.SetGrayScale(Item->GrayScale() || FGrayScale);
    Svg.SetOpacity(1.0f);
    Svg.PaintToDc(ACanvas->Handle(), {float(ARect.left), float(ARect.top), float(ARect.right), float(ARect.bottom)},
                  AProportional);
}

void TSVGIconImageCollection::Assign(TPersistent* Source) {
    if (auto* Other = dynamic_cast<TSVGIconImageCollection*>(Source)) {
        FFixedColor = Other->FFixedColor;
        FApplyFixedColorToRootOnly = Other->FApplyFixedColorToRootOnly;
        FGrayScale = Other->FGrayScale;
        FOpacity = Other->FOpacity;
        FSVGItems->Assign(Other->FSVGItems.get());
    } else if (auto* Items = dynamic_cast<TSVGIconItems*>(Source)) {
        FSVGItems->Assign(Items);
    } else {
        TCustomImageCollection::Assign(Source);
    }
}

template <class T, class TThen>
void TSVGIconImageCollection::Store(T& Field, const T& Value, TThen Then) {
    if (Field == Value) return;
    FSVGItems->BeginUpdate();
    // Runs at scope exit, so the update is closed even when Then throws.
    TFinally Done([this] { FSVGItems->EndUpdate(); });
    Field = Value;
    // Then runs after the store because it tests the new value, and it writes the other field
    // directly, which keeps both changes in one update.
    Then();
}

void TSVGIconImageCollection::SetFixedColor(TColor Value) {
    Store(FFixedColor, Value, [this] {
        if (FFixedColor != clDefault) FGrayScale = false;
    });
}

void TSVGIconImageCollection::SetApplyFixedColorToRootOnly(bool Value) {
    Store(FApplyFixedColorToRootOnly, Value, [] {});
}

void TSVGIconImageCollection::SetGrayScale(bool Value) {
    Store(FGrayScale, Value, [this] {
        // Turning grey off does not bring the earlier colour back.
        if (FGrayScale) FFixedColor = clDefault;
    });
}

void TSVGIconImageCollection::SetAntiAliasColor(TColor Value) {
    Store(FAntiAliasColor, Value, [] {});
}

void TSVGIconImageCollection::SetOpacity(Byte Value) {
    Store(FOpacity, Value, [] {});
}

/*
 * Reads pictures and other boxes that stand in text from their attributes and styles, works out
 * their sizes and builds the areas of image maps. A constructor takes the attributes,
 * ProcessProperties lets style values replace them, and CalcSize turns pixels, percentages and
 * natural proportions into the client size. DrawInline records the place that PtInDrawRect tests,
 * and PtInImage searches a list with that test. A picture enters itself by name in its document's
 * list, and its destructor leaves that list and others that may point to it. AddArea gathers an
 * area's shape and numbers, and keeps only areas that pass AreaBounds.
 */
#include "html/layout/Objects.h"

#include <algorithm>
#include <cstdlib>

#include "frame/SysUtils.h"
#include "html/css/BoxValues.h"
#include "html/layout/Document.h"
#include "html/layout/Lengths.h"
#include "html/pictures/ImageCache.h"

// ---- Floating objects -----------------------------------------------------------------

TFloatingObj::TFloatingObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop)
    : TBlockBase(Parent, Position, L, Prop) {
    StartCurs = Position;
}

TFloatingObj::TFloatingObj(TCellBasic* Parent, const TFloatingObj& Source)
    : TBlockBase(Parent, Source),
      VertAlign(Source.VertAlign),
      HSpaceL(Source.HSpaceL),
      HSpaceR(Source.HSpaceR),
      VSpaceT(Source.VSpaceT),
      VSpaceB(Source.VSpaceB),
      PercentWidth(Source.PercentWidth),
      PercentHeight(Source.PercentHeight),
      DrawYY(Source.DrawYY),
      DrawXX(Source.DrawXX) {
    StartCurs = Source.StartCurs;
}

// An absolute or fixed object takes no height from the flow, so what follows it does not move
// down.
int32_t TFloatingObj::DrawLogic1(ThtMeasuringCanvas*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                 TIndentManager&, int32_t&, int32_t&) {
    return FPositioning == posAbsolute || FPositioning == posFixed ? 0 : SectionHeight;
}

int32_t TFloatingObj::Draw1(TCanvas*, const TRect&, TIndentManager&, int32_t, int32_t, int32_t) { return ContentBot; }

TFloatingObjList::TFloatingObjList(TCellBasic* Parent, const TFloatingObjList* T2) {
    for (int32_t I = 0; T2 && I < T2->Count(); ++I)
        Add(static_cast<TFloatingObj*>((*T2)[I]->CreateCopy(Parent).release()));
}

// The first picture under the point in list order wins; IX and IY come from its PtInDrawRect.
// MapItem is written only when UMap comes back true, and on false the map and picture results keep
// what the caller had.
bool TFloatingObjList::PtInImage(int32_t X, int32_t Y, int32_t& IX, int32_t& IY, int32_t& Posn, bool& AMap,
                                 bool& UMap, TMapItem*& MapItem, TImageObj*& ImageObj) const {
    for (TFloatingObj* Item : FItems) {
        auto* Image = dynamic_cast<TImageObj*>(Item);
        if (!Image || !Image->PtInDrawRect(X, Y, IX, IY)) continue;
        AMap = Image->IsMap;
        Posn = Image->StartCurs;
        ImageObj = Image;
        UMap = false;
        if (Image->UseMap && Image->Document()) {
            const ThtMap& Maps = Image->Document()->MapList;
            // MapName was put in capitals by the constructor and the comparison is exact, so a
            // map's own name must be in capitals too. The first match ends the loop.
            for (int32_t I = 0; I < Maps.Count() && !UMap; ++I)
                if (Maps[I]->MapName == Image->MapName) {
                    MapItem = Maps[I];
                    UMap = true;
                }
        }
        return true;
    }
    return false;
}

// ---- Sizeable objects -----------------------------------------------------------------

namespace {

bool HasPercent(const String& S) { return S.find(L'%') != String::npos; }

int32_t PixelsPerInchOf(const THtmlNode& Node) {
    return Node.Document() ? Node.Document()->PixelsPerInch() : DefaultPixelsPerInch;
}

bool IsPercentText(const Variant& V) { return VarIsText(V) && HasPercent(V.AsString()); }

// A WIDTH or HEIGHT attribute: CSS pixels, or a percentage within 0..100.
void ReadSizeAttribute(const TAttribute& A, int32_t PixelsPerInch, int32_t& Value, bool& Percent) {
    // The percent sign is looked for in the text, while the number comes from Value. "50%" gives
    // 50 and Percent true, and "150%" changes neither result. A pixel size of 0 or less passes
    // unscaled and counts as not given in CalcSize.
    if (!HasPercent(A.Name)) {
        Value = A.Value > 0 ? ClampPageLength(CssPixelsToDevice(A.Value, PixelsPerInch)) : A.Value;
    } else if (A.Value >= 0 && A.Value <= 100) {
        Value = A.Value;
        Percent = true;
    }
}

}  // namespace

TSizeableObj::TSizeableObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop)
    : TFloatingObj(Parent, Position, L, Prop) {
    // -1 means not given, so that a spacing of 0 can still be told from a missing one.
    int32_t HSpace = -1, VSpace = -1;
    const int32_t PixelsPerInch = PixelsPerInchOf(*this);
    const auto Space = [&](const TAttribute& A) {
        // The sign is dropped and the value capped before scaling: -60 becomes 40 CSS pixels.
        // llabs works in 64 bits, where the absolute value of the lowest 32-bit number fits.
        return CssPixelsToDevice(static_cast<int32_t>(std::min<int64_t>(std::llabs(A.Value), 40)), PixelsPerInch);
    };
    for (int32_t I = 0; L && I < L->Count(); ++I) {
        const TAttribute& A = *(*L)[I];
        switch (A.Which) {
        case AlignSy: {
            const String Align = UpperCase(Trim(A.Name));
            if (Align == L"TOP")
                VertAlign = aTop;
            else if (Align == L"MIDDLE" || Align == L"ABSMIDDLE")
                VertAlign = aMiddle;
            else if (Align == L"LEFT" || Align == L"RIGHT") {
                VertAlign = aNone;
                FFloating = Align == L"LEFT" ? aLeft : aRight;
            }
            break;
        }
        case HeightSy:
            ReadSizeAttribute(A, PixelsPerInch, SpecHeight, PercentHeight);
            break;
        case WidthSy:
            ReadSizeAttribute(A, PixelsPerInch, SpecWidth, PercentWidth);
            break;
        case HSpaceSy:
            HSpace = Space(A);
            break;
        case VSpaceSy:
            VSpace = Space(A);
            break;
        default:
            break;
        }
    }
    if (VSpace >= 0) VSpaceT = VSpaceB = VSpace;
    if (HSpace >= 0) {
        HSpaceL = HSpaceR = HSpace;
    } else if (FDocument && FDocument->FUseQuirksMode) {
        // Old pages expect a little room between a float and its text.
        if (FFloating == aLeft) HSpaceR = 3;
        if (FFloating == aRight) HSpaceL = 3;
    }
}

TSizeableObj::TSizeableObj(TCellBasic* Parent) : TFloatingObj(Parent, 0, nullptr, nullptr) { NoBorder = true; }

std::unique_ptr<TSizeableObj> TSizeableObj::SimpleCreate(TCellBasic* Parent) {
    return std::unique_ptr<TSizeableObj>(new TSizeableObj(Parent));
}

// A copy's box values are all 0.
TSizeableObj::TSizeableObj(TCellBasic* Parent, const TSizeableObj& Source)
    : TFloatingObj(Parent, Source),
      ClientSizeKnown(Source.ClientSizeKnown),
      SpecWidth(Source.SpecWidth),
      SpecHeight(Source.SpecHeight),
      Title(Source.Title),
      NoBorder(Source.NoBorder),
      BorderWidth(Source.BorderWidth),
      FAlt(Source.FAlt),
      FClientHeight(Source.FClientHeight),
      FClientWidth(Source.FClientWidth) {}

std::unique_ptr<THtmlNode> TSizeableObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TSizeableObj>(Parent, *this);
}

// Style values win over those of the attributes; what the style leaves unset stays as the
// constructor read it. The em and ex sizes have to be stored before KeptBoxValues, which converts
// with them.
void TSizeableObj::ProcessProperties(const TProperties* Prop) {
    if (!Prop) return;
    const auto ApplyFloat = [&](bool AlignToo) {
        ThtAlignmentStyle Align;
        if (Prop->GetVertAlign(Align)) VertAlign = Align;
        if (Prop->GetFloat(Align) && Align != aNone) {
            if (AlignToo) VertAlign = aNone;
            FFloating = Align;
        }
    };
    ApplyFloat(true);
    if (Title.empty()) Title = Prop->PropTitle;
    FEmSize = Prop->EmSize();
    FExSize = Prop->ExSize();
    // A base of 200 brings a percentage p back as 2p pixels.
    TObjectBoxValues Own;
    const TObjectBoxValues& Boxes = KeptBoxValues(*Prop, 200, BorderWidth, Own);
    // Copied at once, because Boxes may be the document's shared entry, which the next object with
    // other inputs overwrites.
    MargArray = Boxes.Pixels;
    const auto Spacing = [&](ThtPropertyIndex Margin, int32_t& Space) {
        if (MargArray[Margin] != UnsetSentinel) Space = MargArray[Margin];
    };
    Spacing(MarginLeft, HSpaceL);
    Spacing(MarginRight, HSpaceR);
    Spacing(MarginTop, VSpaceT);
    Spacing(MarginBottom, VSpaceB);
    // An unset size leaves the attribute's in force. A width of 50% comes back as 100 from the
    // base of 200, and MulDiv(100, 100, 200) makes it 50 again.
    const auto Size = [&](ThtPropertyIndex Index, bool ReadPercent, bool& Percent, int32_t& Value) {
        if (MargArray[Index] == UnsetSentinel) return;
        Percent = false;
        if (MargArray[Index] == AutoSentinel) return;
        Percent = ReadPercent;
        Value = Percent ? MulDiv(MargArray[Index], 100, 200) : ClampPageLength(MargArray[Index]);
    };
    Size(piWidth, Boxes.PercentWidth, PercentWidth, SpecWidth);
    Size(piHeight, Boxes.PercentHeight, PercentHeight, SpecHeight);
    // The first pass cleared the alignment of a float; this one puts back a vertical alignment the
    // style itself sets.
    ApplyFloat(false);
    if (Prop->BorderStyleNotBlank()) {
        NoBorder = true;
        BorderWidth = 0;
    }
}

// The document keeps the values worked out last, and they serve again when every input is the
// same. Without a document they go into the caller's Own, so the returned reference lives only as
// long as that.
const TObjectBoxValues& TFloatingObj::KeptBoxValues(const TProperties& Prop, int32_t BaseWidth, int32_t BorderWidth,
                                                    TObjectBoxValues& Own) const {
    const int32_t PixelsPerInch = PixelsPerInchOf(*this);
    TObjectBoxValues& Boxes = FDocument ? FDocument->LastObjectBoxes : Own;
    if (Boxes.Fit(&Prop, FEmSize, FExSize, BaseWidth, BorderWidth, PixelsPerInch)) return Boxes;
    // Prop is kept with the values only when it is the node's own kept entry.
    Boxes = {
        {&Prop == FProperties.get() ? FProperties : nullptr, FEmSize, FExSize, PixelsPerInch}, BaseWidth, BorderWidth};
    ThtVMarginArray Raw;
    Prop.GetVMarginArray(Raw);
    ConvertInlineBoxArray(Raw, BaseWidth, 200, FEmSize, FExSize, BorderWidth, Boxes.Pixels, PixelsPerInch);
    // Once converted, a percentage is a plain pixel number, so the raw text has to tell.
    Boxes.PercentWidth = IsPercentText(Raw[piWidth]);
    Boxes.PercentHeight = IsPercentText(Raw[piHeight]);
    return Boxes;
}

void TSizeableObj::SetAlt(int32_t, const String& Value) {
    FAlt = Value;
    while (!FAlt.empty() && (FAlt.back() == L'\r' || FAlt.back() == L'\n')) FAlt.pop_back();
}

namespace {

// A size derived from another through the natural proportions; a natural
// size of 0 derives 0, not MulDiv's -1.
int32_t Proportional(int32_t Size, int32_t Numerator, int32_t Denominator) {
    return std::max(0, MulDiv(Size, Numerator, Denominator));
}

}  // namespace

// The style's limits are resolved against the available space first, then width and height come
// from the first case that applies. ClientSizeKnown tells whether the result holds for later
// layouts too; the two percent cases do not set it.
void TSizeableObj::CalcSize(int32_t AvailW, int32_t AvailH, int32_t NatW, int32_t NatH, bool IntrinsicKnown) {
    ThtVMarginArray Raw;
    if (FProperties) {
        FProperties->GetVMarginArray(Raw);
    } else {
        for (ThtPropertyIndex Index : {piMinWidth, piMaxWidth, piMinHeight, piMaxHeight}) Raw[Index] = UnsetSentinel;
    }
    ConvertInlineBoxArray(Raw, AvailW, AvailH, FEmSize, FExSize, BorderWidth, MargArray, PixelsPerInchOf(*this));
    // The minimum wins over the maximum.
    const auto Clamp = [&](int32_t V, ThtPropertyIndex MinIndex, ThtPropertyIndex MaxIndex) {
        // A limit of 0 or less does not apply. With V 300, a maximum of 200 and a minimum of 250,
        // V goes to 200 and then to 250.
        if (MargArray[MaxIndex] > 0) V = std::min(V, MargArray[MaxIndex]);
        if (MargArray[MinIndex] > 0) V = std::max(V, MargArray[MinIndex]);
        return V;
    };
    const auto ClampW = [&](int32_t V) { return Clamp(V, piMinWidth, piMaxWidth); };
    const auto ClampH = [&](int32_t V) { return Clamp(V, piMinHeight, piMaxHeight); };
    int32_t W, H;
    if (PercentWidth) {
        // A height not given follows the width after its limits: half of 600 is 300, a maximum of
        // 200 makes it 200, and a natural 400 by 100 then gives a height of 50.
        W = ClampW(MulDiv(AvailW, SpecWidth, 100));
        H = SpecHeight <= 0 ? Proportional(W, NatH, NatW)
            : PercentHeight ? MulDiv(AvailH, SpecHeight, 100)
                            : SpecHeight;
        H = ClampH(H);
    } else if (PercentHeight) {
        H = ClampH(MulDiv(AvailH, SpecHeight, 100));
        W = ClampW(SpecWidth <= 0 ? Proportional(H, NatW, NatH) : SpecWidth);
    } else if (SpecWidth > 0 && SpecHeight > 0) {
        // No natural size is needed, so the result can be final even while IntrinsicKnown is
        // false.
        H = ClampH(SpecHeight);
        W = ClampW(SpecWidth);
        ClientSizeKnown = true;
    } else if (SpecHeight > 0) {
        H = ClampH(SpecHeight);
        W = ClampW(Proportional(H, NatW, NatH));
        // The missing side comes from the natural proportions, so it can change until those are
        // known.
        ClientSizeKnown = IntrinsicKnown;
    } else if (SpecWidth > 0) {
        W = ClampW(SpecWidth);
        H = ClampH(Proportional(W, NatH, NatW));
        ClientSizeKnown = IntrinsicKnown;
    } else {
        ConstrainReplacedSize(NatW, NatH, MargArray[piMinWidth], MargArray[piMaxWidth], MargArray[piMinHeight],
                              MargArray[piMaxHeight], W, H);
        ClientSizeKnown = IntrinsicKnown;
    }
    SetClientWidth(W);
    SetClientHeight(H);
    // A limit in percent depends on the available width of each layout.
    if (ClientSizeKnown)
        for (ThtPropertyIndex Index : {piMinWidth, piMaxWidth, piMinHeight, piMaxHeight})
            if (IsPercentText(Raw[Index])) ClientSizeKnown = false;
}

bool TSizeableObj::PtInDrawRect(int32_t X, int32_t Y, int32_t& IX, int32_t& IY) const {
    if (DrawRect.left != NotLaidOut) return TSectionBase::PtInDrawRect(X, Y, IX, IY);
    // Without a laid-out DrawRect the place recorded by DrawInline counts, less the border on both
    // sides: with a client width of 100 and a BorderWidth of 2, a DX from 0 to 95 hits. The 64-bit
    // differences cannot overflow.
    const int64_t DX = int64_t{X} - DrawXX, DY = int64_t{Y} - DrawYY;
    if (DX < 0 || DX >= int64_t{ClientWidth()} - 2 * BorderWidth || DY < 0 ||
        DY >= int64_t{ClientHeight()} - 2 * BorderWidth)
        return false;
    IX = static_cast<int32_t>(DX);
    IY = static_cast<int32_t>(DY);
    return true;
}

void TSizeableObj::DrawInline(TCanvas*, int32_t X, int32_t Y, int32_t, TFontObj*) {
    if (IsPrintCopy()) return;
    DrawXX = X;
    DrawYY = Y;
}

// ---- Pictures --------------------------------------------------------------------------

TImageObj::TImageObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop)
    : TSizeableObj(Parent, Position, L, Prop) {
    // TITLE is applied after the loop, because ALT writes Title as well; so TITLE wins whichever
    // comes first.
    const TAttribute* TitleAttribute = nullptr;
    for (int32_t I = 0; L && I < L->Count(); ++I) {
        const TAttribute& A = *(*L)[I];
        switch (A.Which) {
        case ActiveSy:
            FHoverImage = true;
            break;
        case AltSy:
            SetAlt(A.CodePage, A.Name);
            Title = FAlt;
            break;
        case BorderSy:
            BorderWidth = std::clamp(A.Value, 0, 10);
            break;
        case IsMapSy:
            IsMap = true;
            break;
        case NameSy:
            if (FDocument && FDocument->IDNameList()) FDocument->IDNameList()->AddObject(A.Name, this);
            break;
        case SrcSy:
            FSource = Trim(A.Name);
            break;
        case TranspSy:
            Transparent = itrLLCorner;
            break;
        case UseMapSy:
            UseMap = true;
            MapName = UpperCase(Trim(A.Name));
            // "#Menu" becomes "MENU"; a lone "#" stays as it is.
            if (MapName.size() > 1 && MapName[0] == L'#') MapName.erase(0, 1);
            break;
        case TitleSy:
            TitleAttribute = &A;
            break;
        default:
            break;
        }
    }
    // The style's border counts only when it gives both a style and a width.
    NoBorder = BorderWidth == 0 && !(Prop && Prop->HasBorderStyle() && Prop->HasBorderWidth());
    if (TitleAttribute) Title = TitleAttribute->Name;
}

TImageObj::TImageObj(TCellBasic* Parent) : TSizeableObj(Parent) {}

std::unique_ptr<TImageObj> TImageObj::SimpleCreate(TCellBasic* Parent, const String& AnURL) {
    std::unique_ptr<TImageObj> Result(new TImageObj(Parent));
    Result->FSource = AnURL;
    return Result;
}

// A copy shows the same picture; the clone and the cache's use stay the
// original's.
TImageObj::TImageObj(TCellBasic* Parent, const TImageObj& Source)
    : TSizeableObj(Parent, Source),
      OrigImage(Source.OrigImage),
      Transparent(Source.Transparent),
      AltHeight(Source.AltHeight),
      AltWidth(Source.AltWidth),
      ObjHeight(Source.ObjHeight),
      ObjWidth(Source.ObjWidth),
      IsMap(Source.IsMap),
      UseMap(Source.UseMap),
      MapName(Source.MapName),
      Swapped(Source.Swapped),
      Missing(Source.Missing),
      FSource(Source.FSource),
      FImage(Source.FImage),
      FHover(Source.FHover),
      FHoverImage(Source.FHoverImage) {}

TImageObj::~TImageObj() {
    // A print copy has no cache use of its own to give back.
    if (!FDocument || IsPrintCopy()) return;
    if (TIDObjectList* IDs = FDocument->IDNameList())
        for (int32_t I = IDs->Count() - 1; I >= 0; --I)
            if (IDs->Objects(I) == this) IDs->Delete(I);
    if (!FSource.empty() && OrigImage && FDocument->ImageCache)
        FDocument->ImageCache->DecUsage(UpperCase(Trim(FSource)));
    if (FDocument->ActiveImage == this) FDocument->ActiveImage = nullptr;
    for (int32_t I = FDocument->MissingImages.Count() - 1; I >= 0; --I)
        if (FDocument->MissingImages.Objects(I) == this) FDocument->MissingImages.Delete(I);
    // Done while FOwnImage still exists: members are destroyed only after this body, and AniList
    // would be left with a dangling pointer.
    if (FOwnImage) std::erase(FDocument->AniList, FOwnImage.get());
}

std::unique_ptr<THtmlNode> TImageObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TImageObj>(Parent, *this);
}

#ifndef _WIN32
// Only a GIF picture follows the mouse, and GIF pictures are made on
// Windows only.
void TImageObj::SetHover(ThtHover) {}
#endif

// ---- Image maps ------------------------------------------------------------------------

namespace {

// A decimal token within 32 bits, else 0.
int32_t CoordValue(const String& Token) {
    // A sign counts only with something after it; a lone "-" falls through to the digit check and
    // gives 0.
    size_t I = Token.size() > 1 && (Token[0] == L'-' || Token[0] == L'+') ? 1 : 0;
    if (I == Token.size()) return 0;
    int64_t Value = 0;
    for (; I < Token.size(); ++I) {
        // One odd character voids the whole token: "12px" and "10.5" give 0, not 12 or 10.
        if (Token[I] < L'0' || Token[I] > L'9') return 0;
        Value = Value * 10 + (Token[I] - L'0');
        // One more than INT32_MAX may pass here, as -2147483648 needs it; the last line turns the
        // positive one into 0. Stopping here also keeps Value from overflowing.
        if (Value > int64_t{INT32_MAX} + 1) return 0;
    }
    if (Token[0] == L'-') Value = -Value;
    return Value < INT32_MIN || Value > INT32_MAX ? 0 : static_cast<int32_t>(Value);
}

int32_t ClampToGdi(int64_t V) { return static_cast<int32_t>(std::clamp<int64_t>(V, -GdiCoordLimit, GdiCoordLimit)); }

}  // namespace

// A run of separators counts as one, but a leading one yields an empty token and so a 0: ",5"
// gives 0 and 5, "10,,20 30" gives 10, 20 and 30. Bad tokens stay as 0, which keeps later numbers
// in their places, and the list ends at MaxAreaCoords.
std::vector<int32_t> ParseAreaCoords(const String& Value) {
    std::vector<int32_t> Coords;
    const auto IsSeparator = [](Char C) { return C == L',' || C == L' '; };
    size_t I = 0;
    while (I < Value.size() && static_cast<int32_t>(Coords.size()) < MaxAreaCoords) {
        size_t End = I;
        while (End < Value.size() && !IsSeparator(Value[End])) ++End;
        Coords.push_back(CoordValue(Value.substr(I, End - I)));
        for (I = End; I < Value.size() && IsSeparator(Value[I]);) ++I;
    }
    return Coords;
}

bool AreaBounds(TAreaShape Shape, const std::vector<int32_t>& Coords, TRect& Bounds) {
    const auto C = [&](size_t I) { return int64_t{Coords[I]}; };
    switch (Shape) {
    case asRect:
        if (Coords.size() < 4) return false;
        // Right and bottom are one past the given edge, as GDI leaves those edges out: 10,20,30,40
        // gives {10, 20, 31, 41}. The sums are made in 64 bits, so the largest numbers do not
        // overflow before they are clamped.
        Bounds = {ClampToGdi(C(0)), ClampToGdi(C(1)), ClampToGdi(C(2) + 1), ClampToGdi(C(3) + 1)};
        return true;
    case asCircle:
        if (Coords.size() < 3) return false;
        Bounds = {ClampToGdi(C(0) - C(2)), ClampToGdi(C(1) - C(2)), ClampToGdi(C(0) + C(2) + 1),
                  ClampToGdi(C(1) + C(2) + 1)};
        return true;
    case asPoly:
        // A polygon needs three points; Bounds stays as the caller set it.
        return Coords.size() >= 6;
    }
    return false;
}

void TMapItem::AddArea(const TAttributeList& Attrib) {
    auto Area = std::make_unique<TMapArea>();
    // Attributes come in any order, so shape and numbers are only collected in the loop and
    // checked together after it. Without a SHAPE the area is a rectangle.
    TAreaShape Shape = asRect;
    std::vector<int32_t> Coords;
    for (int32_t I = 0; I < Attrib.Count(); ++I) {
        const TAttribute& A = *Attrib[I];
        switch (A.Which) {
        case CoordsSy:
            Coords = ParseAreaCoords(Trim(A.Name));
            break;
        case HrefSy:
            Area->FHRef = A.Name;
            break;
        case NoHrefSy:
            Area->FHRef.clear();
            break;
        case ShapeSy: {
            // Four letters decide, so "circle" and "CIRC" are the same; other kinds leave Shape
            // unchanged.
            const String Kind = LowerCase(A.Name).substr(0, 4);
            if (Kind == L"circ")
                Shape = asCircle;
            else if (Kind == L"poly")
                Shape = asPoly;
            else if (Kind == L"rect")
                Shape = asRect;
            break;
        }
        case TargetSy:
            Area->FTarget = A.Name;
            break;
        case TitleSy:
            Area->FTitle = A.Name;
            break;
        default:
            break;
        }
    }
    TRect Bounds{0, 0, 0, 0};
    // An area with too few numbers is dropped, and its unique_ptr frees it.
    if (!AreaBounds(Shape, Coords, Bounds)) return;
#ifdef _WIN32
    // Off Windows an area has its numbers checked but no region.
    Area->FRegion = CreateAreaRegion(Shape, Bounds, Coords);
    if (!Area->FRegion) return;
#endif
    FAreas.Add(Area.release());
}

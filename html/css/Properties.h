// The CSS property values of one element, or of one rule of the style list:
// the property ids and their CSS names, the sentinels of the slots, the
// link-state font records, and TProperties with its inheritance, storing
// and typed getters. Layout reads the slots only through the getters.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "frame/Classes.h"
#include "frame/Types.h"
#include "frame/Variants.h"
#include "html/input/HtmlSymb.h"
#include "html/input/StyleTypes.h"
#include "html/input/StyleUn.h"

// ---- Property ids ---------------------------------------------------------------

// Ids up to piWhiteSpace are stored in the slots; the shorthands after it
// are expanded by the CSS reader and never stored.
enum ThtPropertyIndex {
    FontFamily, FontSize, FontStyle, FontWeight, TextAlign, TextDecoration, LetterSpacing, Color,
    BackgroundColor, BackgroundImage, BackgroundPosition, BackgroundRepeat, BackgroundAttachment, BoxSizing,
    MarginTop, MarginRight, MarginBottom, MarginLeft, PaddingTop, PaddingRight, PaddingBottom, PaddingLeft,
    BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth, BorderTopColor, BorderRightColor,
    BorderBottomColor, BorderLeftColor, BorderTopStyle, BorderRightStyle, BorderBottomStyle, BorderLeftStyle,
    piMinHeight, piMinWidth, piMaxHeight, piMaxWidth, piWidth, piHeight, piTop, piRight, piBottom, piLeft,
    BorderSpacingHorz, BorderSpacingVert, Visibility, LineHeight, VerticalAlign, Position, ZIndex,
    ListStyleType, ListStyleImage, Float, Clear, TextIndent, PageBreakBefore, PageBreakAfter, PageBreakInside,
    TextTransform, WordWrap, FontVariant, BorderCollapse, OverFlow, piDisplay, piEmptyCells, piWhiteSpace,
    MarginX, PaddingX, BorderWidthX, BorderX, BorderTX, BorderRX, BorderBX, BorderLX, FontX, BackgroundX,
    ListStyleX, BorderColorX, BorderStyleX, BorderSpacing
};
constexpr int32_t PropertyIndexCount = BorderSpacing + 1;
constexpr int32_t PropIndicesCount = piWhiteSpace + 1;  // the stored ids

using ThtPropertyArray = std::array<Variant, PropIndicesCount>;
using ThtPropIndexSet = TSet<ThtPropertyIndex, PropertyIndexCount>;

// The CSS name of every id, in id order.
extern const std::array<const wchar_t*, PropertyIndexCount> PropertyNames;
// PropertyNames[Index] as a string.
const String& PropertyName(ThtPropertyIndex Index);
// The id of a CSS property name in any case; false for an unknown name.
bool FindPropertyIndex(const String& Name, ThtPropertyIndex& Index);

// The box properties, BackgroundColor to BorderSpacingVert, indexed by
// their ids: as slot values before conversion, as pixels after.
template <class T>
class TMarginIndexed {
public:
    static constexpr ThtPropertyIndex Low = BackgroundColor, High = BorderSpacingVert;

    T& operator[](ThtPropertyIndex Index) { return FItems[static_cast<size_t>(Index - Low)]; }
    const T& operator[](ThtPropertyIndex Index) const { return FItems[static_cast<size_t>(Index - Low)]; }

private:
    std::array<T, High - Low + 1> FItems{};
};
using ThtVMarginArray = TMarginIndexed<Variant>;
using ThtMarginArray = TMarginIndexed<int32_t>;

// Markers stored in slots and in converted box values, besides
// UnsetSentinel (no value).
constexpr int32_t AutoSentinel = -12348765;             // "auto" after conversion
constexpr int32_t ParagraphMarginSentinel = -12348766;  // the default margin of paragraphs and lists

// ---- Fonts of links ---------------------------------------------------------------

struct ThtFontInfo {
    bool operator==(const ThtFontInfo&) const = default;

    String iName;
    double iSize = 0;  // points
    TFontStyles iStyle;
    TColor iColor = 0;
    TColor ibgColor = 0;
    TFontCharset iCharSet = 0;
    Variant iCharExtra;  // pixels as an integer, a CSS length text, or "normal"
    int32_t iWeight = 0;
};

// The fonts of a link: 0 plain, 1 visited, 2 hovered, 3 visited and hovered.
class TFontInfoArray : public TObject {
public:
    void Assign(const TFontInfoArray& Source) { Ar = Source.Ar; }

    std::array<ThtFontInfo, 4> Ar;
};

// ---- Properties -------------------------------------------------------------------

class TAttributeList;
class ThtFont;
class TNodePool;
class TProperties;
class TPropStack;
class TStyleList;

// What the properties ask of the font layer: the metrics of an element's
// font and the fonts of a link's four states. The font layer puts itself
// in place at start-up.
class IPropertyFonts {
public:
    virtual ~IPropertyFonts() = default;
    virtual int32_t EmSize(const TProperties& Prop) = 0;  // pixels
    virtual int32_t ExSize(const TProperties& Prop) = 0;
    // Fills Prop's link-state fonts (FIArray, which it may share with
    // other links); Index is Prop's place on its stack.
    virtual void AssignLinkFontInfos(TProperties& Prop, TStyleList* Styles, int32_t Index) = 0;
};

// The font layer in place: the font cache's, or the one a test put there.
IPropertyFonts& PropertyFonts();
// Puts Fonts in place (nullptr: the font cache's again) and returns what
// was there.
IPropertyFonts* SetPropertyFonts(IPropertyFonts* Fonts);
// The font cache's layer: metrics of TProperties::Font.
IPropertyFonts& SystemPropertyFonts();

class TProperties : public TObject, public std::enable_shared_from_this<TProperties> {
public:
    // Box slots unset, ZIndex 0, everything else empty.
    TProperties();
    TProperties(TPropStack* APropStack, bool AUseQuirksMode, int32_t APixelsPerInch);
    TProperties(bool AUseQuirksMode, int32_t APixelsPerInch);
    // TProperties(APropStack, AUseQuirksMode, APixelsPerInch) that then
    // takes Parent's values with Inherit(Tag, Parent).
    TProperties(TPropStack* APropStack, bool AUseQuirksMode, int32_t APixelsPerInch, const String& Tag,
                const TProperties& Parent);
    // A copy of everything but the important flags, with the source's ID.
    explicit TProperties(const TProperties& ASource);
    // Becomes what TProperties(Source) makes; the texts keep their storage
    // for reuse, and a slot that holds a copy of Source's already is not
    // written again.
    void CopyFrom(const TProperties& Source);
    TProperties& operator=(const TProperties&) = delete;
    ~TProperties() override;

    // A node reads the two alike: all but the ID and the font made when
    // asked are the same, each slot a copy of the other's
    // (Variant::Identical). Never with a style attribute's declarations or
    // link-state fonts.
    bool SameForNodes(const TProperties& Other) const;
    // Alike, an entry that has no font yet takes Alike's instead of looking
    // one up: alike entries describe the same font.
    void TakeFontOf(const TProperties& Alike) const {
        if (!TheFont) TheFont = Alike.TheFont;
    }
    // Font() makes the font again from the slots.
    void DropFont() { TheFont.reset(); }

    // A copy that carries the important flags too; its block from Pool
    // when one is given.
    std::shared_ptr<TProperties> Clone(TNodePool* Pool = nullptr) const;
    // Becomes what TProperties(APropStack, AUseQuirksMode, APixelsPerInch,
    // Tag, Parent) makes, with a new ID; the texts keep their storage for
    // reuse, and each slot is written once.
    void Renew(TPropStack* APropStack, bool AUseQuirksMode, int32_t APixelsPerInch, const String& Tag,
               const TProperties& Parent);

    // The slots and the default point size of Source.
    void Copy(const TProperties& Source);
    // The slots, code page, default font name and point size of Source;
    // PropTag becomes "default".
    void CopyDefault(const TProperties& Source);
    // Takes the parent's values for an element named Tag.
    void Inherit(const String& Tag, const TProperties& Source);
    // Takes the values not given for the element itself again from a new
    // parent; I is this instance's place on the property stack.
    void Update(const TProperties& Source, TStyleList* Styles, int32_t I);

    // Stores Item unless the slot was given for the element already.
    void Assign(const Variant& Item, ThtPropertyIndex Index);
    // Stores Value only into an empty or unset slot.
    void SetPropertyDefault(ThtPropertyIndex Index, const Variant& Value);
    void SetPropertyDefaults(const ThtPropIndexSet& Indexes, const Variant& Value);
    // The element's own background colour behind its text.
    void SetFontBG();
    // A background colour given for the element itself: what SetFontBG takes.
    bool GivesBackgroundColor() const;
    // CS becomes the character set a font really gets with it.
    void AssignCharSetAndCodePage(TFontCharset CS, int32_t CP);

    // One declared value, converted as its property wants it.
    void AddPropertyByIndex(ThtPropertyIndex Index, const String& PropValue, bool IsImportant);
    // AddPropertyByIndex for a stored property's name; nothing otherwise.
    void AddPropertyByName(const String& PropName, const String& PropValue, bool IsImportant);
    // The box slots, with border colours resolved and border styles as
    // ThtBorderStyle ordinals.
    void GetVMarginArrayDefBorder(ThtVMarginArray& MArray, const Variant& ADefColor) const;
    void GetVMarginArray(ThtVMarginArray& MArray) const;

    // Fills the link-state fonts through the font layer.
    void AssignLinkFontInfos(TStyleList* Styles, int32_t Index);

    // ---- The cascade: the rules of Styles for this element, the top of its
    // property stack, whose parent is the entry at ParentIndexInPropStack.
    // Class, id and title come from Attributes; Properties holds the
    // declarations of the element's style attribute. Both may be nullptr.
    void Combine(TStyleList* Styles, TElemSymb Sym, const String& Tag, const String& Pseudo,
                 const TProperties* Properties, const TAttributeList* Attributes, int32_t ParentIndexInPropStack);
    void Combine(TStyleList* Styles, TElemSymb Sym, const String& Tag, const String& AClass, const String& AnID,
                 const String& Pseudo, const String& ATitle, const TProperties* AProp, const TAttributeList* Attributes,
                 int32_t ParentIndexInPropStack);

    // ---- Fonts
    // The element's font, as its slots describe it on the first request.
    ThtFont* Font() const;
    // AFI takes the link-state fonts, when there are any.
    void GetFontInfo(TFontInfoArray& AFI) const;
    // The link-state fonts to write to: made when there are none, copied
    // first when a copy of these properties or a text run shares them.
    TFontInfoArray& FIArrayToChange();
    // The font the element's slots describe.
    void BuildFontInfo(ThtFontInfo& Info) const;

    // ---- Getters: a slot in a form a getter does not take is not given.
    ThtDisplayStyle GetDisplay() const;
    ThtDisplayStyle Display() const { return GetDisplay(); }
    bool GetFloat(ThtAlignmentStyle& Align) const;
    bool GetClear(ThtClearStyle& Clr) const;
    ThtBoxPositionStyle GetPosition() const;
    ThtVisibilityStyle GetVisibility() const;
    int32_t GetZIndex() const;
    bool GetVertAlign(ThtAlignmentStyle& Align) const;
    int32_t GetLineHeight(int32_t NewHeight) const;  // -1 when not given
    int32_t GetTextIndent(bool& PC) const;           // PC: a percentage
    ThtTextTransformStyle GetTextTransform() const;
    // The slot's text read in place; "normal" when it holds none.
    const String& GetFontVariant() const;
    ThtBulletStyle GetListStyleType() const;
    String GetListStyleImage() const;
    bool GetBackgroundImage(String& Image) const;
    void GetBackgroundPos(int32_t AEmSize, int32_t AExSize, PtPositionRec& P) const;
    TColor GetBackgroundColor() const;
    TColor GetOriginalForegroundColor() const;
    bool GetBorderStyle(ThtPropertyIndex Index, ThtBorderStyle& BorderStyle) const;
    bool BorderStyleNotBlank() const;
    bool HasBorderStyle() const;
    bool HasBorderWidth() const;
    int32_t GetBorderSpacingHorz() const;  // -1 when not given
    int32_t GetBorderSpacingVert() const;
    bool HasBorderSpacing() const;
    bool Collapse() const;
    bool IsOverflowHidden() const;
    bool ShowEmptyCells() const;
    void GetPageBreaks(bool& Before, bool& After, bool& Intact) const;
    int32_t EmSize() const { return PropertyFonts().EmSize(*this); }
    int32_t ExSize() const { return PropertyFonts().ExSize(*this); }

    TFontCharset CharSet() const { return FCharSet; }
    void SetCharSet(TFontCharset Value) { AssignCharSetAndCodePage(Value, FCodePage); }
    int32_t CodePage() const { return FCodePage; }
    // The character set follows: the default one for the Unicode code pages.
    void SetCodePage(int32_t Value);
    double DefPointSize() const { return FDefFontSizeInPt; }
    void SetDefPointSize(double Value) { FDefFontSizeInPt = Value; }
    int32_t PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int32_t Value) { FPixelsPerInch = Value; }
    bool UseQuirksMode() const { return FUseQuirksMode; }

    TPropStack* PropStack = nullptr;  // not owned
    bool InLink = false;              // FIArray holds the link-state fonts
    String DefFontname;
    TElemSymb PropSym = OtherChar;
    String PropTag;  // the element's name; "default"; a style-list entry's key
    String PropClass;
    String PropID;
    String PropPseudo;              // "link" for links
    String PropTitle;               // inherited by descendants
    const TProperties* PropStyle = nullptr;  // the style attribute's declarations; not owned
    TColor FontBG = 0x1FFFFFFF;        // clNone
    ThtPropertyArray Props;
    std::array<bool, PropIndicesCount> Originals{};  // given for the element itself
    std::array<bool, PropIndicesCount> Important{};
    // Shared by copies and by the text runs of the link until one of them
    // changes (FIArrayToChange).
    std::shared_ptr<TFontInfoArray> FIArray;
    int32_t ID;

protected:
    // Made by Font(); entries that describe the same font share it, so it
    // is never changed.
    mutable std::shared_ptr<ThtFont> TheFont;
    double FDefFontSizeInPt = 0;
    int32_t FPixelsPerInch = 0;
    bool FUseQuirksMode = false;
    TFontCharset FCharSet = 0;
    int32_t FCodePage = 0;

private:
    // What the slots hold when Inherit writes them: anything (the slots
    // not inherited stay), a fresh entry's values (only the inherited ones
    // are written), or a spent entry's (every slot is written).
    enum class TSlotsBefore { Any, Fresh, Stale };
    void Inherit(const String& Tag, const TProperties& Source, TSlotsBefore Before);
    int32_t SpacingOf(ThtPropertyIndex Index) const;
};

// Attributes holds one that the cascade turns into slots (alignment,
// borders, cell spacing), besides class, id and title.
bool HasStylingAttribute(const TAttributeList& Attributes);

// Properties to keep as Prop holds them now: Prop itself when it is shared
// (its owner, a property stack, then changes only a copy), or the alike
// entry a node of its stack kept last (TPropStack::KeptByNode); else a copy.
std::shared_ptr<const TProperties> KeepProperties(const TProperties& Prop);

// Slot Index of a fresh TProperties: UnsetSentinel for the box slots, 0
// for ZIndex, empty for the rest.
const Variant& FreshSlotValue(ThtPropertyIndex Index);
// The slots of a fresh TProperties, all at once.
const ThtPropertyArray& FreshSlotValues();
// PropValue declared for the property Index, converted as it is stored
// into Slot; a value the property does not take leaves Slot as it was.
void StoreDeclaredValue(Variant& Slot, ThtPropertyIndex Index, const String& PropValue);

// Value rounded half to even, held within the integer range (0 for NaN).
int32_t RoundInRange(double Value);
// A number Variant or number text as a floating-point value.
bool SlotAsFloat(const Variant& V, double& Value);

// The first position from From to Count (counted from 1) of Chars that is
// not LF, FF, CR or a blank; Count + 1 when there is none.
int32_t SkipCssWhiteSpace(const Char* Chars, int32_t From, int32_t Count);
// The URL of a "url(" form in a text Value; empty when there is none.
String ExtractCssUrl(const Variant& Value);
// A slot's text; empty for a value that is not text.
inline String TextOf(const Variant& V) { return VarIsText(V) ? V.AsString() : String(); }

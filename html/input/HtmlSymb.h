// The HTML vocabulary: element and attribute symbols, the element,
// attribute and entity tables, and their look-ups. Element and attribute
// names are looked up in upper case; entity names match case-sensitively.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/System.h"

// The order matters: the parser tests ranges and sets of symbols. The
// first five are token kinds; liAloneSy is an LI outside any list.
enum TElemSymb {
    OtherChar, CommandSy, StringSy, EolSy, EofSy, XmlSy, DocTypeSy, HtmlSy, HeadSy, HtmlEndSy, HeadEndSy,
    FrameSetSy, FrameSetEndSy, FrameSy, NoFramesSy, NoFramesEndSy, TitleElemSy, TitleEndSy, BaseSy,
    LinkElemSy, MetaSy, StyleSy, StyleEndSy, ScriptSy, ScriptEndSy, BaseFontSy, BgSoundSy, HRSy, BRSy,
    ImageSy, PanelSy, IFrameSy, IFrameEndSy, ProgressSy, ProgressEndSy, MeterSy, MeterEndSy, MapSy, MapEndSy,
    AreaSy, PageSy, ObjectSy, ObjectEndSy, ParamSy, SpanSy, NoBrSy, SpanEndSy, NoBrEndSy, WbrSy, FontSy, BSy,
    ISy, SSy, StrikeSy, USy, SubSy, SupSy, BigSy, SmallSy, TTSy, FontEndSy, BEndSy, IEndSy, SEndSy,
    StrikeEndSy, UEndSy, SubEndSy, SupEndSy, BigEndSy, SmallEndSy, TTEndSy, EmSy, StrongSy, CodeSy, KbdSy,
    SampSy, CiteSy, VarSy, AbbrSy, AcronymSy, DfnSy, EmEndSy, StrongEndSy, CodeEndSy, KbdEndSy, SampEndSy,
    CiteEndSy, VarEndSy, AbbrEndSy, AcronymEndSy, DfnEndSy, DelSy, InsSy, MarkSy, TimeSy, DelEndSy, InsEndSy,
    MarkEndSy, TimeEndSy, ASy, AEndSy, BodySy, PSy, DivSy, CenterSy, BodyEndSy, PEndSy, DivEndSy,
    CenterEndSy, ArticleSy, SectionSy, MainSy, NavSy, AsideSy, ArticleEndSy, SectionEndSy, MainEndSy,
    NavEndSy, AsideEndSy, H1Sy, H2Sy, H3Sy, H4Sy, H5Sy, H6Sy, H1EndSy, H2EndSy, H3EndSy, H4EndSy, H5EndSy,
    H6EndSy, HGroupSy, HeaderSy, FooterSy, AddressSy, BlockQuoteSy, PreSy, HGroupEndSy, HeaderEndSy,
    FooterEndSy, AddressEndSy, BlockQuoteEndSy, PreEndSy, OLSy, LISy, ULSy, DirSy, MenuSy, DLSy, DDSy, DTSy,
    OLEndSy, LIEndSy, ULEndSy, DirEndSy, MenuEndSy, DLEndSy, DDEndSy, DTEndSy, liAloneSy, TableSy,
    TableEndSy, ColGroupSy, ColGroupEndSy, ColSy, CaptionSy, CaptionEndSy, THeadSy, TBodySy, TFootSy,
    THeadEndSy, TBodyEndSy, TFootEndSy, TRSy, TREndSy, THSy, TDSy, THEndSy, TDEndSy, FormSy, FormEndSy,
    FieldsetSy, FieldsetEndSy, LegendSy, LegendEndSy, LabelSy, LabelEndSy, TextAreaSy, SelectSy, OptionSy,
    ButtonSy, ButtonEndSy, InputSy, TextAreaEndSy, SelectEndSy, OptionEndSy
};
constexpr int32_t ElemSymbCount = OptionEndSy + 1;

enum TAttrSymb {
    OtherAttribute, ActionSy, ActiveSy, AlignSy, AltSy, BackgroundSy, BGColorSy, BGPropertiesSy, BorderSy,
    BorderColorSy, BorderColorDarkSy, BorderColorLightSy, CellPaddingSy, CellSpacingSy, CharSetSy,
    CheckBoxSy, CheckedSy, ClassSy, ClearSy, ColorSy, ColsSy, ColSpanSy, ContentSy, CoordsSy, DisabledSy,
    EncodingSy, EncTypeSy, FaceSy, FrameAttrSy, FrameBorderSy, HeightSy, HighSy, HrefSy, HSpaceSy, HttpEqSy,
    IDSy, IsMapSy, LabelAttrSy, LanguageSy, LeftMarginSy, LinkSy, LoopSy, LowSy, MarginHeightSy,
    MarginWidthSy, MaxSy, MaxLengthSy, MediaSy, MethodSy, MinSy, MultipleSy, NameSy, NoHrefSy, NoResizeSy,
    NoShadeSy, NoWrapSy, OLinkSy, OnBlurSy, OnChangeSy, OnClickSy, OnFocusSy, OptimumSy, PlaceholderSy,
    PlainSy, RadioSy, RatioSy, ReadonlySy, RelSy, RevSy, RowsSy, RowSpanSy, RulesSy, ScrollingSy, SelectedSy,
    ShapeSy, SizeSy, SpanAttrSy, SpellCheckSy, SrcSy, StartSy, StyleAttrSy, TabIndexSy, TargetSy, TextSy,
    TitleSy, TopMarginSy, TranspSy, TypeSy, UseMapSy, VAlignSy, ValueSy, VersionSy, VLinkSy, VSpaceSy,
    WidthSy, WrapSy
};
constexpr int32_t AttrSymbCount = WrapSy + 1;

struct TResWord {
    const wchar_t* Name;  // upper case
    TElemSymb Symbol;
    TElemSymb EndSym;  // CommandSy for an element without an end tag
};

struct TSymbolRec {
    const wchar_t* Name;  // upper case
    TAttrSymb Value;
};

struct TEntity {
    const wchar_t* Name;
    int32_t Value;  // a Unicode code point
};

constexpr int32_t EntityCount = 253;
extern const TEntity EntityTable[EntityCount];

// The element of an upper-case tag name, or nullptr.
const TResWord* FindElement(std::wstring_view Name);
// The symbol of an upper-case attribute name; false when it is not listed.
bool FindAttribute(std::wstring_view Name, TAttrSymb& Sym);
// The upper-case name listed for an attribute symbol; empty for OtherAttribute.
std::wstring_view AttributeNameOfSymbol(TAttrSymb Sym);
// The code point of an entity name; false when it is not listed.
bool FindEntity(std::wstring_view Name, int32_t& Value);

// The lower-case element name of a start or end symbol; empty for others.
const String& ElementNameOfSymbol(TElemSymb Sy);
// The start and end symbols of the element Sy belongs to; CommandSy when
// it belongs to none (and for the end of an element without an end tag).
TElemSymb StartSymbolOf(TElemSymb Sy);
TElemSymb EndSymbolOf(TElemSymb Sy);

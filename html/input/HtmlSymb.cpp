/*
 * Translates between the names of HTML elements, attributes and entities and the symbols or values
 * that stand for them, in both directions. Constant tables hold the pairs; from them one shared
 * object builds hash tables for going from name to value and arrays indexed by symbol for going
 * back. The free functions at the end are thin look-ups into that object, and the first of them to
 * be called builds it. Names are compared exactly as given, with no change of case, so a caller
 * must pass an element or attribute name in the tables' upper case.
 */
#include "html/input/HtmlSymb.h"

#include <array>
#include <bit>
#include <string_view>
#include <vector>

#include "frame/SysUtils.h"

namespace {

// A row holds the name, the symbol of the start tag and that of the end tag. CommandSy in the last
// place says that the element has no end symbol of its own. A symbol should stand in one row: the
// arrays indexed by symbol keep the last row registered for it, while the name look-up keeps the
// first row of a name.
const TResWord ElementTable[] = {
    {L"?XML", XmlSy, CommandSy},
    {L"!DOCTYPE", DocTypeSy, CommandSy},
    {L"HTML", HtmlSy, HtmlEndSy},
    {L"TITLE", TitleElemSy, TitleEndSy},
    {L"BODY", BodySy, BodyEndSy},
    {L"HEAD", HeadSy, HeadEndSy},
    {L"B", BSy, BEndSy},
    {L"I", ISy, IEndSy},
    {L"H1", H1Sy, H1EndSy},
    {L"H2", H2Sy, H2EndSy},
    {L"H3", H3Sy, H3EndSy},
    {L"H4", H4Sy, H4EndSy},
    {L"H5", H5Sy, H5EndSy},
    {L"H6", H6Sy, H6EndSy},
    {L"EM", EmSy, EmEndSy},
    {L"STRONG", StrongSy, StrongEndSy},
    {L"U", USy, UEndSy},
    {L"INS", InsSy, InsEndSy},
    {L"DEL", DelSy, DelEndSy},
    {L"CITE", CiteSy, CiteEndSy},
    {L"VAR", VarSy, VarEndSy},
    {L"ABBR", AbbrSy, AbbrEndSy},
    {L"ACRONYM", AcronymSy, AcronymEndSy},
    {L"DFN", DfnSy, DfnEndSy},
    {L"TT", TTSy, TTEndSy},
    {L"CODE", CodeSy, CodeEndSy},
    {L"KBD", KbdSy, KbdEndSy},
    {L"SAMP", SampSy, SampEndSy},
    {L"OL", OLSy, OLEndSy},
    {L"UL", ULSy, ULEndSy},
    {L"DIR", DirSy, DirEndSy},
    {L"MENU", MenuSy, MenuEndSy},
    {L"DL", DLSy, DLEndSy},
    {L"A", ASy, AEndSy},
    {L"ADDRESS", AddressSy, AddressEndSy},
    {L"BLOCKQUOTE", BlockQuoteSy, BlockQuoteEndSy},
    {L"PRE", PreSy, PreEndSy},
    {L"CENTER", CenterSy, CenterEndSy},
    {L"TABLE", TableSy, TableEndSy},
    {L"TD", TDSy, TDEndSy},
    {L"TH", THSy, THEndSy},
    {L"CAPTION", CaptionSy, CaptionEndSy},
    {L"FORM", FormSy, FormEndSy},
    {L"TEXTAREA", TextAreaSy, TextAreaEndSy},
    {L"SELECT", SelectSy, SelectEndSy},
    {L"OPTION", OptionSy, OptionEndSy},
    {L"FONT", FontSy, FontEndSy},
    {L"SUB", SubSy, SubEndSy},
    {L"SUP", SupSy, SupEndSy},
    {L"BIG", BigSy, BigEndSy},
    {L"SMALL", SmallSy, SmallEndSy},
    {L"P", PSy, PEndSy},
    {L"MAP", MapSy, MapEndSy},
    {L"FRAMESET", FrameSetSy, FrameSetEndSy},
    {L"NOFRAMES", NoFramesSy, NoFramesEndSy},
    {L"SCRIPT", ScriptSy, ScriptEndSy},
    {L"DIV", DivSy, DivEndSy},
    {L"S", SSy, SEndSy},
    {L"STRIKE", StrikeSy, StrikeEndSy},
    {L"TR", TRSy, TREndSy},
    {L"NOBR", NoBrSy, NoBrEndSy},
    {L"STYLE", StyleSy, StyleEndSy},
    {L"SPAN", SpanSy, SpanEndSy},
    {L"COLGROUP", ColGroupSy, ColGroupEndSy},
    {L"LABEL", LabelSy, LabelEndSy},
    {L"THEAD", THeadSy, THeadEndSy},
    {L"TBODY", TBodySy, TBodyEndSy},
    {L"TFOOT", TFootSy, TFootEndSy},
    {L"OBJECT", ObjectSy, ObjectEndSy},
    {L"DD", DDSy, DDEndSy},
    {L"DT", DTSy, DTEndSy},
    {L"LI", LISy, LIEndSy},
    {L"FIELDSET", FieldsetSy, FieldsetEndSy},
    {L"LEGEND", LegendSy, LegendEndSy},
    {L"BR", BRSy, CommandSy},
    {L"HR", HRSy, CommandSy},
    {L"IMG", ImageSy, CommandSy},
    {L"IFRAME", IFrameSy, IFrameEndSy},
    {L"BASE", BaseSy, CommandSy},
    {L"BUTTON", ButtonSy, ButtonEndSy},
    {L"INPUT", InputSy, CommandSy},
    {L"BASEFONT", BaseFontSy, CommandSy},
    {L"AREA", AreaSy, CommandSy},
    {L"FRAME", FrameSy, CommandSy},
    {L"PAGE", PageSy, CommandSy},
    {L"BGSOUND", BgSoundSy, CommandSy},
    {L"META", MetaSy, CommandSy},
    {L"PANEL", PanelSy, CommandSy},
    {L"WBR", WbrSy, CommandSy},
    {L"LINK", LinkElemSy, CommandSy},
    {L"COL", ColSy, CommandSy},
    {L"PARAM", ParamSy, CommandSy},
    {L"MAIN", MainSy, MainEndSy},
    {L"HEADER", HeaderSy, HeaderEndSy},
    {L"SECTION", SectionSy, SectionEndSy},
    {L"NAV", NavSy, NavEndSy},
    {L"ARTICLE", ArticleSy, ArticleEndSy},
    {L"ASIDE", AsideSy, AsideEndSy},
    {L"FOOTER", FooterSy, FooterEndSy},
    {L"HGROUP", HGroupSy, HGroupEndSy},
    {L"MARK", MarkSy, MarkEndSy},
    {L"TIME", TimeSy, TimeEndSy},
    {L"PROGRESS", ProgressSy, ProgressEndSy},
    {L"METER", MeterSy, MeterEndSy},
};

// Some names are elements too, such as FRAME, LABEL, SPAN, STYLE, TITLE and LINK. They have a
// different symbol in each table, so a name must be looked up in the table that fits its place in
// the tag. Each symbol here is also an index into AttributeSymbolNames and must be below
// AttrSymbCount.
const TSymbolRec AttributeTable[] = {
    {L"ACTION", ActionSy},
    {L"ACTIVE", ActiveSy},
    {L"ALIGN", AlignSy},
    {L"ALT", AltSy},
    {L"BACKGROUND", BackgroundSy},
    {L"BGCOLOR", BGColorSy},
    {L"BGPROPERTIES", BGPropertiesSy},
    {L"BORDER", BorderSy},
    {L"BORDERCOLOR", BorderColorSy},
    {L"BORDERCOLORDARK", BorderColorDarkSy},
    {L"BORDERCOLORLIGHT", BorderColorLightSy},
    {L"CELLPADDING", CellPaddingSy},
    {L"CELLSPACING", CellSpacingSy},
    {L"CHARSET", CharSetSy},
    {L"CHECKBOX", CheckBoxSy},
    {L"CHECKED", CheckedSy},
    {L"CLASS", ClassSy},
    {L"CLEAR", ClearSy},
    {L"COLOR", ColorSy},
    {L"COLS", ColsSy},
    {L"COLSPAN", ColSpanSy},
    {L"CONTENT", ContentSy},
    {L"COORDS", CoordsSy},
    {L"DISABLED", DisabledSy},
    {L"ENCODING", EncodingSy},
    {L"ENCTYPE", EncTypeSy},
    {L"FACE", FaceSy},
    {L"FRAME", FrameAttrSy},
    {L"FRAMEBORDER", FrameBorderSy},
    {L"HEIGHT", HeightSy},
    {L"HIGH", HighSy},
    {L"HREF", HrefSy},
    {L"HSPACE", HSpaceSy},
    {L"HTTP-EQUIV", HttpEqSy},
    {L"ID", IDSy},
    {L"ISMAP", IsMapSy},
    {L"LABEL", LabelAttrSy},
    {L"LANGUAGE", LanguageSy},
    {L"LEFTMARGIN", LeftMarginSy},
    {L"LINK", LinkSy},
    {L"LOOP", LoopSy},
    {L"LOW", LowSy},
    {L"MARGINHEIGHT", MarginHeightSy},
    {L"MARGINWIDTH", MarginWidthSy},
    {L"MAX", MaxSy},
    {L"MAXLENGTH", MaxLengthSy},
    {L"MEDIA", MediaSy},
    {L"METHOD", MethodSy},
    {L"MIN", MinSy},
    {L"MULTIPLE", MultipleSy},
    {L"NAME", NameSy},
    {L"NOHREF", NoHrefSy},
    {L"NORESIZE", NoResizeSy},
    {L"NOSHADE", NoShadeSy},
    {L"NOWRAP", NoWrapSy},
    {L"OLINK", OLinkSy},
    {L"ONBLUR", OnBlurSy},
    {L"ONCHANGE", OnChangeSy},
    {L"ONCLICK", OnClickSy},
    {L"ONFOCUS", OnFocusSy},
    {L"OPTIMUM", OptimumSy},
    {L"PLACEHOLDER", PlaceholderSy},
    {L"PLAIN", PlainSy},
    {L"RADIO", RadioSy},
    {L"RATIO", RatioSy},
    {L"READONLY", ReadonlySy},
    {L"REL", RelSy},
    {L"REV", RevSy},
    {L"ROWS", RowsSy},
    {L"ROWSPAN", RowSpanSy},
    {L"RULES", RulesSy},
    {L"SCROLLING", ScrollingSy},
    {L"SELECTED", SelectedSy},
    {L"SHAPE", ShapeSy},
    {L"SIZE", SizeSy},
    {L"SPAN", SpanAttrSy},
    {L"SPELLCHECK", SpellCheckSy},
    {L"SRC", SrcSy},
    {L"START", StartSy},
    {L"STYLE", StyleAttrSy},
    {L"TABINDEX", TabIndexSy},
    {L"TARGET", TargetSy},
    {L"TEXT", TextSy},
    {L"TITLE", TitleSy},
    {L"TOPMARGIN", TopMarginSy},
    {L"TRANSP", TranspSy},
    {L"TYPE", TypeSy},
    {L"USEMAP", UseMapSy},
    {L"VALIGN", VAlignSy},
    {L"VALUE", ValueSy},
    {L"VERSION", VersionSy},
    {L"VLINK", VLinkSy},
    {L"VSPACE", VSpaceSy},
    {L"WIDTH", WidthSy},
    {L"WRAP", WrapSy},
};

// A fixed set of names, each with its value, open-addressed: a look-up
// hashes the name once and compares it with the names in a slot or two.
// The first of equal names counts.
template <class TValue>
class TNameTable {
public:
    // The slot count is a power of two at least twice the number of records: 100 records give
    // bit_ceil(200) = 256 slots. That leaves free slots to end every probe, and lets a mask
    // replace the division. No records at all still give one free slot, so a look-up then fails
    // normally.
    template <class TRecord, class TNameOf, class TValueOf>
    TNameTable(const TRecord* First, const TRecord* Last, TNameOf NameOf, TValueOf ValueOf)
        : FSlots(std::bit_ceil(2 * static_cast<size_t>(Last - First))) {
        for (const TRecord* R = First; R != Last; ++R) {
            TSlot& Slot = FSlots[SlotOf(NameOf(*R))];
            // SlotOf gives either a free slot or the one already holding this name; a filled slot
            // therefore means a repeated name, which is skipped.
            if (Slot.Name.empty()) Slot = {NameOf(*R), ValueOf(*R)};
        }
    }

    // Value is written only when the name is found, so a caller can set a default beforehand. An
    // empty Name probes on to a free slot and is reported as not found.
    bool Find(std::wstring_view Name, TValue& Value) const {
        const TSlot& Slot = FSlots[SlotOf(Name)];
        if (Slot.Name.empty()) return false;
        Value = Slot.Value;
        return true;
    }

private:
    // The name is a view and owns no text, so the records' names must outlive the table.
    struct TSlot {
        std::wstring_view Name;  // empty: free
        TValue Value{};
    };
    // The index of Name's slot, or of the free slot where it would go.
    size_t SlotOf(std::wstring_view Name) const {
        // FNV-1a, taking a whole wchar_t at a step instead of a byte. The multiplication is meant
        // to overflow: unsigned arithmetic wraps, and the low bits that remain choose the slot.
        size_t Hash = 14695981039346656037u;
        for (const wchar_t C : Name) Hash = (Hash ^ static_cast<size_t>(C)) * 1099511628211u;
        const size_t Mask = FSlots.size() - 1;
        // Linear probing that wraps at the end: with 256 slots, index 255 is followed by 0. Names
        // are never removed, so reaching a free slot proves that the name is absent. The loop has
        // no other limit and relies on a free slot being there.
        for (size_t I = Hash & Mask;; I = (I + 1) & Mask)
            if (FSlots[I].Name.empty() || FSlots[I].Name == Name) return I;
    }

    std::vector<TSlot> FSlots;  // at most half full
};

template <class TRecord, size_t Count, class TValueOf>
auto NameTableOf(const TRecord (&Table)[Count], TValueOf ValueOf) {
    return TNameTable<decltype(ValueOf(Table[0]))>(Table, Table + Count,
                                                   [](const TRecord& R) { return std::wstring_view(R.Name); }, ValueOf);
}

// The look-ups, built once on first use and read-only afterwards.
struct TSymbolLists {
    // Keyed by the tables' own names, which live as long as the program.
    TNameTable<const TResWord*> ElementNames = NameTableOf(ElementTable, [](const TResWord& R) { return &R; });
    TNameTable<TAttrSymb> AttributeNames = NameTableOf(AttributeTable, [](const TSymbolRec& R) { return R.Value; });
    TNameTable<int32_t> EntityNames = NameTableOf(EntityTable, [](const TEntity& E) { return E.Value; });
    // Indexed by start and end symbols alike, both leading to the same row.
    std::array<const TResWord*, ElemSymbCount> ElementOfSymbol{};  // nullptr: none
    // Owned lower-case copies, unlike the attribute names below, which are views of the table's
    // upper-case text.
    std::array<String, ElemSymbCount> ElementSymbolNames;
    std::array<std::wstring_view, AttrSymbCount> AttributeSymbolNames{};

    TSymbolLists() {
        for (const TResWord& R : ElementTable) {
            Register(R, R.Symbol);
            // CommandSy is shared by all the rows without an end tag. Registering it would tie it
            // to whichever of them came last; left out, its entry stays null and it belongs to no
            // element.
            if (R.EndSym != CommandSy) Register(R, R.EndSym);
        }
        for (const TSymbolRec& R : AttributeTable) AttributeSymbolNames[R.Value] = R.Name;
    }

    // Called for both symbols of a row, so BSy and BEndSy each get the name "b". Sy is used as an
    // index unchecked and must be below ElemSymbCount.
    void Register(const TResWord& R, TElemSymb Sy) {
        ElementOfSymbol[Sy] = &R;
        ElementSymbolNames[Sy] = LowerCase(R.Name);
    }
};

// A static local is initialized on the first call, and the language makes concurrent first calls
// wait until it is complete. Later readers need no lock because the object is const.
const TSymbolLists& Lists() {
    static const TSymbolLists Instance;
    return Instance;
}

}  // namespace

const TResWord* FindElement(std::wstring_view Name) {
    // Stays null when Find fails, which is how an unknown name is reported.
    const TResWord* Found = nullptr;
    Lists().ElementNames.Find(Name, Found);
    return Found;
}

// Returns false and leaves Sym as it was when the name is unknown.
bool FindAttribute(std::wstring_view Name, TAttrSymb& Sym) { return Lists().AttributeNames.Find(Name, Sym); }

// The result is upper case and needs no freeing; it is empty for a symbol that has no row in
// AttributeTable.
std::wstring_view AttributeNameOfSymbol(TAttrSymb Sym) { return Lists().AttributeSymbolNames[Sym]; }

// Case counts here as well: names differing only in case are different entities.
bool FindEntity(std::wstring_view Name, int32_t& Value) { return Lists().EntityNames.Find(Name, Value); }

// The reference stays valid until the program ends, since the strings live in the static object.
// Start and end symbols give the same name, without a slash.
const String& ElementNameOfSymbol(TElemSymb Sy) { return Lists().ElementSymbolNames[Sy]; }

// Maps either symbol of an element to its start: BEndSy and BSy both give BSy. A symbol without a
// row, CommandSy among them, gives CommandSy.
TElemSymb StartSymbolOf(TElemSymb Sy) {
    const TResWord* R = Lists().ElementOfSymbol[Sy];
    return R ? R->Symbol : CommandSy;
}

// The counterpart for end symbols: BSy and BEndSy both give BEndSy. CommandSy has two meanings
// here: BRSy yields it because its row names no end symbol, and a symbol without a row yields it
// too.
TElemSymb EndSymbolOf(TElemSymb Sy) {
    const TResWord* R = Lists().ElementOfSymbol[Sy];
    return R ? R->EndSym : CommandSy;
}

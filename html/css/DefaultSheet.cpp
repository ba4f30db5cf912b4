// The default style sheet, built from the viewer's fonts, colours and
// margins before any author style sheet is read.
#include "html/css/StyleList.h"

#include <optional>

namespace {

// One property and the value it gets; the braces in the tables below each make one of these.
struct TDeclaration {
    ThtPropertyIndex Index;
    Variant Value;
};

// Each value is written to the slot of its property, so a property named twice in one list keeps
// the later value, and slots that are not named stay as they were.
void Declare(TStyleEntry& Entry, std::initializer_list<TDeclaration> Declarations) {
    for (const TDeclaration& D : Declarations) Entry.Slot(D.Index) = D.Value;
}

}  // namespace

// What the entries of the default sheet are made from.
struct TStyleList::TDefaultSheetInputs {
    // Whatever AddDefaultEntries reads has to be a field here. A value it took from elsewhere
    // would not count in the comparison, and a page could be given a sheet built for other
    // settings.
    String FontName, PreFontName;
    int32_t PointSize;
    TColor AColor, AHotspot, AVisitedColor, AActiveColor;
    bool LinkUnderline;
    int32_t MarginHeight, MarginWidth;
    bool UseQuirksMode;
    int32_t Palette;

    // Compares member by member, so a field added above takes part without further work.
    bool operator==(const TDefaultSheetInputs&) const = default;
};

// The entries of the default sheet last built on this thread, in the list's
// order. A viewer builds the sheet anew for every page, mostly from the same
// fonts and colours; copying the entries costs a fraction of building them.
struct TStyleList::TDefaultSheet {
    std::optional<TDefaultSheetInputs> Inputs;
    // Keys and Slots run in parallel: Slots[I] holds the declarations of the entry named Keys[I].
    std::vector<String> Keys;
    std::vector<std::vector<TStyleEntry::TSlot>> Slots;
    int32_t DefIndex = -1;  // the entry "default"

    // Copies the slots, because List keeps its own entries and may be gone when the next page is
    // read. The default entry is found by address and stored as a position, since its pointer
    // would mean nothing in another list.
    void Keep(const TDefaultSheetInputs& From, const TStyleList& List) {
        Inputs = From;
        Keys.clear();
        Slots.clear();
        for (int32_t I = 0; I < List.Count(); ++I) {
            Keys.push_back(List.Key(I));
            Slots.push_back(List.Entry(I)->Slots());
            if (List.Entry(I) == List.FDefEntry) DefIndex = I;
        }
    }

    // Into the empty List, the entries copied into one block: a page takes
    // the whole sheet, and frees it at once.
    void CopyTo(TStyleList& List) const {
        // The vector must have its final size before the addresses below are taken; adding an
        // entry to it later could move the block and leave the list with dangling pointers.
        List.FCopiedDefaults = std::vector<TStyleEntry>(Slots.begin(), Slots.end());
        std::vector<std::pair<String, TObject*>> Items;
        Items.reserve(Keys.size());
        for (size_t I = 0; I < Keys.size(); ++I) Items.emplace_back(Keys[I], &List.FCopiedDefaults[I]);
        // Keep walked its list from the first entry to the last, so Items already stands in list
        // order and needs no sorting here.
        List.AddSortedObjects(Items);
        List.FDefEntry = List.Entry(DefIndex);
    }
};

// Puts the default entries into an emptied list, either copied from the sheet this thread kept or
// built anew, then makes FDefProp. The code page and character set go to FDefProp alone, so they
// are not among the inputs, and a change of either still allows the copy.
void TStyleList::Initialize(const String& FontName, const String& PreFontName, int32_t PointSize, TColor AColor,
                            TColor AHotspot, TColor AVisitedColor, TColor AActiveColor, bool LinkUnderline,
                            int32_t ACodePage, TFontCharset ACharSet, int32_t MarginHeight, int32_t MarginWidth) {
    Clear();
    FDefFontSizeInPt = PointSize;
    // Filled by position: neighbours of the same type, such as the colours or the two margins,
    // would change places unnoticed if the order here and in the struct came apart.
    const TDefaultSheetInputs Inputs{FontName,      PreFontName,  PointSize,   AColor,         AHotspot,
                                     AVisitedColor, AActiveColor, LinkUnderline, MarginHeight, MarginWidth,
                                     FUseQuirksMode, PaletteRelativeFlag()};
    thread_local TDefaultSheet LastBuilt;
    // Inputs is empty until the first Keep, and an empty optional equals no value, so the first
    // call on a thread builds the sheet.
    if (LastBuilt.Inputs == Inputs) {
        LastBuilt.CopyTo(*this);
    } else {
        AddDefaultEntries(Inputs);
        // Entries made while the list is being updated wait beside it.
        if (UpdateCount() == 0) LastBuilt.Keep(Inputs, *this);
    }
    // Made anew on both paths, since it depends on the resolution, code page and character set,
    // which the kept sheet does not record.
    FDefProp = std::make_unique<TProperties>(FUseQuirksMode, FPixelsPerInch);
    FDefProp->PropTag = L"default";
    FDefProp->SetDefPointSize(FDefFontSizeInPt);
    FDefProp->DefFontname = FontName;
    FDefProp->SetCodePage(ACodePage);
    FDefProp->SetCharSet(ACharSet);
}

void TStyleList::AddDefaultEntries(const TDefaultSheetInputs& In) {
    // The names bind by position, so they have to follow the order of the fields in
    // TDefaultSheetInputs.
    const auto& [FontName, PreFontName, PointSize, AColor, AHotspot, AVisitedColor, AActiveColor, LinkUnderline,
                 MarginHeight, MarginWidth, UseQuirksMode, Palette] = In;
    const String None = L"none", Normal = L"normal";
    const auto Add = [this](const wchar_t* Key, std::initializer_list<TDeclaration> Declarations) {
        TStyleEntry* Entry = AddEntry(Key);
        Declare(*Entry, Declarations);
        return Entry;
    };
    // Source is read again after each insertion, so an entry has to keep its address while the
    // list grows.
    const auto Copies = [this](const TStyleEntry* Source, std::initializer_list<const wchar_t*> Keys) {
        for (const wchar_t* Key : Keys) AddDuplicate(Key, *Source);
    };

    // Remembered in FDefEntry as well as in the list; on the copying path CopyTo sets the same
    // pointer from DefIndex.
    FDefEntry = Add(L"default", {{FontFamily, FontName},
                                {FontSize, PointSize},
                                {FontStyle, None},
                                {FontWeight, Normal},
                                {TextAlign, L"left"},
                                {TextDecoration, None},
                                {TextTransform, int32_t{txNone}},
                                {WordWrap, Normal},
                                {piWhiteSpace, Normal},
                                {FontVariant, Normal},
                                {Color, AColor},
                                {MarginTop, MarginHeight},
                                {MarginBottom, MarginHeight},
                                {MarginLeft, MarginWidth},
                                {MarginRight, MarginWidth},
                                {Visibility, int32_t{viVisible}},
                                {LetterSpacing, 0},
                                {BoxSizing, int32_t{ContentBox}}});

    if (UseQuirksMode) {
        // In quirks mode a table does not inherit the font and colour around it, so the cells and
        // the table state the page's defaults themselves.
        const TStyleEntry* Cell = Add(L"td", {{FontSize, static_cast<double>(PointSize)},
                                              {FontStyle, None},
                                              {FontWeight, Normal},
                                              {Color, AColor}});
        const TStyleEntry* Table = AddDuplicate(L"table", *Cell);
        // th starts as a copy of table, and through it of td, and then gets its own weight.
        // Outside quirks mode it is copied from b further down instead.
        AddDuplicate(L"th", *Table)->Slot(FontWeight) = L"bold";
    }

    Add(L"::link", {{Color, AHotspot | Palette}, {TextDecoration, LinkUnderline ? L"underline" : None}});
    Add(L"::visited", {{Color, AVisitedColor | Palette}});
    Add(L"::hover", {{Color, AActiveColor | Palette}});
    Add(L"null", {});

    // The 10.0 keeps the division in floating point: a PointSize of 12 gives 10, and 11 gives
    // about 9.17, where whole numbers would give 9.
    Add(L"pre", {{FontFamily, PreFontName},
                 {FontSize, PointSize * 10.0 / 12},
                 {FontStyle, None},
                 {FontWeight, Normal},
                 {TextDecoration, None},
                 {piWhiteSpace, L"pre"}});
    Add(L"p", {{MarginTop, ParagraphMarginSentinel}, {MarginBottom, ParagraphMarginSentinel}});
    // TDescendantRule drops the digits in front of the second compound, so this key reads as p
    // with the ancestor pre.
    Add(L"p 11pre", {{MarginTop, 0}});  // a paragraph inside preformatted text
    // The indent of 40 is padding here, while dd and blockquote below take theirs from the left
    // margin.
    for (const wchar_t* List : {L"ul", L"ol", L"menu", L"dir"})
        Add(List, {{ListStyleType, L"blank"},
                   {MarginTop, ParagraphMarginSentinel},
                   {MarginBottom, ParagraphMarginSentinel},
                   {MarginLeft, UnsetSentinel},
                   {PaddingLeft, 40}});
    Add(L"dl", {{ListStyleType, None}, {MarginLeft, 0}, {MarginTop, 0}, {MarginBottom, 0}});
    Add(L"dd", {{MarginTop, 0}, {MarginBottom, 0}, {MarginLeft, 40}});
    Add(L"blockquote", {{MarginTop, ParagraphMarginSentinel}, {MarginBottom, 14}, {MarginLeft, 40}});
    Copies(Add(L"code", {{FontFamily, PreFontName}, {FontSize, L"0.83em"}}), {L"tt", L"kbd", L"samp"});
    const TStyleEntry* Bold = Add(L"b", {{FontWeight, L"bold"}});
    Copies(Bold, {L"strong"});
    if (!UseQuirksMode) {
        Copies(Bold, {L"th"});
        Add(L"table", {{TextAlign, None}});
    }
    Add(L"sup", {{FontSize, L"0.83em"}, {VerticalAlign, L"super"}});
    Add(L"sub", {{FontSize, L"0.83em"}, {VerticalAlign, L"sub"}});
    Add(L"big", {{FontSize, L"1.17em"}});
    Add(L"small", {{FontSize, L"0.83em"}});
    Copies(Add(L"i", {{FontStyle, L"italic"}}), {L"em", L"cite", L"var", L"dfn", L"address"});
    Copies(Add(L"u", {{TextDecoration, L"underline"}}), {L"ins"});
    Copies(Add(L"s", {{TextDecoration, L"line-through"}}), {L"strike", L"del"});
    Copies(Add(L"center", {{TextAlign, L"center"}}), {L"caption"});
    const TStyleEntry* Input = Add(L"input", {{FontFamily, L"Arial Unicode MS, Arial"},
                                              {FontSize, L"10pt"},
                                              {FontStyle, None},
                                              {FontWeight, Normal},
                                              {TextAlign, L"left"},
                                              {TextDecoration, None},
                                              {Color, AColor}});
    Copies(Input, {L"select"});
    // Shares the input settings except for the font, which is the one used for preformatted text.
    AddDuplicate(L"textarea", *Input)->Slot(FontFamily) = PreFontName;
    Add(L"hr", {{MarginLeft, 0}, {MarginRight, 0}, {MarginTop, 10}, {MarginBottom, 10}});
    // In CSS an em margin counts in the element's own font size: with a 12pt parent, h1 is 24pt
    // with margins of about 16pt, and h6 is 9pt with margins of about 15pt.
    const struct {
        const wchar_t *Key, *Size, *Margin;
    } Headings[] = {{L"h1", L"2em", L"0.67em"},   {L"h2", L"1.5em", L"0.75em"}, {L"h3", L"1.17em", L"0.83em"},
                    {L"h4", L"1em", L"1.12em"},   {L"h5", L"0.83em", L"1.5em"}, {L"h6", L"0.75em", L"1.67em"}};
    for (const auto& H : Headings)
        Add(H.Key, {{FontSize, H.Size}, {MarginTop, H.Margin}, {MarginBottom, H.Margin}, {FontWeight, L"bolder"}});
    Add(L"mark", {{FontStyle, None}, {BackgroundColor, 0x00FFFF}, {Color, 0}});
    Copies(Add(L"abbr", {{BorderBottomStyle, L"dotted"}, {BorderBottomWidth, L"1px"}}), {L"acronym"});
}

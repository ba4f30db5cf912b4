/*
 * Sends one input through the CSS layer by two routes that share state. Lines split into
 * declarations are added by name to a style list and to a property set, then the same raw bytes
 * are parsed as sheets into that list and as a style attribute into that set. The entry getters,
 * the inheriting child, the box conversions and the three stacked elements therefore see the
 * result of both routes. Each check answers with a text that is empty when it holds, and the first
 * text that is not empty ends the run.
 */
#include "CssFuzz.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "html/css/BoxValues.h"
#include "html/css/Fonts.h"
#include "html/css/StyleList.h"
#include "html/css/StyleSheets.h"
#include "html/input/Attributes.h"

namespace {

class TFuzzStyleList : public TStyleList {
protected:
    void NoteHoverRule(bool) override {}
};

struct TDeclaration {
    String Selector, Property, Value;
    bool Important = false;
};

// Lines of Latin-1 text; a line without two ";" is skipped.
std::vector<TDeclaration> DeclarationsOf(const uint8_t* Data, size_t Size) {
    std::vector<TDeclaration> Result;
    String Line;
    for (size_t I = 0; I <= Size; ++I) {
        if (I < Size && Data[I] != '\n') {
            Line += static_cast<Char>(Data[I]);
            continue;
        }
        // Only the first two semicolons split, and later ones stay in the value: "p;color;red;x!"
        // gives selector "p", property "color", value "red;x" and Important. Nothing is trimmed,
        // and one "!" at most is taken off, so "red!!" keeps the value "red!".
        const size_t First = Line.find(L';');
        const size_t Second = First == String::npos ? String::npos : Line.find(L';', First + 1);
        if (Second != String::npos) {
            TDeclaration D{Line.substr(0, First), Line.substr(First + 1, Second - First - 1), Line.substr(Second + 1)};
            if (!D.Value.empty() && D.Value.back() == L'!') {
                D.Value.pop_back();
                D.Important = true;
            }
            Result.push_back(D);
        }
        Line.clear();
    }
    return Result;
}

// Every getter; the enumerations must stay within their values.
String AskGetters(const TProperties& Prop) {
    ThtAlignmentStyle Align;
    ThtClearStyle Clr;
    ThtBorderStyle Style;
    bool PC, Before, After, Intact;
    String Image;
    PtPositionRec P;
    Prop.GetFloat(Align);
    Prop.GetClear(Clr);
    Prop.GetVertAlign(Align);
    Prop.GetLineHeight(15);
    Prop.GetTextIndent(PC);
    Prop.GetFontVariant();
    Prop.GetListStyleImage();
    Prop.GetBackgroundImage(Image);
    Prop.GetBackgroundPos(16, 8, P);
    Prop.GetBackgroundColor();
    Prop.GetOriginalForegroundColor();
    Prop.GetZIndex();
    // Steps through the border style indices as one unbroken range from top to left. Style is
    // compared only after the getter has returned true, because it has no value before that.
    for (int32_t I = BorderTopStyle; I <= BorderLeftStyle; ++I)
        if (Prop.GetBorderStyle(static_cast<ThtPropertyIndex>(I), Style) && (Style < bssNone || Style > bssDouble))
            return L"a border style outside the enumeration";
    Prop.BorderStyleNotBlank();
    Prop.HasBorderStyle();
    Prop.HasBorderWidth();
    Prop.GetBorderSpacingHorz();
    Prop.GetBorderSpacingVert();
    Prop.HasBorderSpacing();
    Prop.Collapse();
    Prop.IsOverflowHidden();
    Prop.ShowEmptyCells();
    Prop.GetPageBreaks(Before, After, Intact);
    TFontInfoArray Infos;
    Prop.GetFontInfo(Infos);
    if (!Prop.Font() || Prop.EmSize() < 0 || Prop.ExSize() < 0) return L"a font with a negative em size";
    if (Prop.GetDisplay() < pdUnassigned || Prop.GetDisplay() > pdNone) return L"a display outside the enumeration";
    if (Prop.GetPosition() > posFixed) return L"a position outside the enumeration";
    if (Prop.GetVisibility() == viInherit) return L"a visibility of inherit";
    if (Prop.GetTextTransform() > txCaps) return L"a text transform outside the enumeration";
    if (Prop.GetListStyleType() > lbUpperRoman) return L"a list style outside the enumeration";
    return String();
}

// The box values converted every way; a replaced element's size must keep
// within its normalised limits.
String ConvertBoxes(const TProperties& Prop, int32_t Base) {
    ThtVMarginArray VM;
    Prop.GetVMarginArray(VM);
    ThtMarginArray MA;
    // ConvertBoxArray gets AutoCount first, and the value it holds afterwards goes into the scale
    // record for the vertical conversion, so these calls must keep their order. MA is likewise
    // passed on from step to step, and the second ApplyBoxSizing works on what the first one left.
    int32_t AutoCount = 0;
    ConvertBoxArray(VM, Base, Base / 2, 16, 8, 3, AutoCount, MA, 96);
    ThtBoxScaleRec Rec;
    InitBoxScaleRec(Rec, Base, Base / 2, 16, 8, 3, AutoCount);
    ConvertVerticalBoxValues(VM, Rec, MA, 96);
    int32_t MinWidth = 0, MaxWidth = std::numeric_limits<int32_t>::max();
    ApplyMinMaxWidth(MA, MinWidth, MaxWidth, false);
    ApplyBoxSizing(MA, false);
    ApplyBoxSizing(MA, true);
    ThtMarginArray Cell, Inline;
    ConvertCellPadding(VM, 16, 8, Cell, 96);
    ConvertInlineBoxArray(VM, Base, Base / 2, 16, 8, 3, Inline, 96);

    const int32_t Width = std::max(0, Inline[piWidth]), Height = std::max(0, Inline[piHeight]);
    int32_t MinW = Inline[piMinWidth], MaxW = Inline[piMaxWidth], MinH = Inline[piMinHeight], MaxH = Inline[piMaxHeight];
    int32_t NewWidth, NewHeight;
    ConstrainReplacedSize(Width, Height, MinW, MaxW, MinH, MaxH, NewWidth, NewHeight);
    // Reads limits the way the size must obey them: a negative minimum counts as 0, a negative
    // maximum as no limit, and a maximum below the minimum is raised to it. With Min 50 and Max 20
    // only 50 passes; with both at -1 every value from 0 up does.
    const auto Within = [](int32_t Value, int32_t Min, int32_t Max) {
        Min = std::max(Min, 0);
        Max = Max < 0 ? std::numeric_limits<int32_t>::max() : std::max(Max, Min);
        return Value >= Min && Value <= Max;
    };
    if (!Within(NewWidth, MinW, MaxW) || !Within(NewHeight, MinH, MaxH))
        return L"a replaced size outside its limits";
    return String();
}

// The bytes as Latin-1 text read as a STYLE element's sheet, as a linked
// sheet and as a style attribute; only an open comment may stop a reader.
String ReadAsCss(const uint8_t* Data, size_t Size, TStyleList& List, TProperties& Prop) {
    const String Text(Data, Data + Size);
    const String OpenComment = L"Unterminated comment in style file: ";
    // One try holds both passes, so an open comment met in the first ends the second too. The
    // style attribute has its own try below and is read in either case. Rules read before the
    // error stay in List for the later checks.
    try {
        for (bool FromLink : {false, true}) {
            TBuffer Sheet(Text, L"fuzz.css", 1200);
            THtmlStyleTagParser Parser(FromLink);
            Char Stop = 0;
            Parser.DoStyle(&List, Stop, &Sheet, FromLink ? String(L"C:\\site") : String(), String(), FromLink);
        }
    } catch (const EParseError& E) {
        // Compared by prefix, because the message may go on after these words.
        if (!E.Message.starts_with(OpenComment)) return L"a sheet failing with " + E.Message;
    }
    try {
        ParseStyleAttributeText(Text, &Prop);
    } catch (const EParseError& E) {
        if (!E.Message.starts_with(OpenComment)) return L"a style attribute failing with " + E.Message;
    }
    return String();
}

// Three elements stacked on the list's defaults, each with a class list
// taken from the declared selectors, the last a link with the style
// attribute's declarations, and combined; every getter of each.
String CombineThreeLevels(const std::vector<TDeclaration>& Declarations, TStyleList& List, TProperties& Style) {
    TPropStack Stack;
    auto Defaults = std::make_unique<TProperties>(&Stack, false, 96);
    Defaults->CopyDefault(*List.DefProp());
    Stack.Add(std::move(Defaults));
    const struct {
        TElemSymb Sym;
        const wchar_t* Tag;
        const wchar_t* Pseudo;
    } Levels[] = {{DivSy, L"div", L""}, {TDSy, L"td", L""}, {ASy, L"a", L"link"}};
    for (size_t Level = 0; Level < 3; ++Level) {
        TAttributeList Attributes;
        // A level without a declaration of its own gets the two classes "a b". Otherwise the whole
        // selector text serves as the class attribute, whatever characters it holds.
        const String Class = Level < Declarations.size() ? Declarations[Level].Selector : String(L"a b");
        Attributes.Add(std::make_unique<TAttribute>(ClassSy, 0, L"class", Class, 1252));
        Attributes.Add(std::make_unique<TAttribute>(IDSy, 0, L"id", L"main", 1252));
        Attributes.Add(std::make_unique<TAttribute>(AlignSy, 0, L"align", L"char", 1252));
        Attributes.Add(std::make_unique<TAttribute>(BorderSy, 0, L"border", L"1", 1252));
        auto Prop = std::make_unique<TProperties>(&Stack, false, 96);
        TProperties& Element = *Prop;
        // Inherit must come before Add: at this point Stack.Last() is still the parent, and
        // afterwards it would be the element itself. The reference Element outlives the move,
        // since only the owning pointer changes hands.
        Element.Inherit(Levels[Level].Tag, *Stack.Last());
        Stack.Add(std::move(Prop));
        // The last argument is the parent's place on the stack: for the first element the count is
        // 2, which gives 0, the defaults. Only the link receives the style attribute's properties.
        Element.Combine(&List, Levels[Level].Sym, Levels[Level].Tag, Levels[Level].Pseudo,
                        Level == 2 ? &Style : nullptr, &Attributes, Stack.Count() - 2);
        // The stack must hold the defaults and the elements so far, so 4 after the link at level
        // 2. A higher count means that Combine left something of its own behind.
        if (Stack.Count() != static_cast<int32_t>(Level) + 2) return L"a link's states left on the stack";
        if (double Size; VarIsText(Element.Props[FontSize]) || !SlotAsFloat(Element.Props[FontSize], Size))
            return L"a combined font size that is no number";
        if (Level == 2 && (!Element.InLink || !Element.FIArray)) return L"a link without its state fonts";
        if (String Failed = AskGetters(Element); !Failed.empty()) return Failed;
    }
    return String();
}

// Both the list kept for the process and the list of each run are set up here. They must get the
// same arguments, or Holds could find differences in untouched entries and the runs would ask them
// all again.
void InitializeList(TFuzzStyleList& List) {
    List.SetPixelsPerInch(96);
    List.Initialize(L"Serif", L"Mono", 12, 0, 1, 2, 3, true, 1252, 1, 8, 10);
}

// The getters of an entry, as a fresh set of properties takes it.
String AskEntryGetters(const TStyleEntry& Entry) {
    TProperties Prop(false, 96);
    Entry.CopyTo(Prop);
    return AskGetters(Prop);
}

// The slots must agree in number, order, index, importance and value. Being this strict is
// harmless: a needless mismatch only causes an entry to be asked once more.
bool SameSlots(const TStyleEntry& A, const TStyleEntry& B) {
    return std::equal(A.Slots().begin(), A.Slots().end(), B.Slots().begin(), B.Slots().end(),
                      [](const TStyleEntry::TSlot& X, const TStyleEntry::TSlot& Y) {
                          return X.Index == Y.Index && X.Important == Y.Important && X.Value == Y.Value;
                      });
}

// The default style sheet, its entries' getters asked once: what an entry
// answers depends on its slots alone, so a run asks only the entries that
// differ from the default of their key.
struct TDefaultSheet {
    // Stops at the first entry that fails and keeps its text, which FuzzCss then returns on each
    // call. The fonts asked for here are dropped from the cache before the first run goes on.
    TDefaultSheet() {
        InitializeList(List);
        for (int32_t I = 0; I < List.Count() && Failed.empty(); ++I) Failed = AskEntryGetters(*List.Entry(I));
        FontCacheInstance().Clear();
    }
    // A key the default sheet lacks gives false, so entries added by the input are always asked.
    // Found is used only once Find has succeeded.
    bool Holds(const String& Key, const TStyleEntry& Entry) const {
        int32_t Found;
        return List.Find(Key, Found) && SameSlots(*List.Entry(Found), Entry);
    }

    TFuzzStyleList List;
    String Failed;
};

}  // namespace

String FuzzCss(const uint8_t* Data, size_t Size) {
    // Built on the first call and kept for the rest of the process.
    static const TDefaultSheet Defaults;
    if (!Defaults.Failed.empty()) return Defaults.Failed;
    TFuzzStyleList List;
    InitializeList(List);
    TProperties Prop(false, 96);
    const std::vector<TDeclaration> Declarations = DeclarationsOf(Data, Size);
    for (const TDeclaration& D : Declarations) {
        List.AddModifyProp(D.Selector, D.Property, D.Value, D.Important);
        Prop.AddPropertyByName(D.Property, D.Value, D.Important);
        ThtPropertyIndex Index;
        int32_t Found;
        // Only a property name that is known, with an index below PropIndicesCount, must have
        // created an entry; for other names a missing key is no failure.
        if (FindPropertyIndex(D.Property, Index) && Index < PropIndicesCount && !List.Find(D.Selector, Found))
            return L"a declared key missing from the list";
    }
    if (String Failed = ReadAsCss(Data, Size, List, Prop); !Failed.empty()) return Failed;
    for (int32_t I = 0; I < List.Count(); ++I) {
        // Equal neighbours pass here. The order is checked before the skip below, so it covers the
        // default entries too.
        if (I > 0 && CompareText(List[I - 1], List[I]) > 0) return L"the list out of order";
        if (Defaults.Holds(List.Key(I), *List.Entry(I))) continue;
        if (String Failed = AskEntryGetters(*List.Entry(I)); !Failed.empty()) return Failed;
    }
    TProperties Child(false, 96);
    // The first selector doubles as the child's element name, so "table;color;red" inherits as a
    // table, which is also the choice when nothing was declared.
    Child.Inherit(Declarations.empty() ? String(L"table") : Declarations.front().Selector, Prop);
    for (const TProperties* P : {&Prop, &Child}) {
        if (String Failed = AskGetters(*P); !Failed.empty()) return Failed;
        // An ordinary width, a negative one and the largest there is, to reach the arithmetic at
        // its edges; ConvertBoxes takes half of each as the height.
        for (int32_t Base : {400, -100, std::numeric_limits<int32_t>::max()})
            if (String Failed = ConvertBoxes(*P, Base); !Failed.empty()) return Failed;
    }
    // The result is held instead of returned at once, so the cache is cleared even when this last
    // step fails.
    String Failed = CombineThreeLevels(Declarations, List, Prop);
    // The cache would keep every font a run asked for.
    FontCacheInstance().Clear();
    return Failed;
}

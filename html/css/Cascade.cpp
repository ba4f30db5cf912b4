// The cascade for one element: its rules are looked up in the style list by
// key, in the order of precedence (later ones win), descendant rules are
// matched against the property stack, and the style attribute comes last.
#include <algorithm>
#include <string_view>
#include <vector>

#include "html/css/Fonts.h"
#include "html/css/StyleList.h"
#include "html/input/Attributes.h"

using namespace std::string_view_literals;

namespace {

using TView = std::wstring_view;

// Class is one of the classes of the list Have ("a.b").
bool HasClass(const String& Have, TView Class) {
    for (size_t At = Have.find(Class); At != String::npos; At = Have.find(Class, At + 1)) {
        const size_t End = At + Class.size();
        if ((At == 0 || Have[At - 1] == L'.') && (End == Have.size() || Have[End] == L'.')) return true;
    }
    return false;
}

// Every class of the list Wanted is among those of Have.
bool ClassesAmong(TView Wanted, const String& Have) {
    if (Wanted.empty() || Wanted == Have) return true;
    while (!Wanted.empty()) {
        const size_t Dot = Wanted.find(L'.');
        const TView Class = Wanted.substr(0, Dot);
        if (!Class.empty() && !HasClass(Have, Class)) return false;
        Wanted = Dot == TView::npos ? TView() : Wanted.substr(Dot + 1);
    }
    return true;
}

bool EmptyOrEqual(TView Part, TView Value) { return Part.empty() || Part == Value; }

bool PartMatches(const TSelectorPart& Part, const TProperties& Entry) {
    return EmptyOrEqual(Part.Tag, Entry.PropTag) && EmptyOrEqual(Part.ID, Entry.PropID) &&
           EmptyOrEqual(Part.Pseudo, Entry.PropPseudo) && ClassesAmong(Part.Class, Entry.PropClass);
}

// The classes of a list joined by ".", added to Result.
void SplitClasses(TView List, std::vector<TView>& Result) {
    for (size_t Start = 0; Start < List.size();) {
        const size_t Dot = std::min(List.find(L'.', Start), List.size());
        if (Dot > Start) Result.push_back(List.substr(Start, Dot - Start));
        Start = Dot + 1;
    }
}

// The class lists an element is looked up by: its one class, or each of
// several and then all of them together; views into AClass.
void ClassListsOf(TView AClass, std::vector<TView>& Result) {
    Result.clear();
    const TView Classes = TrimmedView(AClass);
    if (Classes.empty()) return;
    if (Classes.find(L'.') != TView::npos) SplitClasses(Classes, Result);
    Result.push_back(Classes);
}

bool TakesCellAlign(TElemSymb Sym) {
    switch (Sym) {
    case PSy:
    case DivSy:
    case H1Sy:
    case H2Sy:
    case H3Sy:
    case H4Sy:
    case H5Sy:
    case H6Sy:
    case ColGroupSy:
    case ColSy:
    case THeadSy:
    case TBodySy:
    case TFootSy:
    case TRSy:
    case THSy:
    case TDSy: return true;
    default: return false;
    }
}

// A compound the element answers to, with the class list it was made with
// and the places of its rules.
struct TCompound {
    const TStyleList::TKeyPlaces* Places;  // nullptr: no rules
    const TDescendantRange* Range;         // nullptr: no descendant rules
    const TView* Class;                    // nullptr: none
};

// What a cascade works in. A cascade runs to its end before another one
// starts, so the cascades of a thread share one set and allocate nothing
// once it has grown.
struct TCascadeBuffers {
    String Key;                          // a compound's key
    std::vector<TView> Classes;          // the element's class lists
    std::vector<TCompound> Compounds;    // in the order of precedence
    std::vector<int32_t> Candidates;     // of the descendant rules at hand
};

TCascadeBuffers& CascadeBuffers() {
    static thread_local TCascadeBuffers Buffers;
    return Buffers;
}

// The cascade of one Combine call.
class TCascade {
public:
    TCascade(TProperties& AProp, TStyleList* AStyles, const String& ATag, const String& AnID, const String& APseudo,
             int32_t AParentIndex)
        : Prop(AProp), Styles(AStyles), Tag(ATag), ID(AnID), Pseudo(APseudo), ParentIndex(AParentIndex),
          Plain(Pseudo != L"hover"sv && Pseudo != L"visited"sv), Buffers(CascadeBuffers()) {}

    void Run(TView AClass, const TProperties* AProp, TElemSymb Sym, const TAttributeList* Attributes);

private:
    void FindCompounds();
    void AddCompound(bool WithTag, const TView* Class, bool WithID, bool WithPseudo);
    // The places of the link defaults "::" + Pseudo.
    const TStyleList::TKeyPlaces* LinkDefaultPlaces();
    double BaseSize() const;
    void ApplyAttributes(TElemSymb Sym, const TAttributeList& Attributes);
    void ApplyRules(const TStyleList::TKeyPlaces* Places);
    void FillUnsetFromRules(const TStyleList::TKeyPlaces* Places);
    const TStyleList::TKeyPlaces* PlacesOf(const String& Key) const { return Styles ? Styles->KeyPlaces(Key) : nullptr; }
    void ApplyDescendantRules(const TCompound& Subject);
    bool AncestorsMatch(const std::vector<TSelectorPart>& Parts) const;
    void MergeRule(const TProperties& E, bool OnlyUnset);
    void MergeRule(const TStyleEntry& E, bool OnlyUnset);
    void MergeSlot(ThtPropertyIndex Index, const Variant& Value, bool IsImportant, bool OnlyUnset);
    void FollowInLinkFonts(ThtPropertyIndex Index);

    TProperties& Prop;
    TStyleList* Styles;
    const String& Tag;
    const String& ID;
    const String& Pseudo;
    int32_t ParentIndex;
    bool Plain;  // no hover or visited state
    TAncestorFilter Ancestors;
    bool AncestorsKnown = false;  // Ancestors is filled
    TCascadeBuffers& Buffers;
};

// The compound "tag.class:pseudo#id" with the parts asked for, in the order
// the style sheet reader stores a compound's parts.
void TCascade::AddCompound(bool WithTag, const TView* Class, bool WithID, bool WithPseudo) {
    String& Key = Buffers.Key;
    Key.clear();
    if (WithTag) Key += Tag;
    if (Class) Key.append(1, L'.').append(*Class);
    if (WithPseudo) Key.append(1, L':').append(Pseudo);
    if (WithID) Key.append(1, L'#').append(ID);
    const TStyleList::TKeyPlaces* Places = PlacesOf(Key);
    Buffers.Compounds.push_back({Places, Styles ? Styles->DescendantRange(Key, Places) : nullptr, Class});
}

const TStyleList::TKeyPlaces* TCascade::LinkDefaultPlaces() {
    Buffers.Key.assign(L"::"sv).append(Pseudo);
    return PlacesOf(Buffers.Key);
}

// The compounds in the order of precedence: tag, pseudo-class, classes,
// tag with pseudo-class, then the id forms. Each class list is taken in
// turn wherever a compound names one.
void TCascade::FindCompounds() {
    Buffers.Compounds.clear();
    const auto Add = [&](bool WithTag, bool WithID, bool WithPseudo) {
        AddCompound(WithTag, nullptr, WithID, WithPseudo);
    };
    const auto ForClasses = [&](bool WithTag, bool WithID, bool WithPseudo) {
        for (const TView& C : Buffers.Classes) AddCompound(WithTag, &C, WithID, WithPseudo);
    };
    const bool HasPseudo = !Pseudo.empty();
    if (Plain) Add(true, false, false);
    if (HasPseudo) Add(false, false, true);
    if (Plain) {
        ForClasses(false, false, false);
        ForClasses(true, false, false);
    }
    if (HasPseudo) {
        Add(true, false, true);
        ForClasses(false, false, true);
        ForClasses(true, false, true);
    }
    if (!ID.empty()) {
        Add(false, true, false);
        Add(true, true, false);
        ForClasses(false, true, false);
        if (HasPseudo) {
            Add(false, true, true);
            Add(true, true, true);
        }
        ForClasses(true, true, false);
        if (HasPseudo) {
            ForClasses(false, true, true);
            ForClasses(true, true, true);
        }
    }
}

double TCascade::BaseSize() const {
    double Size;
    if (!(Prop.UseQuirksMode() && (Tag == L"td"sv || Tag == L"th"sv)) && !VarIsText(Prop.Props[FontSize]) &&
        SlotAsFloat(Prop.Props[FontSize], Size) && Size > 0)
        return Size;
    return Prop.DefPointSize();
}

// Each key is merged once: the tag's rules come before every class's, and
// relative font sizes are converted once, against the inherited size.
void TCascade::Run(TView AClass, const TProperties* AProp, TElemSymb Sym, const TAttributeList* Attributes) {
    const double Base = BaseSize();
    if (Tag == L"a"sv && (Pseudo == L"link"sv || Pseudo == L"visited"sv)) ApplyRules(LinkDefaultPlaces());
    ClassListsOf(AClass, Buffers.Classes);
    FindCompounds();
    const std::vector<TCompound>& Compounds = Buffers.Compounds;
    size_t Next = 0;
    if (Plain) ApplyRules(Compounds[Next++].Places);
    if (Attributes) ApplyAttributes(Sym, *Attributes);
    for (; Next < Compounds.size(); ++Next) ApplyRules(Compounds[Next].Places);
    for (const TCompound& Subject : Compounds) ApplyDescendantRules(Subject);
    if (AProp) MergeRule(*AProp, false);
    if (Tag == L"a"sv && Pseudo != L"hover"sv && Pseudo != L"active"sv) FillUnsetFromRules(LinkDefaultPlaces());
    Variant& Size = Prop.Props[FontSize];
    if (Size.VarType() == varEmpty || VarIsText(Size))
        Size = FontSizeToPoints(Size.TextValue(), Base, Prop.DefPointSize(), Prop.UseQuirksMode());
}

}  // namespace

bool HasStylingAttribute(const TAttributeList& Attributes) {
    for (int32_t I = 0; I < Attributes.Count(); ++I)
        switch (Attributes[I]->Which) {
        case AlignSy:
        case BorderSy:
        case BorderColorSy:
        case CellSpacingSy:
        case VAlignSy: return true;
        default: break;
        }
    return false;
}

namespace {

// Takes the attributes HasStylingAttribute names, and no other: an element
// without them shares the entry of the last one cascaded alike.
void TCascade::ApplyAttributes(TElemSymb Sym, const TAttributeList& Attributes) {
    const auto Set = [&](std::initializer_list<ThtPropertyIndex> Slots, const String& Value) {
        for (ThtPropertyIndex Slot : Slots) Prop.Props[Slot] = Value;
    };
    for (int32_t I = 0; I < Attributes.Count(); ++I) {
        const TAttribute& A = *Attributes[I];
        switch (A.Which) {
        case AlignSy:
            if (TakesCellAlign(Sym)) Set({TextAlign}, A.Name == L"char" ? String(L"right") : A.Name);
            break;
        case BorderSy: Set({BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth}, A.Name); break;
        case BorderColorSy: Set({BorderTopColor, BorderRightColor, BorderBottomColor, BorderLeftColor}, A.Name); break;
        case CellSpacingSy: Set({BorderSpacingHorz, BorderSpacingVert}, A.Name); break;
        case VAlignSy: Set({VerticalAlign}, A.Name); break;
        default: break;
        }
    }
}

void TCascade::ApplyRules(const TStyleList::TKeyPlaces* Places) {
    if (!Places) return;
    for (int32_t I = Places->First; I >= 0 && I <= Places->Last; ++I) MergeRule(*Styles->Entry(I), false);
}

void TCascade::FillUnsetFromRules(const TStyleList::TKeyPlaces* Places) {
    if (!Places) return;
    for (int32_t I = Places->Last; I >= 0 && I >= Places->First; --I) MergeRule(*Styles->Entry(I), true);
}

void TCascade::ApplyDescendantRules(const TCompound& Subject) {
    const TDescendantRange* Range = Subject.Range;
    if (!Range || !Prop.PropStack) return;
    const TView SubjectClass = Subject.Class ? *Subject.Class : TView();
    std::vector<int32_t>& Candidates = Buffers.Candidates;
    bool CandidatesKnown = false;
    for (const TDescendantRange::TRun& Run : Range->Runs()) {
        const TSelectorPart& S = Styles->DescendantRule(Run.First).Parts()[0];
        // Every key of the range has this subject; a subject that is only
        // an id qualifies by it.
        if (S.Tag != Tag && S.Class != SubjectClass && S.Pseudo != Pseudo && S.ID != ID) break;
        if (!EmptyOrEqual(S.Tag, Tag) || !EmptyOrEqual(S.Class, SubjectClass) || !EmptyOrEqual(S.ID, ID) ||
            !(S.Pseudo == Pseudo || (S.Pseudo.empty() && Pseudo == L"link"sv)))
            continue;
        if (!AncestorsKnown) {
            Ancestors.Fill(*Prop.PropStack, ParentIndex);
            AncestorsKnown = true;
        }
        if (!CandidatesKnown) {
            Range->Candidates(Ancestors, Candidates);
            CandidatesKnown = true;
        }
        for (auto At = std::lower_bound(Candidates.begin(), Candidates.end(), Run.First);
             At != Candidates.end() && *At < Run.Last; ++At) {
            const int32_t Index = *At;
            if (!Range->MayMatchAmong(Index, Ancestors)) continue;
            const std::vector<TSelectorPart>& Parts = Styles->DescendantRule(Index).Parts();
            if (Parts.size() >= 2 && AncestorsMatch(Parts)) MergeRule(*Styles->Entry(Index), false);
        }
    }
}

// The ancestor parts match entries of the stack going down from the parent;
// a direct child's part must match the entry right below it.
bool TCascade::AncestorsMatch(const std::vector<TSelectorPart>& Parts) const {
    size_t Part = 1;
    bool DirectChild = Parts[0].DirectChild;
    for (int32_t I = ParentIndex; I >= 1; --I) {
        if (PartMatches(Parts[Part], *Prop.PropStack->Items(I))) {
            if (Part + 1 == Parts.size()) return true;
            DirectChild = Parts[Part].DirectChild;
            ++Part;
        } else if (DirectChild) {
            return false;
        }
    }
    return false;
}

// The slots that hold a fresh property set's values (a style attribute
// declares a few) change nothing, but for its ZIndex 0.
void TCascade::MergeRule(const TProperties& E, bool OnlyUnset) {
    const ThtPropertyArray& Fresh = FreshSlotValues();
    for (int32_t I = 0; I < PropIndicesCount; ++I) {
        const auto Index = static_cast<ThtPropertyIndex>(I);
        if (Index == ZIndex || !E.Props[Index].Identical(Fresh[Index]))
            MergeSlot(Index, E.Props[Index], E.Important[Index], OnlyUnset);
    }
}

// The slots an entry does not hold are a fresh property set's: only its
// ZIndex 0 is a value to take.
void TCascade::MergeRule(const TStyleEntry& E, bool OnlyUnset) {
    bool ZIndexHeld = false;
    for (const TStyleEntry::TSlot& S : E.Slots()) {
        MergeSlot(S.Index, S.Value, S.Important, OnlyUnset);
        ZIndexHeld = ZIndexHeld || S.Index == ZIndex;
    }
    if (!ZIndexHeld) MergeSlot(ZIndex, FreshSlotValue(ZIndex), false, OnlyUnset);
}

void TCascade::MergeSlot(ThtPropertyIndex Index, const Variant& Value, bool IsImportant, bool OnlyUnset) {
    Variant& Slot = Prop.Props[Index];
    if (OnlyUnset && !(Slot.VarType() == varEmpty || VarIsUnset(Slot))) return;
    if (Prop.Important[Index] && !IsImportant) return;
    if (Value.VarType() == varEmpty || VarIsNull(Value) || Value.TextValue() == L"inherit"sv) return;
    // A declared z-index is text; the integer 0 of a rule that declares
    // none does not undo the z-index an earlier rule gave the element.
    if (Index == ZIndex && VarIsInteger(Value) && Prop.Originals[ZIndex]) return;
    if (Index >= MarginTop && Index <= BorderSpacingVert) {
        if (!VarIsText(Value) && VarIsUnset(Value)) return;
        Slot = Value;
    } else if (Index == TextDecoration) {
        const TView Now = Slot.TextValue(), Given = Value.TextValue();
        if (Now.empty() || Now == L"none"sv || Given == L"none"sv)
            Slot = Value;
        else if (Now.find(Given) == TView::npos)
            Slot = String(Now).append(L" "sv).append(Given);
        else
            return;
    } else {
        Slot = Value;
    }
    Prop.Originals[Index] = true;
    Prop.Important[Index] = IsImportant;
    if (Prop.InLink && Prop.FIArray) FollowInLinkFonts(Index);
}

// A value taken inside a link reaches the fonts of its four states.
void TCascade::FollowInLinkFonts(ThtPropertyIndex Index) {
    const Variant& Value = Prop.Props[Index];
    const std::wstring_view Text = Value.TextValue();
    for (ThtFontInfo& Info : Prop.FIArrayToChange().Ar) {
        switch (Index) {
        case FontFamily:
            if (String Name = ResolveFontFamily(Text); !Name.empty()) Info.iName = Name;
            break;
        case FontSize:
            if (VarIsText(Value))
                Info.iSize = FontSizeToPoints(Text, Info.iSize, Prop.DefPointSize(), Prop.UseQuirksMode());
            else
                SlotAsFloat(Value, Info.iSize);
            break;
        case FontStyle:
            if (Text == L"italic" || Text == L"oblique")
                Info.iStyle.Include(fsItalic);
            else if (Text == L"normal")
                Info.iStyle.Exclude(fsItalic);
            break;
        case FontWeight:
            if (Text.find(L"bold") != String::npos)
                Info.iStyle.Include(fsBold);
            else if (Text.find(L"normal") != String::npos)
                Info.iStyle.Exclude(fsBold);
            else if (StrToIntDef(String(Text), 0) >= 600)
                Info.iStyle.Include(fsBold);
            break;
        case LetterSpacing: Info.iCharExtra = Value; break;
        case Color:
            if (VarIsInteger(Value)) Info.iColor = static_cast<TColor>(Value.AsInt64());
            break;
        case BackgroundColor:
            if (VarIsInteger(Value)) Info.ibgColor = static_cast<TColor>(Value.AsInt64());
            break;
        case TextDecoration:
            if (Text == L"none") {
                Info.iStyle.Exclude(fsUnderline);
                Info.iStyle.Exclude(fsStrikeOut);
            } else {
                if (Text.find(L"underline") != String::npos) Info.iStyle.Include(fsUnderline);
                if (Text.find(L"line-through") != String::npos) Info.iStyle.Include(fsStrikeOut);
            }
            break;
        default: return;
        }
    }
}

}  // namespace

void TProperties::Combine(TStyleList* Styles, TElemSymb Sym, const String& Tag, const String& Pseudo,
                          const TProperties* Properties, const TAttributeList* Attributes,
                          int32_t ParentIndexInPropStack) {
    static const String None;
    const String AClass = Attributes ? Attributes->TheClass() : String();
    const String& AnID = Attributes ? Attributes->TheID() : None;
    const String& ATitle = Attributes ? Attributes->TheTitle() : None;
    Combine(Styles, Sym, Tag, AClass, AnID, Pseudo, ATitle, Properties, Attributes, ParentIndexInPropStack);
}

void TProperties::Combine(TStyleList* Styles, TElemSymb Sym, const String& Tag, const String& AClass,
                          const String& AnID, const String& Pseudo, const String& ATitle, const TProperties* AProp,
                          const TAttributeList* Attributes, int32_t ParentIndexInPropStack) {
    TCascade(*this, Styles, Tag, AnID, Pseudo, ParentIndexInPropStack).Run(AClass, AProp, Sym, Attributes);
    PropSym = Sym;
    PropTag = Tag;
    PropClass = AClass;
    PropID = AnID;
    PropPseudo = Pseudo;
    PropStyle = AProp;
    if (!ATitle.empty()) PropTitle = ATitle;
    if (Pseudo == L"link"sv) {
        AssignLinkFontInfos(Styles, PropStack ? PropStack->Count() - 1 : -1);
        // A link holds state fonts, whatever the font layer gave it.
        if (!FIArray) FIArray = std::make_shared<TFontInfoArray>();
        InLink = true;
    }
}

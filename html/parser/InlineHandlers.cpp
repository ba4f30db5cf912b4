// The handler of text and text-level tags: text goes into the open
// section; inline start tags push their element's properties and end tags
// pop them wherever they stand, so misnested markup closes just the
// element it names, and the section's font runs follow the stack. FONT,
// BASEFONT and A have handlers of their own here.
#include <algorithm>

#include "html/css/Fonts.h"
#include "html/input/StyleUn.h"
#include "html/parser/InlineSymbols.h"
#include "html/parser/ReadHTML.h"

namespace {

constexpr int32_t SmallestFontSize = 1, LargestFontSize = 7;

// The HTML font size of a SIZE value: "+n" and "-n" count from Base. The
// value is clamped first, so that no sum overflows.
int32_t FontSizeOfAttribute(const TAttribute& Size, int32_t Base) {
    const int32_t Value = std::clamp(Size.Value, -LargestFontSize, LargestFontSize);
    const bool Relative = Size.Name.size() >= 2 && (Size.Name[0] == L'+' || Size.Name[0] == L'-');
    return std::clamp(Relative ? Base + Value : Value, SmallestFontSize, LargestFontSize);
}

}  // namespace

void THtmlParser::ParseInlineElement() {
    if (PlainInlineStarts.Contains(Sy)) return ParseInlineStart();
    if (PlainInlineEnds.Contains(Sy)) {
        FPropStack->PopAProp(StartSymbolOf(Sy));
        if (Section) Section->ChangeFont(FPropStack->Last());
        NextSymbol();
        return;
    }
    switch (Sy) {
    case StringSy:
        ParseTextSymbol();
        break;
    case FontSy:
    case BaseFontSy:
        if (StepOverPastDepth()) break;
        ParseFontElement(Sy, false);
        if (Section) Section->ChangeFont(FPropStack->Last());
        NextSymbol();
        break;
    case ASy:
        if (StepOverPastDepth()) break;
        ParseAnchor();
        NextSymbol();
        break;
    case AEndSy:
        CloseAnchor();
        NextSymbol();
        break;
    case NoBrSy:
    case NoBrEndSy:
        if (Section) Section->AddTokenObj(*LCToken);
        SetNoBreak(Sy == NoBrSy);
        NextSymbol();
        break;
    case WbrSy:
        if (Section) {
            Section->AddTokenObj(*LCToken);
            Section->AddOpBrk();
        }
        NextSymbol();
        break;
    case PageSy:
        if (Section) FinishSection();
        SectionList->Add(CreateNode<TPage>(SectionList, nullptr, FPropStack->Last()).release(), TagIndex);
        NextSymbol();
        break;
    case BRSy:
        ParseLineBreak({});
        break;
    case HRSy:
        ParseHorizontalRule();
        break;
    case H1Sy:
    case H2Sy:
    case H3Sy:
    case H4Sy:
    case H5Sy:
    case H6Sy:
        ParseHeading();
        break;
    case PreSy:
        if (StepOverPastDepth()) break;
        if (TAttribute* Wrap = nullptr; !Attributes.Find(WrapSy, Wrap)) {
            ParsePreformatted();
            break;
        }
        // With WRAP: flowing content under the PRE's properties.
        FinishSection();
        PushElementProperties(PreSy, Attributes);
        NextSymbol();
        break;
    case PreEndSy:
        FPropStack->PopAProp(PreSy);
        NextSymbol();
        break;
    case TableSy:
        ParseTable();
        break;
    case StyleSy:
        ParseStyleSheet(LCh, Doc, String(), String(), false);
        NextSymbol();
        break;
    case ScriptSy:
        CollectScriptText(FPropStack->Document->ScriptEvent);
        NextSymbol();
        break;
    case ImageSy:
    case PanelSy:
    case IFrameSy:
    case ProgressSy:
    case MeterSy:
        ParseReplacedElement();
        break;
    case InputSy:
    case SelectSy:
    case TextAreaSy:
        ParseFormControl();
        break;
    case MapSy:
        ParseMap();
        NextSymbol();  // the end tag, or the symbol the map stopped at
        break;
    case ObjectSy: {
        if (StepOverPastDepth()) break;
        TReadingPosition Unused{};
        ParseObjectElement(Unused);
        break;
    }
    default:  // stray end tags, and tags only their elements' handlers read (AREA, PARAM, OPTION)
        NextSymbol();
    }
}

void THtmlParser::ParseTextSymbol() {
    if (Section) {
        Section->AddTokenObj(*LCToken);
    } else if (LCToken->Count() > 0 && LCToken->S() != L" ") {
        // A lone space between blocks makes no section.
        OpenSection(&Attributes, true);
        Section->AddTokenObj(*LCToken);
    }
    NextSymbol();
}

void THtmlParser::ParseInlineStart() {
    if (StepOverPastDepth()) return;
    PushElementProperties(Sy, Attributes);
    OpenInlineBox();
    if (Section) Section->ChangeFont(FPropStack->Last());
    NextSymbol();
}

void THtmlParser::OpenInlineBox() {
    // Mostly there is nothing to change: the entry, which may be shared, is
    // left as it is.
    if (!FPropStack->Last()->GivesBackgroundColor() && !FPropStack->Last()->HasBorderStyle()) return;
    TProperties* Top = FPropStack->LastToChange();
    Top->SetFontBG();
    if (Top->HasBorderStyle()) FPropStack->Document->ProcessInlines(FPropStack->SIndex, Top, true);
}

void THtmlParser::ParseFontElement(TElemSymb Sym, bool Preformatted) {
    bool HasColor = false, HasCharSet = false;
    TColor FontColor = 0;
    int32_t Size = 0, CodePage = 0;
    TFontCharset CharSet = 0;
    String Face;
    for (int32_t I = 0; I < Attributes.Count(); ++I) {
        const TAttribute& A = *Attributes[I];
        switch (A.Which) {
        case CharSetSy:
            if (ApplyCharsetName(A.Name)) {
                HasCharSet = true;
                CharSet = FPropStack->Last()->CharSet();
                CodePage = FPropStack->Last()->CodePage();
            }
            break;
        case ColorSy:
            if (ParseColorValue(A.Name, false, FontColor)) HasColor = true;
            break;
        case FaceSy:
            if (Sym == FontSy && !A.Name.empty()) Face = A.Name;
            break;
        case SizeSy:
            Size = FontSizeOfAttribute(A, BaseFontSize);
            if (Sym == BaseFontSy) BaseFontSize = Size;
            break;
        default:
            break;
        }
    }
    // BASEFONT goes on the stack as FONT, so a FONT end tag closes it too.
    PushElementProperties(FontSy, Attributes);
    OpenInlineBox();
    if (!HasColor && Size == 0 && Face.empty() && !HasCharSet) return;
    TProperties& Top = *FPropStack->LastToChange();
    if (HasColor) Top.Assign(FontColor | PaletteRelativeFlag(), Color);
    if (Size != 0) Top.Assign(Preformatted ? PreFontConv[Size] : FontConv[Size], FontSize);
    if (!Face.empty()) Top.Assign(ResolveFontFamily(Face), FontFamily);
    if (HasCharSet) Top.AssignCharSetAndCodePage(CharSet, CodePage);
}

bool THtmlParser::ApplyCharsetName(const String& Name) {
    const int32_t CodePage = CodePageOfCharsetName(Name);
    if (CodePage == -1) return false;
    FPropStack->LastToChange()->SetCodePage(CodePage);
    SwitchDocumentCodePage(FPropStack->Last()->CodePage());
    return true;
}

void THtmlParser::ParseAnchor() {
    if (InHref) CloseAnchor();  // links do not nest
    ThtDocument& Document = *FPropStack->Document;
    String Pseudo;
    if (TAttribute* Href = nullptr; Attributes.Find(HrefSy, Href)) {
        InHref = true;
        TAttribute* Target;
        CurrentURLTarget->Assign(Href->Name, Attributes.Find(TargetSy, Target) ? Target->Name : String(), Attributes,
                                 FPropStack->SIndex);
        if (TAttribute* TabIndex = nullptr; Attributes.Find(TabIndexSy, TabIndex)) CurrentURLTarget->TabIndex = TabIndex->Value;
        Pseudo = L"link";
    }
    PushElementProperties(ASy, Attributes, Pseudo);
    OpenInlineBox();
    const TProperties* Top = FPropStack->Last();
    if (Section)
        Section->ChangeFont(Top);
    else
        OpenSection(nullptr, true);
    if (TAttribute* Name = nullptr; Attributes.Find(NameSy, Name)) {
        String Id = UpperCase(Name->Name);
        if (!Id.empty() && Id[0] == L'#') Id.erase(0, 1);
        Document.AddChPosObjectToIDNameList(Id, FPropStack->SIndex);
        Section->AnchorName = true;
    }
    if (InHref) Section->HRef(true, &Document, CurrentURLTarget.get(), &Attributes, Top);
    if (IsXhtmlEndSy) CloseAnchor();
}

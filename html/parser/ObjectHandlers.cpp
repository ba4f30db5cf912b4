// The handlers of what sits in a line of text as one object: pictures,
// panels, inline frames, progress bars and meters, form controls with their
// options or text, image maps, embedded objects (handed to the viewer with
// their PARAM lines) and scripts (handed to the document's script event).
#include "html/input/StyleUn.h"
#include "html/parser/ReadHTML.h"

namespace {

// The symbols that end a SELECT's option list besides its end tag.
const TElemSymbSet SelectStopSymbols{EofSy,      PSy,          InputSy, SelectEndSy, TableEndSy, ColGroupSy,
                                     ColSy,      CaptionSy,    CaptionEndSy, THeadSy, TBodySy,    TFootSy,
                                     THeadEndSy, TBodyEndSy,   TFootEndSy,   TRSy,    TREndSy,    THSy,
                                     TDSy,       THEndSy,      TDEndSy};

// A map that has met this many foreign tags is dropped.
constexpr int32_t MapErrorLimit = 3;

// At most this many characters follow a tag's name into a script token.
constexpr int32_t ScriptTagTail = 6;

}  // namespace

// ---- Reading positions -------------------------------------------------------------

THtmlParser::TReadingPosition THtmlParser::ReadingPosition() {
    return {LCh, Doc->ReadState(), FPropStack->SIndex, LastChar, LastCharStart, Doc};
}

void THtmlParser::ReturnTo(const TReadingPosition& Position) {
    // An included document read to its end since is gone.
    if (Position.Doc != Doc) return;
    LCh = Position.LCh;
    Doc->SetReadState(Position.State);
    FPropStack->SIndex = Position.SIndex;
    LastChar = Position.LastChar;
    LastCharStart = Position.LastCharStart;
}

// ---- Replaced objects and form controls ----------------------------------------------

void THtmlParser::BeginReplacedElement(TElemSymb Sym) {
    if (!Section) OpenSection(nullptr, true);
    PushElementProperties(Sym, Attributes);
}

void THtmlParser::EndReplacedElement(TElemSymb Sym) {
    FPropStack->PopAProp(Sym);
    NextSymbol();
}

void THtmlParser::AddReplacedObject(TElemSymb Sym) {
    using TAddObject = TSizeableObj* (TSection::*)(const TAttributeList*, TCellBasic*, int32_t, const TProperties*);
    const TAddObject Add = Sym == PanelSy      ? &TSection::AddPanel
                           : Sym == IFrameSy   ? &TSection::AddFrame
                           : Sym == ProgressSy ? &TSection::AddProgress
                           : Sym == MeterSy    ? &TSection::AddMeter
                                               : &TSection::AddImage;
    const TProperties* Prop = FPropStack->Last();
    (Section->*Add)(&Attributes, SectionList, TagIndex, Prop)->ProcessProperties(Prop);
}

void THtmlParser::ParseReplacedElement() {
    if (StepOverPastDepth()) return;
    const TElemSymb Sym = Sy;
    BeginReplacedElement(Sym);
    if (const TProperties* Prop = FPropStack->Last(); Prop->HasBorderStyle())
        FPropStack->Document->ProcessInlines(FPropStack->SIndex, Prop, true);
    AddReplacedObject(Sym);
    EndReplacedElement(Sym);
}

void THtmlParser::AddFormControl(TElemSymb Sym) {
    const TProperties* Prop = FPropStack->Last();
    TFormControlObj* Control =
        Section->AddFormControl(Sym, FPropStack->Document, &Attributes, SectionList, TagIndex, Prop);
    if (!Control) {
        // The page holds all the windowed controls it may: the element's
        // content is read over (a TEXTAREA's into a control of no
        // document) and dropped.
        if (Sym == SelectSy) {
            ParseSelectOptions(nullptr);
        } else if (Sym == TextAreaSy) {
            TTextAreaFormControlObj Dropped(nullptr, 0, nullptr, nullptr);
            CollectTextAreaText(Dropped);
        }
        return;
    }
    if (Sym == SelectSy)
        ParseSelectOptions(static_cast<TOptionsFormControlObj*>(Control));
    else if (Sym == TextAreaSy)
        CollectTextAreaText(static_cast<TTextAreaFormControlObj&>(*Control));
    Control->ProcessProperties(Prop);
}

void THtmlParser::ParseFormControl() {
    if (StepOverPastDepth()) return;
    const TElemSymb Sym = Sy;
    BeginReplacedElement(Sym);
    AddFormControl(Sym);
    // Also consumes the symbol that ended a SELECT.
    EndReplacedElement(Sym);
}

void THtmlParser::ParseSelectOptions(TOptionsFormControlObj* Control) {
    const bool SavedNoBreak = FNoBreak;
    SetNoBreak(false);
    const int32_t CodePage = FPropStack->Last()->CodePage();
    bool OptionOpen = false, Selected = false;
    String Text;
    std::unique_ptr<TStringList> OptionAttributes;
    const auto AddOpenOption = [&] {
        if (OptionOpen) Control->AddStr(Trim(Text), Selected, std::move(OptionAttributes), CodePage);
        OptionOpen = false;
        Text.clear();
        Selected = false;
    };
    for (NextSymbol(); !SelectStopSymbols.Contains(Sy); NextSymbol()) {
        // Without a control the options are only read over.
        if (!Control) continue;
        if (Sy == StringSy && OptionOpen) {
            Text += LCToken->S();
        } else if (Sy == OptionSy || Sy == OptionEndSy) {
            AddOpenOption();
            if (Sy == OptionSy) {
                OptionOpen = true;
                TAttribute* A;
                Selected = Attributes.Find(SelectedSy, A);
                OptionAttributes = Attributes.CreateStringList();
            }
        }
    }
    if (Control) {
        AddOpenOption();
        Control->ResetToValue();
    }
    SetNoBreak(SavedNoBreak);
}

// ---- Image maps ------------------------------------------------------------------------

void THtmlParser::ParseMap() {
    auto Map = std::make_unique<TMapItem>();
    if (TAttribute* Name = nullptr; Attributes.Find(NameSy, Name)) Map->MapName = UpperCase(Name->Name);
    int32_t Errors = 0;
    for (NextSymbol(); Sy != MapEndSy && Sy != EofSy && Errors < MapErrorLimit; NextSymbol()) {
        if (Sy == AreaSy)
            Map->AddArea(Attributes);
        else if (Sy != StringSy)
            ++Errors;
    }
    if (Sy == MapEndSy) FPropStack->Document->MapList.Add(Map.release());
}

// ---- Embedded objects ------------------------------------------------------------------

void THtmlParser::ParseObjectElement(TReadingPosition& Saved) {
    if (!CallingObject || !CallingObject->HandlesObjectTags()) {
        // The tag is stepped over: its PARAM tags and fallback content
        // are read as ordinary content.
        Saved = ReadingPosition();
        NextSymbol();
        return;
    }
    const TElemSymb Sym = Sy;
    const std::unique_ptr<TStringList> AttributeLines = Attributes.CreateStringList();
    if (!Section) OpenSection(nullptr, true);
    PushElementProperties(Sym, Attributes);
    const TProperties* Prop = FPropStack->Last();
    // Not yet in the text: the viewer decides whether it goes there.
    std::unique_ptr<TPanelObj> Panel(Section->CreatePanel(&Attributes, SectionList, Prop));
    Panel->ProcessProperties(Prop);
    TStringList Params;
    for (;;) {
        Saved = ReadingPosition();
        SkipWhiteSpaceChars();
        NextSymbol();
        if (Sy != ParamSy) break;
        if (TAttribute* Name = nullptr; Attributes.Find(NameSy, Name)) {
            TAttribute* Value;
            Params.Add(Attributes.Find(ValueSy, Value) ? Name->Name + L"=" + Value->Name : Name->Name);
        }
    }
    bool WantPanel = false;
    CallingObject->ObjectTag(Panel->Panel, *AttributeLines, Params, WantPanel);
    if (!WantPanel) {
        // Leaves the document's panel list as it goes; the fallback
        // content is the page's.
        Panel.reset();
        FPropStack->PopAProp(Sym);
        return;
    }
    if (Prop->HasBorderStyle()) FPropStack->Document->ProcessInlines(FPropStack->SIndex, Prop, true);
    Section->AddPanel1(Panel.release(), TagIndex);
    FPropStack->PopAProp(Sym);
    // The fallback content is dropped; the end tag is the caller's.
    while (Sy != ObjectEndSy && Sy != EofSy) {
        Saved = ReadingPosition();
        NextSymbol();
    }
}

// ---- Scripts ------------------------------------------------------------------------------

void THtmlParser::CollectScriptText(const TScriptEvent& Event) {
    // The tokenizer left the tag's ">" in LCh; with "/>" nothing follows.
    if (IsXhtmlEndSy) return NextParserChar();
    struct TInScript {
        bool& Flag;
        explicit TInScript(bool& F) : Flag(F) { Flag = true; }
        ~TInScript() { Flag = false; }
    } InScriptScope(InScript);
    NextParserChar();
    String Script;
    for (ScriptToken(); Sy != ScriptEndSy && Sy != EofSy; ScriptToken())
        if (Event) Script += Sy == EolSy ? String(L"\r\n") : LCToken->S();
    if (!Event) return;
    String ContentType = Attributes.TextOf(TypeSy);
    if (ContentType.empty()) ContentType = Attributes.TextOf(LanguageSy);
    Event(EventSender(), Attributes.TextOf(NameSy), ContentType, Attributes.TextOf(SrcSy), Script);
}

void THtmlParser::ScriptToken() {
    LCToken->Clear();
    if (LCh == 0) {
        Sy = EofSy;
    } else if (LCh == 13) {
        Sy = EolSy;
        NextParserChar();
    } else if (LCh == L'<') {
        ScriptTag();
    } else {
        Sy = StringSy;
        CollectRawRun(PlainSpan, [](Char C, int32_t) { return C == 0 || C == 13 || C == L'<'; });
    }
}

void THtmlParser::ScriptTag() {
    const auto Take = [this](Char C) {
        LCToken->AddUnicodeChar(C, FPropStack->SIndex);
        NextParserChar();
    };
    Take(L'<');
    if (LCh != L'/' && !IsLetter(LCh)) {
        Sy = StringSy;
        return;
    }
    Sy = CommandSy;
    while (LCh == L'/' || IsLetter(LCh)) Take(LCh);
    if (SameText(LCToken->S(), L"</script")) Sy = ScriptEndSy;
    // A few characters of what follows the name go with it; a "<" starts
    // a token of its own, so that "a<b;</script>" still ends the script.
    for (int32_t N = 0; N < ScriptTagTail && LCh != 0 && LCh != L'>' && LCh != L'<'; ++N)
        Take(LCh == 13 || LCh == 9 ? L' ' : LCh);
    if (LCh != L'>') return;
    LCToken->AddUnicodeChar(LCh, FPropStack->SIndex);
    if (Sy == ScriptEndSy) InScript = false;
    NextParserChar();
}

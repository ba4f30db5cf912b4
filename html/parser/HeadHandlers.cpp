// The handlers of the elements that describe the document: BASE and TITLE
// are noted in the parser, META may switch the code page, STYLE and linked
// style sheets fill the document's style list, and META, LINK and BGSOUND
// go to the host's events.
#include <utility>

#include "html/css/StyleSheets.h"
#include "html/parser/ReadHTML.h"

TObject* THtmlParser::EventSender() const { return dynamic_cast<TObject*>(CallingObject); }

void THtmlParser::ParseBaseElement() {
    for (int32_t I = 0; I < Attributes.Count(); ++I) {
        const TAttribute& A = *Attributes[I];
        if (A.Which == HrefSy) FBase = A.Name;
        if (A.Which == TargetSy) FBaseTarget = A.Name;
    }
    NextSymbol();
}

void THtmlParser::ParseTitle() {
    TitleStart = TitleEnd = FPropStack->SIndex;
    // The title is raw text up to its end tag. Without one it ends at the
    // next tag, so that a title left open takes no more of the page (and
    // once none was found, none is sought again); so it does in an
    // included document, whose reading cannot be gone back over.
    if (DocStack.empty() && !FTitleEndMissing) {
        const TReadingPosition Start = ReadingPosition();
        TReadingPosition EndTag;
        if (FindEndTag(L"/TITLE", EndTag)) {
            ReturnTo(EndTag);
            TitleEnd = FPropStack->SIndex;
            NextSymbol();
            return;
        }
        FTitleEndMissing = true;
        ReturnTo(Start);
    }
    NextSymbol();
    while (Sy == StringSy) {
        TitleEnd = FPropStack->SIndex;
        NextSymbol();
    }
}

bool THtmlParser::FindEndTag(std::wstring_view Name, TReadingPosition& At) {
    const bool WasInScript = std::exchange(InScript, true);  // no comment starts in raw text
    bool Found = false;
    while (LCh != 0 && !Found) {
        if (LCh != L'<') {
            NextParserChar();
            continue;
        }
        At = ReadingPosition();
        NextParserChar();
        size_t Matched = 0;
        for (; Matched < Name.size() && UpCase(LCh) == Name[Matched]; ++Matched) NextParserChar();
        Found = Matched == Name.size() && (LCh == 0 || LCh == L'>' || LCh == L'/' || IsBlank(LCh));
    }
    InScript = WasInScript;
    return Found;
}

void THtmlParser::ParseMetaElement() {
    String HttpEq = Attributes.TextOf(HttpEqSy);
    const String Name = Attributes.TextOf(NameSy);
    String Content;
    TAttribute* A;
    if (Attributes.Find(ContentSy, A)) {
        Content = A->Name;
    } else if (Attributes.Find(CharSetSy, A)) {
        HttpEq = L"content-type";
        Content = A->Name;
    }
    if (CallingObject && SameText(HttpEq, L"content-type")) ApplyCharsetName(Content);
    if (MetaEvent) MetaEvent(EventSender(), HttpEq, Name, Content);
    NextSymbol();
}

void THtmlParser::ParseLinkElement() {
    String Href, Media, Rel, Rev;
    bool IsStyleSheet = false;
    for (int32_t I = 0; I < Attributes.Count(); ++I) {
        const TAttribute& A = *Attributes[I];
        switch (A.Which) {
        case HrefSy:
            Href = A.Name;
            break;
        case MediaSy:
            Media = A.Name;
            break;
        case RevSy:
            Rev = A.Name;
            break;
        case RelSy:
            Rel = A.Name;
            IsStyleSheet = IsStyleSheet || SameText(Rel, L"stylesheet");
            break;
        default:
            break;
        }
    }
    if (IsStyleSheet && !Href.empty()) ReadLinkedStyleSheet(Href, Media);
    if (LinkEvent) LinkEvent(EventSender(), Rel, Rev, Href);
    NextSymbol();
}

void THtmlParser::ReadLinkedStyleSheet(String& Href, const String& Media) {
    if (!CallingObject) return;  // only a viewer fetches sheets
    TStream* Stream = nullptr;
    try {
        String PathOfUrl;
        CallingObject->htStreamRequest(Href, Stream, PathOfUrl);
        if (Stream) {
            Stream->SetPosition(0);
            TBuffer Sheet(Stream, Href);
            Char C = L' ';
            ParseStyleSheet(C, &Sheet, PathOfUrl, Media, true);
        }
    } catch (...) {
        // A sheet that cannot be had or read is left out; the page goes on.
    }
    try {
        CallingObject->htStreamRequested(Href, Stream);
    } catch (...) {
        // Nor does a host that fails to take the stream back.
    }
}

void THtmlParser::ParseStyleSheet(Char& C, TBuffer* Sheet, const String& APath, const String& AMedia, bool FromLink) {
    String Type = L"text/css";  // the last TYPE decides
    for (int32_t I = 0; I < Attributes.Count(); ++I)
        if (Attributes[I]->Which == TypeSy) Type = LowerCase(Attributes[I]->Name);
    if (Type == L"text/css") {
        THtmlStyleTagParser Reader(FUseQuirksMode);
        Reader.OnMatchMediaQuery = MatchMediaQuery;
        Reader.DoStyle(FPropStack->Document->Styles.get(), C, Sheet, APath, AMedia, FromLink);
        return;
    }
    if (IsXhtmlEndSy || FromLink) return;
    NextParserChar();
    do NextSymbol();
    while (Sy != StyleEndSy && Sy != EofSy);
}

void THtmlParser::ParseBackgroundSound() {
    if (TAttribute* Src = nullptr; SoundEvent && Attributes.Find(SrcSy, Src)) {
        TAttribute* Loop;
        SoundEvent(EventSender(), Src->Name, Attributes.Find(LoopSy, Loop) ? Loop->Value : 1, false);
    }
    NextSymbol();
}

#include "html/parser/ReadHTML.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "html/input/PlatformText.h"
#include "html/input/StyleUn.h"

namespace {

bool IsHexDigit(Char C) { return IsDigit(C) || (C >= L'A' && C <= L'F') || (C >= L'a' && C <= L'f'); }
bool IsControl(Char C) { return C >= 1 && C <= 8; }

// Appends Count characters read ahead to S, each as Convert gives it, in
// S's own room (appending the range itself would make a string of it first).
template <class TConvert>
void AppendConverted(String& S, const TBuffChar* Chars, int32_t Count, TConvert Convert) {
    const size_t Length = S.size();
    S.resize(Length + Count);
    std::transform(Chars, Chars + Count, S.begin() + Length, Convert);
}
// Appends Count characters read ahead to S, as they are or upper-cased.
void AppendChars(String& S, const TBuffChar* Chars, int32_t Count) {
    AppendConverted(S, Chars, Count, [](TBuffChar C) { return static_cast<Char>(C); });
}
void AppendUpCased(String& S, const TBuffChar* Chars, int32_t Count) {
    AppendConverted(S, Chars, Count, [](TBuffChar C) { return UpCase(static_cast<Char>(C)); });
}

int32_t HexValue(Char C) { return IsDigit(C) ? C - L'0' : (C | 0x20) - L'a' + 10; }

// Above any code point, so that a long run of digits cannot overflow.
constexpr int64_t ReferenceLimit = 0x110000;

// One character reference or entity, read through a cursor with Ch() and
// Next(); every character consumed is kept in Raw, the result of a
// reference that does not resolve.
template <class Cursor>
String DecodeReference(Cursor& In, int32_t CodePage) {
    String Raw = L"&";
    auto Consume = [&] {
        Raw += In.Ch();
        In.Next();
    };
    In.Next();  // the "&"
    if (In.Ch() == L'#') {
        Consume();
        const bool Hex = In.Ch() == L'x' || In.Ch() == L'X';
        if (Hex) Consume();
        int64_t Value = 0;
        bool Any = false;
        while (Hex ? IsHexDigit(In.Ch()) : IsDigit(In.Ch())) {
            Value = std::min(Value * (Hex ? 16 : 10) + (Hex ? HexValue(In.Ch()) : In.Ch() - L'0'), ReferenceLimit);
            Any = true;
            Consume();
        }
        if (!Any) return Raw;
        if (In.Ch() == L';') In.Next();
        return EntityCharToString(Value, false, CodePage);
    }
    String Name;
    while ((THtmlParser::IsLetter(In.Ch()) || IsDigit(In.Ch())) && Name.size() < 11) {
        Name += In.Ch();
        Consume();
    }
    int32_t Value = 0;
    if (FindEntity(Name, Value)) {
        if (In.Ch() == L';') {
            In.Next();
            return EntityCharToString(Value, true, CodePage);
        }
        return Value >= 256 ? Raw : EntityCharToString(Value, true, CodePage);
    }
    // The longest known prefix below 256 (&copy2024), the rest as written.
    for (size_t Length = Name.size() > 0 ? Name.size() - 1 : 0; Length >= 2; --Length)
        if (FindEntity(Name.substr(0, Length), Value) && Value < 256)
            return EntityCharToString(Value, true, CodePage) + Name.substr(Length);
    return Raw;
}

// A string read as the tokenizer reads its input: 0 past the end.
struct TStringCursor {
    const String& S;
    size_t Pos = 0;
    Char Ch() const { return Pos < S.size() ? S[Pos] : 0; }
    void Next() { ++Pos; }
};

// The parser's input as a cursor.
struct TParserCursor {
    THtmlParser& P;
    Char Ch() const { return P.LCh; }
    void Next() { P.NextParserChar(); }
};

}  // namespace

String EntityCharToString(int64_t Value, bool Named, int32_t CodePage) {
    if (Value == 9 || Value == 10 || Value == 13) return L" ";
    if (Value < 32) return L"?";
    // Surrogates stand for no character alone; code points beyond U+FFFF
    // are stored as their pair.
    if (Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF)) return String(1, Char(0xFFFD));
    if (Value > 0xFFFF)
        return {static_cast<Char>(0xD800 + ((Value - 0x10000) >> 10)), static_cast<Char>(0xDC00 + (Value & 0x3FF))};
    if (!Named && Value >= 127 && Value <= 159) {
        char16_t Ch = 0;
        if (PlatformText().DecodeByte(CodePage, static_cast<Byte>(Value), Ch)) return String(1, Char(Ch));
    }
    return String(1, static_cast<Char>(Value));
}

String DecodeEntitiesInString(const String& S, int32_t CodePage) {
    TStringCursor In{S};
    String Result;
    while (In.Ch() != 0) {
        if (In.Ch() == L'&') {
            Result += DecodeReference(In, CodePage);
        } else {
            Result += In.Ch();
            In.Next();
        }
    }
    return Result;
}

bool NumericAttributeValue(const String& S, int32_t& Num) {
    std::wstring_view T = TrimmedView(S);
    if (T.empty()) return false;
    if (T.back() == L'%') {
        T.remove_suffix(1);
    } else if (T.back() == L'*') {
        T.remove_suffix(1);
        if (T.empty()) Num = 1;
    }
    if (T.empty() || !(T[0] == L'+' || T[0] == L'-' || T[0] == L'.' || IsDigit(T[0]))) return false;
    // Nine digits or fewer are a whole number within range as they stand.
    if (T.size() <= 9 && std::all_of(T.begin(), T.end(), IsDigit)) {
        Num = 0;
        for (const Char C : T) Num = Num * 10 + (C - L'0');
        return true;
    }
    double Value = 0;
    if (!CssTextToFloat(T, Value)) return true;  // "100px": no number as a whole
    if (Value < -2147483647.0)
        Num = -2147483647;
    else if (Value > 2147483647.0)
        Num = 2147483647;
    else
        Num = static_cast<int32_t>(std::nearbyint(Value));
    return true;
}

THtmlParser::THtmlParser(TBuffer* ADoc) : Doc(ADoc) {}

void THtmlParser::PopDoc() {
    Included.pop_back();
    Doc = DocStack.back();
    DocStack.pop_back();
}

void THtmlParser::ReportProgress() {
    if (CallingObject && Doc->Size() > 0)
        CallingObject->htProgress(
            static_cast<int32_t>(int64_t{Doc->Position()} * FPropStack->Document->ProgressStart / Doc->Size()));
}

Char THtmlParser::ReadPastIncludedEnd() {
    PopDoc();
    return ReadRawChar();
}

void THtmlParser::ReadCaredChar() {
    ReadNormalizedChar();
    if (LCh == L'<' && !InScript) SkipMarkupDeclarations();
}

void THtmlParser::SwitchDocumentCodePage(int32_t CodePage) {
    const int32_t Before = Doc->CodePage();
    Doc->SetCodePage(CodePage);
    // The character after the tag was read with the old code page: read it
    // again. Line ends decode alike in every code page that can switch.
    if (Doc->CodePage() == Before || LCh == 0 || LCh == 13) return;
    Doc->SetPosition(LastCharStart);
    LastChar = lcOther;
    ReadNormalizedChar();
}

Char THtmlParser::PeekParserChar() {
    Char C = Doc->PeekChar();
    while (C == 0 && !DocStack.empty()) {
        PopDoc();
        C = Doc->PeekChar();
    }
    return C;
}

void THtmlParser::SkipMarkupDeclarations() {
    for (;;) {
        const Char Next = PeekParserChar();
        if (Next == L'!') {
            ReadNormalizedChar();
            InComment = true;
            ReadNormalizedChar();
            if (LCh == L'-' && PeekParserChar() == L'-') {
                ReadNormalizedChar();
                ReadNormalizedChar();
                if (IncludeEvent && LCh == L'#')
                    ProcessInclude();
                else
                    SkipComment();
            } else {
                SkipDeclaration();
            }
        } else if (Next == L'%') {
            ReadNormalizedChar();
            do ReadNormalizedChar();
            while (LCh != 0 && !(LCh == L'%' && PeekParserChar() == L'>'));
            ReadNormalizedChar();
        } else {
            return;
        }
        ReadNormalizedChar();
        if (LCh != L'<' || InScript) return;
    }
}

void THtmlParser::SkipComment() {
    // A directive's quoted parameter may hold a whole comment, whose end
    // cleared the flag. A comment left open runs to the end of the input,
    // and the text before it stays.
    InComment = true;
    while (LCh != 0) {
        if (LCh != L'-') {
            ReadNormalizedChar();
            continue;
        }
        ReadNormalizedChar();
        if (LCh != L'-') continue;
        while (LCh == L'-') ReadNormalizedChar();
        while (LCh == L' ' || LCh == 13) ReadNormalizedChar();
        if (LCh == L'!') ReadNormalizedChar();
        if (LCh == L'>') break;
    }
    InComment = false;
}

void THtmlParser::SkipDeclaration() {
    while (LCh != L'>' && LCh != 0) ReadNormalizedChar();
    InComment = false;
}

bool THtmlParser::ReadIncludeParameter(String& Name, String& Value) {
    SkipSpaces();
    if (!ReadIdentifier(Name)) return false;
    SkipSpaces();
    Value.clear();
    if (LCh != L'=') return true;
    NextParserChar();
    SkipSpaces();
    if (LCh == L'"' || LCh == L'\'') {
        ReadQuoted(LCh, &Value, L" ");
    } else {
        while (LCh != 0 && LCh != 9 && LCh != 13 && LCh != L' ' && LCh != L'-' && LCh != L'>') {
            Value += LCh;
            NextParserChar();
        }
    }
    return true;
}

void THtmlParser::ProcessInclude() {
    // The directive's reading must not disturb the pending text token.
    auto Saved = std::make_unique<TTokenObj>();
    std::swap(Saved, LCToken);
    struct TRestore {
        std::unique_ptr<TTokenObj>& A;
        std::unique_ptr<TTokenObj>& B;
        ~TRestore() { std::swap(A, B); }
    } Restore{Saved, LCToken};

    NextParserChar();
    String Command;
    ReadIdentifier(Command);
    if (LCh == L'>' && Command.size() > 2 && Command.compare(Command.size() - 2, 2, L"--") == 0) {
        // Back to the "--" before the ">", whose characters are as wide as it.
        Doc->SetPosition(LastCharStart - 2 * (Doc->Position() - LastCharStart));
        NextParserChar();
        Command.resize(Command.size() - 2);
    }
    TStringList Params;
    for (String Name, Value; ReadIncludeParameter(Name, Value);) Params.Add(Name + L'=' + Value);
    SkipComment();
    std::unique_ptr<TBuffer> Doc2;
    IncludeEvent(dynamic_cast<TObject*>(CallingObject), Command, &Params, Doc2);
    if (Doc2) {
        DocStack.push_back(Doc);
        Included.push_back(std::move(Doc2));
        Doc = Included.back().get();
    }
}

void THtmlParser::SkipBlanks() {
    while (IsBlank(LCh)) NextParserChar();
}

bool THtmlParser::ReadIdentifier(String& S) {
    S.clear();
    if (!IsLetter(LCh) && LCh != L'_') return false;
    while (IsLetter(LCh) || IsDigit(LCh) || LCh == L'-' || LCh == L'_') {
        S += LCh;
        NextParserChar();
    }
    return true;
}

void THtmlParser::NextSymbol() {
    LCToken->Clear();
    IsXhtmlEndSy = false;
    if (LCh == 0) {
        Sy = EofSy;
    } else if (IsControl(LCh)) {
        Sy = StringSy;
        LCh = L'?';
    } else if (LCh == L'<') {
        ReadTag();
    } else {
        Sy = StringSy;
        if (LinkSearch)
            PassOverText();
        else
            CollectText(*LCToken);
    }
}

void THtmlParser::ReadTag() {
    TagIndex = FPropStack->SIndex;
    NextParserChar();
    const bool EndTag = LCh == L'/';
    if (!EndTag && LCh != L'!' && LCh != L'?' && !IsLetter(LCh)) {
        Sy = StringSy;
        LCToken->AddUnicodeChar(L'<', TagIndex);
        return;
    }
    // The name is kept in upper case, as the elements are looked up.
    String& Name = FTagName;
    Name.clear();
    const auto IsNameChar = [](Char C) { return IsDigit(C) || IsLetter(C) || C == L'_'; };
    const auto ReadNameChars = [&] {
        Name += UpCase(LCh);
        ReadPlainChars(IsNameChar, [&Name](const TBuffChar* Chars, const int32_t*, int32_t Count) {
            AppendUpCased(Name, Chars, Count);
        });
    };
    if (!EndTag) ReadNameChars();
    NextParserChar();
    Sy = CommandSy;
    while (IsNameChar(LCh) || (LCh == L'/' && Name.empty())) {
        ReadNameChars();
        NextParserChar();
    }
    // The link count tells apart only the start tags its reading depends
    // on: the others stay CommandSy, without a look-up.
    if (!Name.empty() && (!LinkSearch || (!EndTag && CountedTagName(Name))))
        if (const TResWord* Element = FindElement(Name)) Sy = EndTag ? Element->EndSym : Element->Symbol;
    SkipSpaces();
    Attributes.Clear();
    // The link count asks only whether a link has an HREF: the attributes
    // of other tags are read over without being kept.
    const bool Keep = !LinkSearch || Sy == ASy;
    TAttrSymb Sym;
    int32_t Num;
    // Name and value are read into buffers kept from tag to tag, and each
    // attribute copies them at their size.
    while (ReadAttribute(Sym, FAttrName, FAttrValue, Num, Keep))
        if (Keep) Attributes.Add(Sym, Num, FAttrName, FAttrValue, FPropStack->CodePage());
    while (LCh != L'>' && LCh != 0) {
        if (LCh == L'/') IsXhtmlEndSy = true;
        NextParserChar();
    }
    if (Sy != StyleSy && Sy != ScriptSy) NextParserChar();
}

void THtmlParser::ReadQuoted(Char Quote, String* Value, const wchar_t* LineEnd) {
    NextParserChar();
    // A reference consumes no quote: unkept, it is read over with the rest.
    while (LCh != Quote && LCh != 0) {
        if (LCh == L'&' && Value) {
            *Value += DecodeEntity(FPropStack->CodePage());
            continue;
        }
        if (LCh == 13) {
            if (Value) *Value += LineEnd;
        } else {
            if (Value) *Value += LCh;
            ReadPlainChars([Quote, Value](Char C) { return C != Quote && (C != L'&' || !Value); },
                           [Value](const TBuffChar* Chars, const int32_t*, int32_t Count) {
                               if (Value) AppendChars(*Value, Chars, Count);
                           });
        }
        NextParserChar();
    }
    if (LCh == Quote) NextParserChar();
}

#ifdef __SSE2__
namespace {

// The lanes of V that hold a character that is not plain: an end, a
// control, a tab, a line end (all at most 13: unsigned subtraction of 13
// takes them to 0) or "<".
__m128i NotPlain(__m128i V) {
    const __m128i Low = _mm_cmpeq_epi16(_mm_subs_epu16(V, _mm_set1_epi16(13)), _mm_setzero_si128());
    return _mm_or_si128(Low, LanesEqual(V, L'<'));
}
// The same and "&": what a run of text does not take as it is.
__m128i NotPlainText(__m128i V) { return _mm_or_si128(NotPlain(V), LanesEqual(V, L'&')); }

}  // namespace
#endif

bool THtmlParser::ReadAttribute(TAttrSymb& Sym, String& Name, String& Value, int32_t& Num, bool Keep) {
    Sym = OtherAttribute;
    Name.clear();
    Value.clear();
    SkipSpaces();
    if (!IsAttributeNameChar(LCh)) return false;
    const bool Whole = ReadPlainAttribute(Name, Value, Keep);
    if (!Whole) ReadAttributeName(Name, Keep);
    if (Keep) FindAttribute(Name, Sym);
    Num = Sym == BorderSy ? 1 : 0;
    if (!Whole && !ReadAttributeValue(Sym, Value, Keep)) return true;
    if (!Keep) return true;
    if (!NumericAttributeValue(Value, Num) && Sym == BorderSy && LowerCase(Value) == L"none") Num = 0;
    if (Sym == IDSy && !Value.empty() && FPropStack->Document && !LinkSearch)
        FPropStack->Document->AddChPosObjectToIDNameList(Value, FPropStack->SIndex);
    return true;
}

int32_t THtmlParser::ValueSpan(const TBuffChar* Chars, int32_t Count, Char End, Char OtherEnd) {
    int32_t N = 0;
#ifdef __SSE2__
    const auto Stops = [End, OtherEnd](__m128i These, __m128i) {
        return _mm_or_si128(NotPlainText(These), _mm_or_si128(LanesEqual(These, End), LanesEqual(These, OtherEnd)));
    };
    if (FindMarkedByEights(Chars, Count, N, Stops)) return N;
#endif
    while (N < Count && IsPlainChar(Chars[N]) && Chars[N] != L'&' && Chars[N] != End && Chars[N] != OtherEnd) ++N;
    return N;
}

bool THtmlParser::FindPlainAttribute(const TBuffChar* Chars, int32_t Count, TPlainAttribute& At) {
    int32_t I = 0;
    while (I < Count && IsAttributeNameChar(Chars[I])) ++I;
    At.NameEnd = I;
    if (I + 1 >= Count || Chars[I] != L'=') return false;
    const Char Quote = Chars[++I];
    At.Quoted = Quote == L'"' || Quote == L'\'';
    At.ValueStart = I += At.Quoted;
    At.ValueEnd = I += At.Quoted ? ValueSpan(Chars + I, Count - I, Quote, Quote) : ValueSpan(Chars + I, Count - I, L' ', L'>');
    if (I == Count) return false;
    if (At.Quoted) {
        At.Length = I + 1;
        return Chars[I] == Quote;
    }
    At.Length = I;
    return I > At.ValueStart && (Chars[I] == L' ' || Chars[I] == L'>');
}

bool THtmlParser::ReadPlainAttribute(String& Name, String& Value, bool Keep) {
    const TBuffChar* Chars;
    const int32_t* Starts;
    const int32_t Ahead = Doc->DecodedAhead(Chars, Starts);
    TPlainAttribute At;
    if (!FindPlainAttribute(Chars, Ahead, At) || PlainRoom(At.Length) < At.Length) return false;
    if (Keep) {
        Name += UpCase(LCh);
        AppendUpCased(Name, Chars, At.NameEnd);
        AppendChars(Value, Chars + At.ValueStart, At.ValueEnd - At.ValueStart);
    }
    SkipPlain(Chars, Starts, At.Length);
    NextParserChar();
    // A bare value's blank ends it and is read over with those after it.
    if (!At.Quoted) SkipSpaces();
    return true;
}

void THtmlParser::ReadAttributeName(String& Name, bool Keep) {
    while (IsAttributeNameChar(LCh)) {
        if (Keep) Name += UpCase(LCh);
        ReadPlainChars(IsAttributeNameChar, [&](const TBuffChar* Chars, const int32_t*, int32_t Count) {
            if (Keep) AppendUpCased(Name, Chars, Count);
        });
        NextParserChar();
    }
}

bool THtmlParser::ReadAttributeValue(TAttrSymb Sym, String& Value, bool Keep) {
    SkipSpaces();
    if (LCh != L'=') return false;
    NextParserChar();
    SkipSpaces();
    String* Text = Keep ? &Value : nullptr;
    if (LCh == L'"' || LCh == L'\'') {
        ReadQuoted(LCh, Text, Sym == AltSy || Sym == TitleSy ? L"\r\n" : L" ");
        return true;
    }
    while (LCh != 0 && LCh != L'>') {
        if (LCh == 9 || LCh == 13 || LCh == L' ') {
            SkipSpaces();
            break;
        }
        // Unkept, a reference is read over: it consumes no blank or ">".
        if (LCh == L'&' && Text) {
            *Text += DecodeEntity(FPropStack->CodePage());
            continue;
        }
        if (Text) *Text += LCh;
        ReadPlainChars([Text](Char C) { return C != L'>' && C != L' ' && (C != L'&' || !Text); },
                       [Text](const TBuffChar* Chars, const int32_t*, int32_t Count) {
                           if (Text) AppendChars(*Text, Chars, Count);
                       });
        NextParserChar();
    }
    return true;
}

void THtmlParser::CollectRun(TTokenObj& Token, TBlanks Blanks) {
    TCharCollection& Run = FRunChars;
    Run.Clear();
    const bool Pre = Blanks == TBlanks::Keep, LineEnds = Blanks != TBlanks::Fold;
    for (;;) {
        if (LCh == 0 || IsControl(LCh) || LCh == L'<' || (LineEnds && LCh == 13)) break;
        if (!Pre && (LCh == L' ' || LCh == 13 || LCh == 9 || LCh == 10)) {
            Run.Add(L' ', FPropStack->SIndex);
            while (IsBlank(LCh) && !(LineEnds && LCh == 13)) NextParserChar();
        } else if (LCh == L'&') {
            const int32_t Index = FPropStack->SIndex;
            Run.Add(DecodeEntity(FPropStack->CodePage()), Index);
        } else {
            Run.Add(LCh, FPropStack->SIndex);
            ReadPlainText(Run, Pre);
            NextParserChar();
        }
    }
    if (Run.Size() > 0) Token.AddString(Run);
}

void THtmlParser::PassOverText() {
    // A reference read as such consumes no "<" and stops at the end: it is
    // read over with the rest, and so is a control, which would only start
    // another run of text.
    while (LCh != 0 && LCh != L'<') {
        ReadPlainSpan(PlainSpan, [](const TBuffChar*, const int32_t*, int32_t) {});
        NextParserChar();
    }
}

int32_t THtmlParser::PlainSpan(const TBuffChar* Chars, int32_t Count) {
    int32_t N = 0;
#ifdef __SSE2__
    if (FindMarkedByEights(Chars, Count, N, [](__m128i These, __m128i) { return NotPlain(These); })) return N;
#endif
    while (N < Count && IsPlainChar(Chars[N])) ++N;
    return N;
}

int32_t THtmlParser::WordSpan(const TBuffChar* Chars, int32_t Count) {
    int32_t N = 0;
#ifdef __SSE2__
    // Eight at a time, each with the one after it for a blank.
    const auto Stops = [](__m128i These, __m128i Next) {
        const __m128i NextEndsWord = _mm_or_si128(NotPlainText(Next), LanesEqual(Next, L' '));
        return _mm_or_si128(NotPlainText(These), _mm_and_si128(LanesEqual(These, L' '), NextEndsWord));
    };
    if (FindMarkedByEights(Chars, Count, N, Stops)) return N;
#endif
    const auto IsWordChar = [](Char C) { return IsPlainChar(C) && C != L'&' && C != L' '; };
    while (N < Count && (IsWordChar(Chars[N]) || (Chars[N] == L' ' && N + 1 < Count && IsWordChar(Chars[N + 1])))) ++N;
    return N;
}

int32_t THtmlParser::PreSpan(const TBuffChar* Chars, int32_t Count) {
    int32_t N = 0;
#ifdef __SSE2__
    if (FindMarkedByEights(Chars, Count, N, [](__m128i These, __m128i) { return NotPlainText(These); })) return N;
#endif
    while (N < Count && IsPlainChar(Chars[N]) && Chars[N] != L'&') ++N;
    return N;
}

void THtmlParser::ReadPlainText(TCharCollection& Run, bool Pre) {
    const auto Take = [&Run](const TBuffChar* Chars, const int32_t* Starts, int32_t Count) { Run.Add(Chars, Starts, Count); };
    // A blank is plain in PRE.
    if (Pre) {
        ReadPlainSpan(PreSpan, Take);
        return;
    }
    // Elsewhere blanks collapse to one; a lone blank before a character of
    // the run stays as it is, and is read with the run.
    ReadPlainSpan(WordSpan, Take);
}

void THtmlParser::CollectStyledText(TTokenObj& Token, ThtWhiteSpaceStyle WhiteSpace) {
    switch (WhiteSpace) {
    case wsPre:
    case wsPreWrap: CollectPreText(Token); break;
    case wsPreLine: CollectRun(Token, TBlanks::FoldInLine); break;
    default: CollectText(Token);
    }
}

void THtmlParser::CollectRawRun(int32_t (*Span)(const TBuffChar* Chars, int32_t Count),
                                bool (*Ends)(Char C, int32_t Count)) {
    TCharCollection& Run = FRunChars;
    Run.Clear();
    const auto Take = [&Run](const TBuffChar* Chars, const int32_t* Starts, int32_t Count) {
        Run.Add(Chars, Starts, Count);
    };
    do {
        Run.Add(LCh, FPropStack->SIndex);
        ReadPlainSpan(Span, Take);
        NextParserChar();
    } while (!Ends(LCh, Run.Size()));
    LCToken->AddString(Run);
}

String THtmlParser::DecodeEntity(int32_t CodePage) {
    TParserCursor In{*this};
    return DecodeReference(In, CodePage);
}

void THtmlParser::ReadTextAreaPiece() {
    LCToken->Clear();
    if (LCh == 0) {
        Sy = EofSy;
        return;
    }
    if (LCh == 13) {
        Sy = EolSy;
        NextParserChar();
        return;
    }
    Sy = StringSy;
    if (LCh == L'&') {
        const int32_t Index = FPropStack->SIndex;
        for (Char C : DecodeEntity(FPropStack->CodePage())) LCToken->AddUnicodeChar(C, Index);
    } else if (LCh == L'<') {
        do {
            LCToken->AddUnicodeChar(LCh, FPropStack->SIndex);
            NextParserChar();
        } while (LCh != 0 && LCh != 13 && LCh != L' ' && LCh != L'>');
        if (SameText(LCToken->S(), L"</textarea")) Sy = TextAreaEndSy;
    } else {
        // A piece ends after 100 characters or more.
        CollectRawRun(
            PreSpan, [](Char C, int32_t Count) { return Count >= 100 || C == 0 || C == 13 || C == L'&' || C == L'<'; });
    }
}

void THtmlParser::CollectTextAreaText(TTextAreaFormControlObj& Control) {
    String Line;
    for (ReadTextAreaPiece(); Sy != EofSy && Sy != TextAreaEndSy; ReadTextAreaPiece()) {
        if (Sy == EolSy) {
            Control.AddStr(Line + L"\r\n");
            Line.clear();
        } else {
            Line += LCToken->S();
        }
    }
    while (LCh != L'>' && LCh != 0) NextParserChar();
    NextParserChar();
    if (!Line.empty()) Control.AddStr(Line);
    Control.ResetToValue();
}

String THtmlParser::Title() const {
    if (TitleStart >= TitleEnd) return String();
    return DecodeEntitiesInString(Doc->GetString(TitleStart, TitleEnd), Doc->CodePage());
}

Char THtmlParser::ReadDocChar() { return LCh = static_cast<Char>(Doc->NextChar()); }

void THtmlParser::ReadDocUntil(Char Stop) {
    while (LCh != Stop && LCh != 0) ReadDocChar();
}

void THtmlParser::ScanXmlPrologue() {
    // The scan leaves no trace: without a document progress and ids stay
    // out of it, no include is spliced in, and the read position and
    // the line-end pairing come back at the end.
    struct TRestore {
        THtmlParser& P;
        ThtDocument* Document;
        int32_t SIndex;
        TIncludeType IncludeEvent;
        int32_t Position;
        TLastChar LastChar;
        ~TRestore() {
            P.FPropStack->Document = Document;
            P.FPropStack->SIndex = SIndex;
            P.IncludeEvent = std::move(IncludeEvent);
            P.Doc->SetPosition(Position);
            P.LastChar = LastChar;
        }
    } Restore{*this, std::exchange(FPropStack->Document, nullptr), std::exchange(FPropStack->SIndex, -1),
              std::exchange(IncludeEvent, nullptr),
              Doc->Position(), LastChar};
    String Encoding;
    if (!FindXmlEncoding(Encoding)) return;
    const int32_t CodePage = CodePageOfCharsetName(Encoding);
    if (CodePage != -1) Doc->SetCodePage(CodePage);  // ignored where the code page is fixed
}

// Walks the tags at the start of the document until an xml prologue, a
// DOCTYPE or an HTML, HEAD or BODY tag; true with the prologue's encoding.
bool THtmlParser::FindXmlEncoding(String& Encoding) {
    String Name;
    for (;;) {
        ReadDocUntil(L'<');
        if (ReadDocChar() == 0) return false;
        if (LCh == L'!') {
            ReadDocChar();
            ReadIdentifier(Name);
            if (SameText(Name, L"DOCTYPE")) return false;
            ReadDocUntil(L'>');
        } else if (LCh == L'?') {
            ReadDocChar();
            ReadIdentifier(Name);
            if (Name == L"xml") return ReadPrologueEncoding(Encoding);
        }
        ReadIdentifier(Name);
        SkipSpaces();
        const String Upper = UpperCase(Name);
        if (Upper == L"HTML" || Upper == L"HEAD" || Upper == L"BODY") return false;
    }
}

// Only an encoding written as encoding="name", without blanks, counts.
bool THtmlParser::ReadPrologueEncoding(String& Encoding) {
    String Name;
    for (;;) {
        ReadDocChar();
        ReadIdentifier(Name);
        if (LCh == L'=' && ReadDocChar() == L'"') {
            String Value;
            while (ReadDocChar() != L'"' && LCh != 0) Value += LCh;
            if (Name == L"encoding") {
                Encoding = Value;
                return true;
            }
        }
        if (LCh == L'?') ReadDocChar();
        if (LCh == L'>' || LCh == 0) return false;
    }
}

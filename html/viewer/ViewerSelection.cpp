// The viewer's selection: the caret and the selected range in display
// positions, selecting by dragging and by double-clicking a word, the
// selected text, and the selected source as an "HTML Format" fragment.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "html/input/HtmlBuffer.h"
#include "html/layout/MeasuringCanvas.h"
#include "html/viewer/HtmlViewer.h"

namespace {

// ASCII digits and letters count, and so does every unit from 0xC0 up, so accented letters and
// other scripts need no table. A space, an apostrophe or an underscore ends a word.
bool IsWordChar(Char C) {
    return (C >= L'0' && C <= L'9') || (C >= L'A' && C <= L'Z') || (C >= L'a' && C <= L'z') || C >= 0xC0;
}

// The display position under the document point X, Y; InText tells
// whether the point lies on text.
int32_t CursorAt(ThtDocument& Doc, TCanvas* Canvas, int X, int Y, bool& InText) {
    const std::unique_ptr<ThtMeasuringCanvas> Measuring = CreateMeasuringCanvas(Canvas);
    int32_t XR, YR, CaretHt;
    return Doc.FindCursor(Measuring.get(), X, Y, XR, YR, CaretHt, InText);
}

// Removes every tag that begins with Start (lower case), from its "<" to
// the next ">" or the end.
void RemoveTagsStartingWith(String& Html, const String& Start) {
    // The search resumes at At because erasing moves the following text there. The lower-case copy
    // is made anew each round so that its indices match the shortened Html.
    for (size_t At = LowerCase(Html).find(Start); At != String::npos; At = LowerCase(Html).find(Start, At)) {
        const size_t Close = Html.find(L'>', At);
        Html.erase(At, Close == String::npos ? String::npos : Close - At + 1);
    }
}

// Cuts Html (1-based indices) back from index E - 1 to the last character
// that is neither white space nor inside trailing tags, never looking at
// index S or below; keeps the first S characters when nothing else is found.
void TrimTrailingTags(String& Html, int32_t S, int32_t E) {
    int32_t I = std::min<int32_t>(E - 1, static_cast<int32_t>(Html.size()));
    auto At = [&Html](int32_t Index) { return Html[static_cast<size_t>(Index - 1)]; };
    while (I > S) {
        const Char C = At(I);
        if (C >= 1 && C <= 0x20) {
            --I;
        } else if (C == L'>') {
            while (I > S && At(I) != L'<') --I;
            if (I > S) --I;
        } else {
            Html.resize(static_cast<size_t>(I));
            return;
        }
    }
    // S can exceed the size, as with an empty Html; without the minimum, resize would pad the text
    // with null characters.
    Html.resize(std::min<size_t>(static_cast<size_t>(S), Html.size()));
}

// Pads with zeros, 143 giving "0000000143". Any non-negative int32_t fits in ten digits, so the
// header's final size is known before its numbers are.
std::string TenDigits(int32_t N) {
    char Digits[16];
    std::snprintf(Digits, sizeof Digits, "%.10d", N);
    return Digits;
}

// Puts Number right after the first Label of Header.
void InsertAfterLabel(std::string& Header, const std::string& Label, int32_t Number) {
    Header.insert(Header.find(Label) + Label.size(), TenDigits(Number));
}

}  // namespace

// ---- Caret and selection ---------------------------------------------------------------

void THtmlViewer::SetCaretPos(int32_t Value) {
    // A negative Value leaves the caret where it was; ExtendSelectionTo and GetWordAt rely on
    // this, passing on a cursor search's result unchecked.
    if (Value >= 0) FCaretPos = Value;
}

void THtmlViewer::SetSelStart(int32_t Value) {
    FCaretPos = Value;
    FSectionList->SelB = FSectionList->SelE = Value;
    Invalidate();
}

int32_t THtmlViewer::SelLength() const {
    const ThtDocument& Doc = *FSectionList;
    // The sign tells which end the caret is at. After SetSelStart(10) and SetSelLength(-4), SelB
    // is 6 and SelE is 10 with the caret still at 10, so this gives -4.
    return FCaretPos == Doc.SelB ? Doc.SelE - Doc.SelB : Doc.SelB - Doc.SelE;
}

void THtmlViewer::SetSelLength(int32_t Value) {
    ThtDocument& Doc = *FSectionList;
    if (Value < 0) {
        Doc.SelE = FCaretPos;
        Doc.SelB = FCaretPos + Value;
    } else {
        Doc.SelB = FCaretPos;
        Doc.SelE = FCaretPos + Value;
    }
    Invalidate();
}

String THtmlViewer::SelText() {
    const int32_t L = FSectionList->GetSelLength();
    if (L <= 0) return String();
    std::vector<Char> Buffer(static_cast<size_t>(L) + 1);
    FSectionList->GetSelTextBuf(Buffer.data(), L + 1);
    return String(Buffer.data(), static_cast<size_t>(L));
}

// Borrows the selection to reuse SelText, then puts the old range back; the caret is not touched.
// It also sets FLinkStart to where the text begins.
String THtmlViewer::GetTextByIndices(int32_t AStart, int32_t ALast) {
    if (AStart < 0 || ALast < 0 || AStart >= ALast) return String();
    ThtDocument& Doc = *FSectionList;
    const int32_t OldB = Doc.SelB, OldE = Doc.SelE;
    const TFinally Restore([&] {
        Doc.SelB = OldB;
        Doc.SelE = OldE;
    });
    Doc.SelB = FindDisplayPos(AStart, false);
    Doc.SelE = FindDisplayPos(ALast, false);
    const String Result = SelText();
    int32_t X = 0, Y = 0;
    // Must run before Restore does, while SelB is still the start of the requested text.
    DisplayPosToXy(Doc.SelB, X, Y);
    FLinkStart = TPoint{X, Y - VScrollBarPosition()};
    return Result;
}

int32_t THtmlViewer::FindSourcePos(int32_t DisplayPos) { return FSectionList->FindSourcePos(DisplayPos); }

int32_t THtmlViewer::FindDisplayPos(int32_t SourcePos, bool Prev) { return FSectionList->FindDocPos(SourcePos, Prev); }

bool THtmlViewer::DisplayPosToXy(int32_t DisplayPos, int32_t& X, int32_t& Y) {
    const std::unique_ptr<ThtMeasuringCanvas> Measuring = CreateMeasuringCanvas(FPaintPanel->Canvas());
    return FSectionList->CursorToXY(Measuring.get(), DisplayPos, X, Y);
}

// ---- Selecting with the mouse ----------------------------------------------------------

void THtmlViewer::ExtendSelectionTo(int X, int Y) {
    if (!FViewerState.Contains(vsHiliting) || Sel1 < 0) return;
    // A drag above or below the viewer is taken as one at its edge.
    Y = std::clamp(Y, 0, Height());
    bool InText;
    const int32_t P = CursorAt(*FSectionList, FPaintPanel->Canvas(), X, Y + FSectionList->YOff, InText);
    if (P >= 0 && !NoSelect()) {
        // Sel1 is the fixed end of the drag and P may fall on either side of it: Sel1 = 20 and P =
        // 12 select 12 to 20, keeping SelB the smaller.
        FSectionList->SelB = std::min(Sel1, P);
        FSectionList->SelE = std::max(Sel1, P);
        FPaintPanel->Invalidate();
    }
    SetCaretPos(P);
}

// St and En end up just outside the word on both sides. In "a cat b", a point on position 3 gives
// St = 1, En = 5 and "cat". The caret moves even when the result is false, and St and En are unset
// when the point is not on text.
bool THtmlViewer::GetWordAt(int X, int Y, int32_t& St, int32_t& En, String& AWord) {
    AWord.clear();
    bool InText;
    SetCaretPos(CursorAt(*FSectionList, FPaintPanel->Canvas(), X, Y + FSectionList->YOff, InText));
    if (!InText) return false;
    En = FCaretPos;
    St = FCaretPos - 1;
    Char Ch;
    TSectionBase* Section;
    if (!FSectionList->GetChAtPos(En, Ch, Section) || !IsWordChar(Ch)) return false;
    // A word ends where its section does.
    auto CharAt = [&](int32_t Q) {
        Char C;
        TSectionBase* Other;
        // The space stands for a position with no character or in another section, which ends both
        // loops below.
        return FSectionList->GetChAtPos(Q, C, Other) && Other == Section ? C : L' ';
    };
    AWord = Ch;
    for (++En; IsWordChar(CharAt(En)); ++En) AWord += CharAt(En);
    for (; St >= 0 && IsWordChar(CharAt(St)); --St) AWord.insert(0, 1, CharAt(St));
    return true;
}

void THtmlViewer::PaintPanelDblClick(int X, int Y, WPARAM Keys) {
    FSectionList->LButtonDown(true);
    if (FViewerState.Contains(vsProcessing) || FViewerState.Contains(vsHotSpotAction)) return;
    int32_t St, En;
    String Word;
    if (!NoSelect() && GetWordAt(X, Y, St, En, Word)) {
        // St is one before the word, or -1 when the word opens the document, hence the + 1. With
        // the caret at SelB, SelLength is positive.
        FCaretPos = St + 1;
        FSectionList->SelB = St + 1;
        FSectionList->SelE = En;
        FPaintPanel->Invalidate();
    }
    // Called whether or not a word was selected, but not after the early return above.
    if (OnMouseDouble) OnMouseDouble(this, mbLeft, KeysToShiftState(Keys), X, Y);
}

// ---- The selected source as an HTML fragment --------------------------------------------

UTF8String THtmlViewer::SelHtml() {
    if (FSectionList->GetSelLength() <= 0) return UTF8String();
    String Src = Text();
    int32_t S = FindSourcePos(FSectionList->SelB), E = FindSourcePos(FSectionList->SelE);
    if (FDocument) {
        // Source positions count bytes after the byte-order mark.
        const auto Bom = static_cast<int32_t>(FDocument->BomLength());
        S -= Bom;
        E -= Bom;
        if (FDocument->CodePage() == 1200 || FDocument->CodePage() == 1201) {
            S /= 2;
            // A negative E means no source position and must stay negative: -1 / 2 would be 0 and
            // lose that. S needs no such check, since it is raised to 0 below.
            if (E > 0) E /= 2;
        }
    }
    // A start with no source position takes the text's first character.
    S = std::max(S, 0) + 1;
    if (E < 0) {
        E = static_cast<int32_t>(Src.size());
        if (!Src.empty() && Src.back() == L'>') {
            // The extra space puts E one past the closing ">", so the cut at E - 1 keeps the whole
            // last tag.
            Src += L' ';
            ++E;
        }
    } else {
        ++E;
    }

    // Keeps the source from its very beginning, so the tags opened before the selection still
    // apply to it; the start marker tells where the selection begins.
    String Html = Src.substr(0, static_cast<size_t>(std::max(E - 1, 0)));
    // Trimming comes before the marker goes in, as S and E index the unmarked source. Tags are
    // removed only after that, when the marker moves along with the text.
    TrimTrailingTags(Html, S, E);
    Html.insert(std::min(static_cast<size_t>(S - 1), Html.size()), L"<!--StartFragment-->");
    RemoveTagsStartingWith(Html, L"<meta");
    RemoveTagsStartingWith(Html, L"<!doctype");
    // Losing its "p" makes the property name unknown, and each erasure destroys a match, so the
    // loop ends.
    for (size_t At = LowerCase(Html).find(L"page-break-"); At != String::npos;
         At = LowerCase(Html).find(L"page-break-"))
        Html.erase(At, 1);
    const String Style = L"<style> body {font-size: " + IntToStr(DefFontSize()) + L"pt; font-family: \"" +
                         DefFontName() + L"\"; }</style>";
    const String Lower = LowerCase(Html);
    if (const size_t Head = Lower.find(L"<head>"); Head != String::npos) {
        Html.insert(Head, Style);
    } else {
        const size_t HtmlTag = Lower.find(L"<html>");
        Html.insert(HtmlTag == String::npos ? 0 : HtmlTag, L"<head>" + Style + L"</head>");
    }
    Html = L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n" + Html + L"<!--EndFragment-->";

    String Source = L"unsaved:///THtmlViewer.htm";
    if (!FCurrentFile.empty())
        Source = FCurrentFile.find(L"://") != String::npos ? FCurrentFile : L"file://" + FCurrentFile;
    std::string Header =
        "Version:1.0\r\nStartHTML:\r\nEndHTML:\r\nStartFragment:\r\nEndFragment:\r\nSourceURL:" + UTF8Encode(Source) +
        "\r\n";
    // The header's offsets count bytes, so the markers are looked up in the UTF-8 text, not in
    // Html, where "é" is one unit instead of two bytes.
    const UTF8String Body = UTF8Encode(Html);
    // The 40 is the room for the four ten-digit numbers inserted below. With the unsaved Source
    // the header has 103 bytes so far, so the HTML starts at 143.
    const auto H = static_cast<int32_t>(Header.size()) + 40;
    const auto StartMarker = static_cast<int32_t>(Body.find("<!--StartFragment-->"));
    const auto EndMarker = static_cast<int32_t>(Body.find("<!--EndFragment-->"));
    InsertAfterLabel(Header, "StartHTML:", H);
    InsertAfterLabel(Header, "EndHTML:", H + static_cast<int32_t>(Body.size()));
    // The start marker is 20 bytes long; the fragment begins right after it and ends where the end
    // marker begins.
    InsertAfterLabel(Header, "StartFragment:", H + StartMarker + 20);
    InsertAfterLabel(Header, "EndFragment:", H + EndMarker);
    return Header + Body;
}

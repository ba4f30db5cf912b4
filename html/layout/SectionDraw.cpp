// Drawing of sections: the text of each visible line in runs of one font,
// the objects and form controls in it, the selection and the dummy caret,
// the focus frame of a link, and the borders of inline elements, which the
// first draw of a line measures.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/Graphics.h"
#include "html/input/StyleUn.h"
#include "html/layout/BorderPainter.h"
#include "html/layout/IndentManager.h"
#include "html/layout/Lengths.h"

namespace {

// Lines this far outside the paint rectangle are still drawn: italics and
// objects may reach past a line's box.
constexpr int32_t PaintMargin = 40;
constexpr int32_t NoLimit = 32000;

// The advances of the characters of S as the device measures them (Dx),
// with a justified line's Extra pixels shared over its Spaces spaces: the
// k-th space of the run gets the pixels that bring the total to
// Floor (k * Extra / Spaces). Answers the run's extent, the one layout
// measured plus the shared pixels. Text is drawn at these advances, never at
// the font's own: a device may draw a face at other advances than it
// measures (Wine does for some faces and sizes), and a run drawn narrower or
// wider than layout measured it leaves a gap or an overlap at the next run.
int32_t MeasuredAdvances(HDC DC, const Char* S, int32_t N, int32_t Extra, int32_t Spaces, std::vector<INT>& Dx) {
    Dx.resize(static_cast<size_t>(std::max(N, 0)));
    SIZE Size{0, 0};
    if (N <= 0 || !GetTextExtentExPointW(DC, S, N, 0, nullptr, Dx.data(), &Size)) {
        Dx.clear();
        return 0;
    }
    // Partial extents become advances, which add up to the whole extent
    // (what layout measured) even where the last partial one differs.
    Dx.back() = Size.cx;
    for (size_t I = Dx.size() - 1; I > 0; --I) Dx[I] -= Dx[I - 1];
    if (Spaces == 0 || Extra == 0) return Size.cx;
    const double Ratio = static_cast<double>(Extra) / Spaces;
    const auto Shared = [Ratio](int32_t K) { return static_cast<int32_t>(std::floor(K * Ratio + 0.000001)); };
    int32_t Added = 0, K = 0;
    for (int32_t I = 0; I < N; ++I) {
        if (S[I] != L' ' && S[I] != 0xA0) continue;
        ++K;
        const int32_t More = Shared(K) - Shared(K - 1);
        Dx[static_cast<size_t>(I)] += More;
        Added += More;
    }
    return Size.cx + Added;
}

// Draws N characters of S at the advances Dx. The device's letter spacing is
// in the measured advances already and would be added to each again.
void DrawAtAdvances(HDC DC, int32_t X, int32_t Y, UINT Options, const RECT* Clip, const Char* S, int32_t N,
                    const std::vector<INT>& Dx) {
    const int Spacing = SetTextCharacterExtra(DC, 0);
    ExtTextOutW(DC, X, Y, Options, Clip, S, static_cast<UINT>(N), Dx.empty() ? nullptr : Dx.data());
    SetTextCharacterExtra(DC, Spacing);
}

}  // namespace

// ---- ThtBorderRec -------------------------------------------------------------------

void ThtBorderRec::DrawBorder(TCanvas* Canvas, int32_t XOffset, int32_t YOffset, bool Printing,
                              const ThtColorMap& ThemedColor) const {
    TRect R = BRect;
    OffsetRect(&R, XOffset, -YOffset);
    ThtMarginArray Box = MargArray;
    if (OpenStart) Box[BorderLeftStyle] = bssNone;
    if (OpenEnd) Box[BorderRightStyle] = bssNone;
    const TColor Background = Box[BackgroundColor];
    if (Background != clNone) {
        Canvas->Brush()->SetColor(ThemedColor(Background, htseClient) | PaletteRelativeBit);
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->FillRect(R);
    }
    const TRect Outer{R.left - Box[BorderLeftWidth], R.top - Box[BorderTopWidth], R.right + Box[BorderRightWidth],
                      R.bottom + Box[BorderBottomWidth]};
    const auto Style = [&](ThtPropertyIndex Index) { return static_cast<ThtBorderStyle>(Box[Index]); };
    DrawCssBorder(Canvas, Outer, R,
                  {Box[BorderLeftColor], Box[BorderTopColor], Box[BorderRightColor], Box[BorderBottomColor]},
                  {Style(BorderLeftStyle), Style(BorderTopStyle), Style(BorderRightStyle), Style(BorderBottomStyle)},
                  Background, Printing, ThemedColor);
}

// ---- Drawing sections -----------------------------------------------------------------

struct TSection::TDrawPass {
    TCanvas* Canvas;
    const TRect& ARect;
    TIndentManager& IMgr;
    int32_t X;
    int32_t Y;           // the top of the next line; while a line is drawn, the bottom of its text
    int32_t YOff;        // the document's scroll offset, 0 in a fixed block
    int32_t SelB, SelE;  // the selection as indices into the text
    bool HideOverflow;
    std::vector<INT> Advances;  // of the run drawn last, kept for the next one's
};

int32_t TSection::Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t, int32_t) {
    ThtDocument& Doc = *FDocument;
    const TBlock* Owner = OwnerBlock();
    const int32_t YOff = Owner && Owner->Positioning() == posFixed ? 0 : Doc.YOff;
    TDrawPass Pass{
        Canvas, ARect, IMgr, X, YDraw, YOff, Doc.SelB - StartCurs, Doc.SelE - StartCurs, Owner && Owner->HideOverflow,
        {}};
    const int32_t Result = SatAdd(YDraw, SectionHeight);
    // In 64 bits: a section far down a long page must not wrap round.
    const int64_t Top = int64_t{YDraw} - YOff;
    if (Len <= 0 || Top + DrawHeight + PaintMargin < ARect.top || Top - PaintMargin >= ARect.bottom) return Result;
    SetTextAlign(Canvas->Handle(), TA_BASELINE);
    for (int32_t I = 0; I < Lines.Count(); ++I) {
        const ThtLineRec& LR = *Lines[I];
        const int32_t Y = Pass.Y;
        const auto Skip = [&] { Pass.Y = SatAdd(Pass.Y, LR.SpaceBefore + LR.LineHt + LR.SpaceAfter); };
        if (!Doc.Printing) {
            const int64_t LineTop = int64_t{Y} - YOff;
            if (LineTop + LR.LineImgHt + PaintMargin >= ARect.top && LineTop - PaintMargin < ARect.bottom)
                DrawLine(Pass, I);
            else
                Skip();
        } else if (Doc.PageBottom < SatAdd(Y, LR.LineImgHt)) {
            // The line crosses the end of the page: it waits for the next
            // page unless it could never fit on one.
            if (LR.LineImgHt >= ARect.bottom - ARect.top || Doc.PageShortened ||
                (Owner && Owner->Positioning() == posAbsolute))
                DrawLine(Pass, I);
            else if (Y < Doc.PageBottom)
                Doc.PageBottom = Y;
        } else if (ARect.top < int64_t{Y} + LR.LineImgHt - YOff - 1) {
            DrawLine(Pass, I);
        } else {
            Skip();
        }
    }
    return Result;
}

void TSection::DrawLine(TDrawPass& Pass, int32_t I) {
    ThtLineRec& LR = *Lines[I];
    Pass.Y = SatAdd(Pass.Y, LR.LineHt + LR.SpaceBefore);
    if (LR.FirstDraw) {
        BuildBorderList(LR);
        if (LR.FirstDraw) {
            LR.FirstX = Pass.X;
            DrawTheText(Pass, I);  // measures the border pieces
        }
    }
    const int32_t Shift = Pass.X - LR.FirstX;
    LR.FirstDraw = false;
    LR.Drawn = true;
    if (LR.BorderList) {
        const ThtDocument* Doc = FDocument;
        const ThtColorMap ThemedColor = [Doc](TColor C, ThtStyleElement E) { return Doc->ThemedColorToRGB(C, E); };
        for (int32_t K = 0; K < LR.BorderList->Count(); ++K)
            (*LR.BorderList)[K]->DrawBorder(Pass.Canvas, Shift, Pass.YOff, FDocument->Printing, ThemedColor);
    }
    DrawTheText(Pass, I);
    Pass.Y = SatAdd(Pass.Y, LR.SpaceAfter);
    FDocument->FirstPageItem = false;
}

namespace {

// The pieces of List that hold the character at J, for an object at J
// whose box is Box.
void ExtendPieces(ThtBorderRecList* List, int32_t J, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    for (int32_t K = 0; List && K < List->Count(); ++K) {
        ThtBorderRec& Piece = *(*List)[K];
        if (J < Piece.BStart || J > Piece.BEnd) continue;
        TRect& B = Piece.BRect;
        if (J == Piece.BStart) {
            B.top = Top;
            B.left = Left;
            if (Piece.BEnd == Piece.BStart + 1) B.right = Left + Width;
            B.bottom = Top + Height;
        } else if (J < Piece.BEnd) {
            B.top = std::min<int32_t>(B.top, Top);
            B.bottom = std::max<int32_t>(B.bottom, Top + Height);
        }
    }
}

// A floating object's own pieces have nothing to frame in the line.
void DeleteObjectPieces(ThtBorderRecList* List, int32_t J) {
    for (int32_t K = List ? List->Count() - 1 : -1; K >= 0; --K)
        if ((*List)[K]->BStart == J && (*List)[K]->BEnd == J + 1) List->Delete(K);
}

}  // namespace

void TSection::DrawTheText(TDrawPass& Pass, int32_t I) {
    ThtLineRec& LR = *Lines[I];
    TCanvas* Canvas = Pass.Canvas;
    const int32_t Y = Pass.Y, Desc = LR.Descent;
    int32_t P = LR.Start, Cnt = LR.Ln;
    bool NewY = true;
    int32_t Base = 0;
    LR.DrawY = Y - LR.LineHt;
    int32_t XX = Pass.X + LR.LineIndent;
    LR.DrawXX = XX;
    AddToDrawRect({XX, LR.DrawY, XX + LR.DrawWidth, LR.DrawY + LR.LineHt});
    while (Cnt > 0) {
        const int32_t J = P;
        TFontObj* F = nullptr;
        TFloatingObj *Image = nullptr, *Control = nullptr;
        const int32_t R1 = Fonts.GetFontObjAt(J, Len, F) - 1;
        const int32_t R2 = Images.GetObjectAt(J, Image) - 1;
        const int32_t R3 = FormControls.GetObjectAt(J, Control) - 1;
        if (!F) break;
        if (LR.FirstDraw && LR.BorderList) {
            int32_t D;
            const int32_t H = F->GetHeight(D);
            for (int32_t K = 0; K < LR.BorderList->Count(); ++K) {
                ThtBorderRec& Piece = *(*LR.BorderList)[K];
                TRect& B = Piece.BRect;
                if (J == Piece.BStart) {
                    B.top = Y - H - Desc + D + 1;
                    B.left = XX;
                    B.bottom = Y - Desc + D;
                } else if (J == Piece.BEnd && B.right == 0) {
                    B.right = XX;
                } else if (J > Piece.BStart && J < Piece.BEnd) {
                    B.top = std::min<int32_t>(B.top, Y - H - Desc + D + 1);
                    B.bottom = std::max<int32_t>(B.bottom, Y - Desc + D);
                }
            }
        }
        F->TheFont.AssignToCanvas(Canvas);
        int32_t Count = 1;
        if (R2 == -1) {
            DrawObject(Pass, LR, *Image, *F, XX, NewY);
        } else if (R3 == -1) {
            DrawFormControl(Pass, LR, *static_cast<TFormControlObj*>(Control), *F, XX, NewY);
        } else {
            int32_t Limit;
            const bool Sel = IsSelected(Pass, P, Limit);
            Count = std::min(Cnt, std::min({R1, R2, R3, Limit - 1}) + 1);
            const TTextRun Run{P, Count, Count == Cnt, Sel, I == Lines.Count() - 1};
            DrawTextRun(Pass, LR, *F, Run, XX, NewY, Base);
        }
        P += Count;
        Cnt -= Count;
    }
    SetTextJustification(Canvas->Handle(), 0, 0);
    if (!LR.FirstDraw || !LR.BorderList) return;
    for (int32_t K = 0; K < LR.BorderList->Count(); ++K) {
        ThtBorderRec& Piece = *(*LR.BorderList)[K];
        if (Piece.OpenEnd || Piece.BRect.right == 0) Piece.BRect.right = XX;
        AddToDrawRect(Piece.BRect);
    }
}

void TSection::DrawTextRun(TDrawPass& Pass, ThtLineRec& LR, TFontObj& F, const TTextRun& Run, int32_t& XX, bool& NewY,
                           int32_t& Base) {
    ThtDocument& Doc = *FDocument;
    TCanvas* Canvas = Pass.Canvas;
    const int32_t Y = Pass.Y, Desc = LR.Descent, P = Run.P;
    const bool Sel = Run.Selected, Ends = Run.EndsLine;
    TColor FG = Canvas->Font()->Color(), BG = F.TheFont.bgColor;
    if (FG != clNone) FG = Doc.ThemedColorToRGB(FG, htseFont);
    if (BG != clNone) BG = Doc.ThemedColorToRGB(BG, htseFont);
    // A selected run swaps its colours; without a background it shows in
    // the inverse of its text colour.
    TColor FontColor = FG;
    int Mode = OPAQUE;
    if (Sel) {
        FontColor = BG != clNone ? BG : FG ^ 0xFFFFFF;
        BG = FG;
    } else if (BG == clNone) {
        Mode = TRANSPARENT;
    }
    if (Doc.Printing) {
        if (Doc.PrintMonoBlack && GetDeviceCaps(Canvas->Handle(), NUMCOLORS) <= 2 && FontColor != 0xFFFFFF)
            FontColor = 0;
        if (!Doc.PrintTableBackground && (FontColor & 0xE0E0) == 0xE0E0) FontColor = 0x2A0A0A0;
    }
    Canvas->Font()->SetColor(FontColor);
    if (Mode == OPAQUE) {
        Canvas->Brush()->SetColor(BG);
        Canvas->Brush()->SetStyle(bsSolid);
    } else {
        Canvas->Brush()->SetStyle(bsClear);
    }
    HDC DC = Canvas->TextHandle();
    SetBkMode(DC, Mode);
    SetTextAlign(DC, TA_BASELINE);
    const int32_t Shift = F.SScript == aSub ? F.Descent / 2 + 1 : F.SScript == aJs ? -(F.FontHeight / 3) : 0;
    if (NewY || Shift != 0) {
        Base = Y - Desc + Shift - Pass.YOff;
        NewY = Shift != 0;
    }
    // A line's closing space or line break is not drawn.
    int32_t Cnt2 = Run.Count;
    const Char LastChar = BuffS[static_cast<size_t>(P + Run.Count - 1)];
    if (Ends && (LastChar == LineBreakChar || LastChar == L' ')) --Cnt2;
    const bool Output = !Doc.NoOutput && Canvas->Font()->Size() != 0 && FontColor != clNone;
    int32_t NewXX;
    std::vector<INT>& Dx = Pass.Advances;
    const bool Unwrapped = (WhiteSpaceStyle == wsNoWrap || WhiteSpaceStyle == wsPre) && !Pass.HideOverflow;
    if (Unwrapped) {
        NewXX = XX + MeasuredAdvances(DC, Buff() + P, Cnt2, 0, 0, Dx);
        if (Output) {
            const RECT Clip{Pass.IMgr.LfEdge, Y - LR.LineHt - LR.SpaceBefore - Pass.YOff, Pass.X + Pass.IMgr.ClipWidth,
                            Y - Pass.YOff + 1};
            DrawAtAdvances(DC, XX, Base, ETO_CLIPPED, &Clip, Buff() + P, Cnt2, Dx);
        }
    } else {
        SetTextJustification(DC, 0, 0);
        const String S = Ends && LR.Shy ? HyphenString(P, Cnt2) : String(Buff() + P, static_cast<size_t>(Cnt2));
        const int32_t Chars = static_cast<int32_t>(S.size());
        NewXX = XX + MeasuredAdvances(DC, S.data(), Chars, LR.Extra, LR.Spaces, Dx);
        if (Output) DrawAtAdvances(DC, XX, Base, 0, nullptr, S.data(), Chars, Dx);
    }
    if (!Output) {
        XX = NewXX;
        return;
    }
    Doc.SetPrinted(true);
    const int32_t C = Y - Desc + F.Descent + Shift - Pass.YOff;  // the run's bottom on the window
    const auto DummyCaret = [&](int32_t At) {
        Canvas->Pen()->SetColor(FontColor);
        Canvas->Brush()->SetColor(clWhite);
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Rectangle({At, C - F.FontHeight, At + 1, C});
    };
    if (Doc.ShowDummyCaret && !Sel && Pass.SelB == P) DummyCaret(XX);
    if (F.Active || (IsPrintCopy() && Doc.LinkDrawnEvent && !F.URL().empty())) {
        const TRect B{XX, C - F.FontHeight, NewXX + 1, C};
        if (F.Active) {
            Canvas->Brush()->SetColor(clWhite);
            Canvas->Brush()->SetStyle(bsSolid);
            Canvas->Font()->SetColor(clBlack);
            if (Doc.TheOwner && Doc.TheOwner->ShowFocusRect()) Canvas->DrawFocusRect(B);
        }
        if (Doc.LinkDrawnEvent)
            Doc.LinkDrawnEvent(dynamic_cast<TObject*>(Doc.TheOwner), Doc.LinkPage, F.URL(), F.UrlTarget().Target, B);
    }
    XX = NewXX;
    if (Doc.ShowDummyCaret && !Sel && Pass.SelB == Len && Doc.SelB == Doc.Len && Ends && Run.LastLine) DummyCaret(XX);
}

void TSection::DrawObject(TDrawPass& Pass, ThtLineRec& LR, TFloatingObj& Obj, TFontObj& F, int32_t& XX, bool& NewY) {
    ThtDocument& Doc = *FDocument;
    const int32_t Y = Pass.Y, Desc = LR.Descent, J = Obj.StartCurs, H = Obj.ClientHeight();
    auto* Image = dynamic_cast<TImageObj*>(&Obj);
    int32_t T = 0;
    switch (Obj.VertAlign) {
    case aNone:
    case aTop:
        T = Y - LR.LineHt + Obj.VSpaceT;
        break;
    case aMiddle:
        T = (Image ? Y - Desc + F.Descent : Y) - F.tmHeight / 2 - (H - Obj.VSpaceT + Obj.VSpaceB) / 2;
        break;
    case aBaseline:
    case aBottom:
        T = Y - Desc - H - Obj.VSpaceB;
        break;
    default:
        break;
    }
    const bool Measuring = LR.FirstDraw;
    if (Image) {
        if (IsFloat(Obj)) {
            if (Measuring)
                DeleteObjectPieces(LR.BorderList.get(), J);
            else
                Doc.DrawList.AddImage(Image, Pass.Canvas, Pass.IMgr.LfEdge + Obj.Indent(), Obj.DrawYY, Y - Desc, &F);
            return;
        }
        SetTextJustification(Pass.Canvas->Handle(), 0, 0);
        Obj.DrawInline(Pass.Canvas, XX + Obj.HSpaceL, LR.DrawY, Y - Desc, &F);
        Doc.SetPrinted(true);
        if (IsPlacedApart(Obj)) return;
        if (Measuring) ExtendPieces(LR.BorderList.get(), J, XX + Obj.HSpaceL, T, Obj.ClientWidth(), H);
        XX += Obj.TotalWidth();
        NewY = true;
        return;
    }
    if (auto* Control = dynamic_cast<TControlObj*>(&Obj)) Control->ShowIt = true;
    int32_t X;
    if (IsFloat(Obj)) {
        X = Pass.IMgr.LfEdge + Obj.Indent();
        T = Obj.DrawYY;
        if (Measuring) DeleteObjectPieces(LR.BorderList.get(), J);
    } else {
        X = XX + Obj.HSpaceL;
        if (Measuring) ExtendPieces(LR.BorderList.get(), J, X, T, Obj.ClientWidth(), H);
        if (!IsPlacedApart(Obj)) {
            XX += Obj.TotalWidth();
            NewY = true;
        }
    }
    Obj.DrawInline(Pass.Canvas, X, T - Pass.YOff, T - Pass.YOff - Desc, &F);
    Doc.SetPrinted(true);
}

void TSection::DrawFormControl(TDrawPass& Pass, ThtLineRec& LR, TFormControlObj& Ctl, TFontObj& F, int32_t& XX,
                               bool& NewY) {
    if (Ctl.Hidden()) return;
    const int32_t Y = Pass.Y, YOff = Pass.YOff, J = Ctl.StartCurs, H = Ctl.ClientHeight();
    Ctl.ShowIt = true;
    const bool Measuring = LR.FirstDraw;
    const bool Floating = IsFloat(Ctl);
    int32_t X, T;
    if (Floating) {
        X = Pass.IMgr.LfEdge + Ctl.Indent();
        T = Ctl.DrawYY - YOff;
        if (Measuring) DeleteObjectPieces(LR.BorderList.get(), J);
    } else {
        X = XX + Ctl.HSpaceL;
        switch (Ctl.VertAlign) {
        case aNone:
        case aTop:
            T = LR.DrawY + Ctl.VSpaceT - YOff;
            break;
        case aMiddle:
            T = Y - (LR.LineHt + H) / 2 - YOff;
            break;
        case aBaseline:
            T = Y - H - Ctl.VSpaceB - LR.Descent - YOff;
            break;
        case aBottom:
            T = Y - H - Ctl.VSpaceB - YOff;
            break;
        default:
            T = Y - YOff;
        }
        if (Measuring) ExtendPieces(LR.BorderList.get(), J, X, T + YOff, Ctl.ClientWidth(), H);
    }
    Ctl.DrawInline(Pass.Canvas, X, T, T - LR.Descent, &F);
    FDocument->SetPrinted(true);
    if (Floating) return;
    XX += Ctl.TotalWidth();
    NewY = true;
}

bool TSection::IsSelected(const TDrawPass& Pass, int32_t P, int32_t& Limit) const {
    Limit = NoLimit;
    const int32_t SelB = Pass.SelB, SelE = Pass.SelE;
    if (IsPrintCopy() || SelE < SelB || (SelE == SelB && !FDocument->ShowDummyCaret)) return false;
    if (SelB <= P && P < SelE) {
        Limit = std::min(SelE - P, NoLimit);
        return true;
    }
    if (P < SelB) Limit = std::min(SelB - P, NoLimit);
    return false;
}

void TSection::AddToDrawRect(const TRect& R) {
    DrawRect.left = std::min<int32_t>(DrawRect.left, R.left);
    DrawRect.top = std::min<int32_t>(DrawRect.top, R.top);
    DrawRect.right = std::max<int32_t>(DrawRect.right, R.right);
    DrawRect.bottom = std::max<int32_t>(DrawRect.bottom, R.bottom);
}

String TSection::HyphenString(int32_t P, int32_t N) const { return String(Buff() + P, static_cast<size_t>(N)) + L"-"; }

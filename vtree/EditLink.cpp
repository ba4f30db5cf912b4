// The edit links and the string tree's edit box.
#include "vtree/EditLink.h"

#include <cmath>

#include "vtree/StringTree.h"
#include "vtree/Utils.h"

namespace {

// Sent by any component that wants the edit box fitted to its text.
constexpr UINT AdjustSizeMessage = 3304;
constexpr int32_t MinimumEditWidth = 30;

}  // namespace

// ---- TBaseEditLink ------------------------------------------------------------------

bool TBaseEditLink::BeginEdit() {
    bool Result = !FStopping;
    if (Result) DoBeginEdit(Result);
    return Result;
}

bool TBaseEditLink::CancelEdit() {
    bool Result = !FStopping;
    if (Result) DoCancelEdit(Result);
    if (Result) {
        // Set before the tree is called, because CancelEditNode can lead back into this link,
        // which must then refuse. A refusal by the handler leaves the flag clear, so the edit goes
        // on.
        FStopping = true;
        FTree->CancelEditNode();  // finds the link stopping and changes nothing more
    }
    return Result;
}

bool TBaseEditLink::EndEdit() {
    bool Result = !FStopping;
    if (Result) DoEndEdit(Result);
    if (Result) FStopping = true;
    return Result;
}

bool TBaseEditLink::PrepareEdit(TBaseVirtualTree* Tree, PVirtualNode Node, TColumnIndex Column) {
    auto* StringTree = dynamic_cast<TCustomVirtualStringTree*>(Tree);
    bool Result = StringTree != nullptr;
    if (!Result) return false;
    FTree = StringTree;
    FNode = Node;
    FColumn = Column;
    if (Column < 0) {
        FAlignment = FTree->Alignment();
        FBiDiMode = FTree->BiDiMode();
    } else {
        TVirtualTreeColumn* TreeColumn = FTree->Header()->Columns()->Items(Column);
        FAlignment = TreeColumn->Alignment();
        FBiDiMode = TreeColumn->BiDiMode();
    }
    // Drops the editor of an earlier preparation before the handler runs, so that a control the
    // handler puts into FEdit doesn't overwrite a pointer still owned.
    SetEditControl(nullptr);
    DoPrepareEdit(Result);
    return Result;
}

void TBaseEditLink::DoBeginEdit(bool& Result) {
    if (OnBeginEdit) OnBeginEdit(this, Result);
}

void TBaseEditLink::DoCancelEdit(bool& Result) {
    if (OnCancelEdit) OnCancelEdit(this, Result);
}

void TBaseEditLink::DoEndEdit(bool& Result) {
    if (OnEndEdit) OnEndEdit(this, Result);
}

void TBaseEditLink::DoPrepareEdit(bool& Result) {
    if (OnPrepareEdit) OnPrepareEdit(this, FEdit, Result);
}

void TBaseEditLink::SetEditControl(TControl* Value) {
    if (FEdit == Value) return;
    // The old control is deleted at once, not through its message queue, so this must not run from
    // inside one of its handlers.
    delete FEdit;
    FEdit = Value;
}

// ---- TWinControlEditLink ------------------------------------------------------------

TWinControlEditLink::~TWinControlEditLink() {
    if (!FEdit) return;
    // Posting lets the editor finish a message it may be in the middle of; TVTEdit deletes itself
    // when CM_RELEASE arrives.
    if (Edit()->HandleAllocated())
        PostMessageW(Edit()->Handle(), CM_RELEASE, 0, 0);
    else
        delete FEdit;  // no window to carry the release
}

bool TWinControlEditLink::BeginEdit() {
    const bool Result = TBaseEditLink::BeginEdit();
    if (Result && FEdit) {
        Edit()->Show();
        Edit()->SetFocus();
    }
    return Result;
}

bool TWinControlEditLink::CancelEdit() {
    const bool Result = TBaseEditLink::CancelEdit();
    if (Result && FEdit) Edit()->Hide();
    return Result;
}

bool TWinControlEditLink::EndEdit() {
    const bool Result = TBaseEditLink::EndEdit();
    if (Result && FEdit) Edit()->Hide();
    return Result;
}

TRect TWinControlEditLink::GetBounds() { return FEdit ? FEdit->BoundsRect() : TRect{}; }

void TWinControlEditLink::ProcessMessage(TMessage& Message) {
    if (FEdit) Message.Result = FEdit->Perform(Message.Msg, Message.WParam, Message.LParam);
}

// ---- TStringEditLink ----------------------------------------------------------------

TStringEditLink::TStringEditLink() {
    auto* Editor = new TVTEdit(this);
    Editor->SetVisible(false);
    Editor->SetBorderStyle(bsSingle);
    Editor->SetAutoSize(false);
    SetEdit(Editor);
}

bool TStringEditLink::PrepareEdit(TBaseVirtualTree* Tree, PVirtualNode Node, TColumnIndex Column) {
    if (!TWinControlEditLink::PrepareEdit(Tree, Node, Column)) return false;
    // The base has just deleted the previous editor, so a fresh one is made for each cell. It also
    // replaces a control that an OnPrepareEdit handler supplied.
    auto* Editor = new TVTEdit(this);
    SetEdit(Editor);
    Editor->SetVisible(false);
    Editor->SetBorderStyle(bsSingle);
    Editor->SetAutoSize(true);
    Editor->SetParent(FTree);
    String Text;
    FTree->GetTextInfo(Node, Column, Editor->Font(), FTextBounds, Text);
    Editor->Font()->SetColor(clWindowText);
    // The window is made now that the link knows the node its style depends on.
    Editor->HandleNeeded();
    Editor->SetAutoSize(false);
    Editor->SetText(Text);
    if (FBiDiMode != bdLeftToRight) FAlignment = MirroredAlignment(FAlignment);
    return true;
}

bool TStringEditLink::BeginEdit() {
    const bool Result = TWinControlEditLink::BeginEdit();
    if (Result) {
        SelectWholeText();
        Edit()->AdjustSizeToText();
    }
    return Result;
}

bool TStringEditLink::CancelEdit() {
    const bool Result = TWinControlEditLink::CancelEdit();
    if (Result) {
        // Link and editor hold each other: the editor counts a reference to the link, and the link
        // owns the editor. Clearing both pointers breaks the circle, so the link can be freed once
        // the tree lets go. ClearLink comes first, while the counted reference still keeps this
        // link alive.
        Edit()->ClearLink();
        Edit()->ClearRefLink();
    }
    return Result;
}

bool TStringEditLink::EndEdit() {
    const bool Result = TWinControlEditLink::EndEdit();
    if (!Result) return false;
    try {
        // Unmodified text isn't written back. If SetText throws, the stopping flag set by the base
        // is taken back; otherwise later calls to end or cancel the edit would be refused.
        if (Edit()->Modified()) FTree->SetText(FNode, FColumn, Edit()->Text());
    } catch (...) {
        FStopping = false;
        throw;
    }
    Edit()->ClearLink();
    Edit()->ClearRefLink();
    return true;
}

void TStringEditLink::SetBounds(TRect R) {
    if (FStopping) return;
    TVTEdit* Editor = Edit();
    if (RectHeight(R) < Editor->ClientHeight()) R.bottom += std::max(0, Editor->MinimumHeight() - RectHeight(R));
    R.left = std::max<LONG>(R.left, 0);
    // The side the text is aligned to stays put: a cell from 50 to 60 becomes 50 to 80, or 30 to
    // 60 when right-justified. The tree's client width then caps the right edge.
    if (RectWidth(R) < MinimumEditWidth) {
        if (FAlignment == taRightJustify)
            R.left = R.right - MinimumEditWidth;
        else
            R.right = R.left + MinimumEditWidth;
    }
    R.right = std::min<LONG>(R.right, FTree->ClientWidth());
    Editor->SetBounds(R.left, R.top, RectWidth(R), RectHeight(R));

    TRect Format = Editor->ClientRect();
    const bool RightToLeft = FBiDiMode != bdLeftToRight;
    const bool TextAtStart = (FAlignment == taLeftJustify && !RightToLeft) || (FAlignment == taRightJustify && RightToLeft);
    if (FTree->TreeOptions()->MiscOptions().Contains(toGridExtensions) && TextAtStart) {
        TVTOffsets Offsets{};
        FTree->GetOffsets(FNode, Offsets, ofsText, FColumn);
        // The shift moves the start of the text inside the box for grid mode. In the main column a
        // toggle-button offset of -10 gives 8, and an offset of 0 or more gives none; in other
        // columns a text offset of 22 and a margin offset of 18 give 5.
        int32_t Shift;
        if (FColumn == FTree->Header()->MainColumn())
            Shift = Offsets[ofsToggleButton] < 0 ? -(Offsets[ofsToggleButton] + 2) : 0;
        else
            Shift = Offsets[ofsText] - Offsets[ofsMargin] + 1;
        if (RightToLeft)
            Format.right -= Shift;
        else
            Format.left += Shift;
    }
    const bool Multiline = FNode->States.Contains(vsMultiline);
    // In a themed tree with a text margin of 4, a single-line editor has a spacing of 3: the
    // rectangle shrinks by 1 at left and right and grows by 3 at top and bottom. A multi-line one
    // has a spacing of 1, so it shrinks by 3 and grows by 1.
    const int32_t Spacing = (Multiline ? 0 : 2) + (FTree->TreeStates().Contains(tsUseThemes) ? 1 : 0);
    InflateRect(&Format, Spacing - FTree->TextMargin(), Spacing);
    if (!Multiline && FTextBounds.top > Editor->Top()) OffsetRect(&Format, 0, FTextBounds.top - Editor->Top());
    Format.top = std::max<LONG>(Format.top, -1);
    Format.left = std::max<LONG>(Format.left, -1);
    SendMessageW(Editor->Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&Format));
}

void TStringEditLink::SelectWholeText() { Edit()->SelectAll(); }

// ---- TVTEdit ------------------------------------------------------------------------

TVTEdit::TVTEdit(TStringEditLink* Link) : TCustomEdit(nullptr) {
    if (!Link) throw EArgumentException(L"Parameter Link must not be nil.");
    SetShowHint(false);
    SetParentShowHint(false);
    FRefLink = Link;
    // The counted reference keeps the link alive until ClearRefLink; FLink is the plain pointer
    // for working with it and can be cleared earlier.
    FRefLink->AddRef();
    FLink = Link;
}

TVTEdit::~TVTEdit() { ClearRefLink(); }

void TVTEdit::ClearRefLink() {
    if (!FRefLink) return;
    IVTEditLink* Link = FRefLink;
    // Cleared before Release, because the last Release destroys the link, whose destructor may
    // delete this editor and so run ClearRefLink a second time.
    FRefLink = nullptr;
    Link->Release();
}

void TVTEdit::Release() {
    if (HandleAllocated()) PostMessageW(Handle(), CM_RELEASE, 0, 0);
}

bool TVTEdit::SingleLine() const { return !FLink->Node()->States.Contains(vsMultiline); }

void TVTEdit::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    if (!FLink || !FLink->Node()) return;
    // Even a one-line cell gets a multi-line control, because Windows honours EM_SETRECTNP, which
    // SetBounds sends, in multi-line controls alone. SingleLine therefore goes by the node, not by
    // the window style.
    Params.Style |= ES_MULTILINE;
    if (!SingleLine()) {
        Params.Style &= ~static_cast<DWORD>(WS_HSCROLL | ES_AUTOHSCROLL);
        Params.Style |= WS_VSCROLL | ES_AUTOVSCROLL;
    }
    if (FLink->Tree()->TreeStates().Contains(tsUseThemes)) {
        Params.Style &= ~static_cast<DWORD>(WS_BORDER);
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    } else {
        Params.Style |= WS_BORDER;
        Params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    }
}

TSize TVTEdit::TextExtent() {
    const String Text = this->Text() + L"yG";
    HDC DC = GetDC(Handle());
    TFinally ReleaseContext([&] { ReleaseDC(Handle(), DC); });
    HGDIOBJ OldFont = SelectObject(DC, Font()->Handle());
    TFinally RestoreFont([&] { SelectObject(DC, OldFont); });
    TSize Size{};
    GetTextExtentPoint32W(DC, Text.c_str(), static_cast<int>(Text.size()), &Size);
    return Size;
}

int32_t TVTEdit::MinimumHeight() {
    const int32_t TextHeight = TextExtent().cy;
    // Text height plus the frame (Height less ClientHeight) plus a twentieth, cut to a whole
    // pixel: text 30 high in an editor of 34 with 30 of client height gives 30 + 4 + 1 = 35.
    return TextHeight + Height() - ClientHeight() + static_cast<int32_t>(std::trunc(TextHeight * 0.05));
}

void TVTEdit::AdjustSizeToText() {
    if (!FLink || !SingleLine() || FLink->Tree()->TreeOptions()->MiscOptions().Contains(toGridExtensions)) return;
    // Drawing is held back while the size changes. The TFinally block turns it on again even after
    // an exception and invalidates the window, since WM_SETREDRAW alone doesn't repaint it.
    SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
    TFinally Redraw([this] {
        SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
        InvalidateRect(Handle(), nullptr, TRUE);
    });
    const TSize Extent = TextExtent();
    const int32_t NewWidth = Extent.cx + 2 * FLink->Tree()->TextMargin();
    if (NewWidth < Width()) FLink->Tree()->Invalidate();
    const int32_t NewHeight = std::max<int32_t>(Extent.cy, Height());
    // A right-justified editor keeps its right edge and grows to the left: at left 100 and width
    // 40, a new width of 58 gives 82 to 140. Otherwise the left edge stays and it runs from 100 to
    // 158.
    if (FLink->Alignment() == taRightJustify)
        FLink->SetBounds({Left() + Width() - NewWidth, Top(), Left() + Width(), Top() + NewHeight});
    else
        FLink->SetBounds({Left(), Top(), Left() + NewWidth, Top() + NewHeight});
}

// A single-line editor ends on Return without the beep of a refused line break.
void TVTEdit::KeyPress(Char& Key) {
    if (Key == VK_RETURN && FLink && SingleLine()) Key = 0;
    TCustomEdit::KeyPress(Key);
}

void TVTEdit::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_KEYDOWN:
        WMKeyDown(Message);
        return;
    case WM_CHAR:
        if (Message.WParam == VK_TAB || Message.WParam == VK_ESCAPE) return;
        break;
    case WM_GETDLGCODE:
        TCustomEdit::Dispatch(Message);
        // Asks for the arrows, Tab, Return and Escape, which dialog keyboard handling would
        // otherwise take before WMKeyDown sees them.
        Message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
        return;
    case CN_COMMAND:
        // Windows sends EN_UPDATE when the text has changed but isn't drawn yet, so the box is
        // resized before the new text shows.
        if (HIWORD(Message.WParam) == EN_UPDATE && FLink && FLink->Tree() && SingleLine()) {
            AdjustSizeToText();
            return;
        }
        break;
    case AdjustSizeMessage:
        AdjustSizeToText();
        return;
    case CM_EXIT:
        CMExit();
        break;
    case CM_RELEASE: {
        TVTEdit* Self = this;
        FreeAndNil(Self);
        return;
    }
    case WM_DESTROY:
        WMDestroy(Message);
        break;
    }
    TCustomEdit::Dispatch(Message);
}

void TVTEdit::CMExit() {
    // Hiding the editor at the end of an edit takes the focus from it too; the stopping flag keeps
    // that exit from starting a second end or cancel.
    if (!FLink || FLink->Stopping()) return;
    TCustomVirtualStringTree* Tree = FLink->Tree();
    if (Tree->TreeOptions()->StringOptions().Contains(toAutoAcceptEditChange))
        Tree->EndEditNode();
    else
        Tree->CancelEditNode();
}

void TVTEdit::WMDestroy(TMessage&) {
    // A recreated window isn't the end of the edit. When the window really goes, modified text is
    // stored if toAutoAcceptEditChange is set, and both pointers to the link are dropped.
    if (ControlState().Contains(csRecreating) || !FLink || FLink->Stopping()) return;
    if (FLink->Tree()->TreeOptions()->StringOptions().Contains(toAutoAcceptEditChange) && Modified())
        FLink->Tree()->SetText(FLink->Node(), FLink->Column(), Text());
    FLink = nullptr;
    ClearRefLink();
}

void TVTEdit::WMKeyDown(TMessage& Message) {
    if (!FLink) return TCustomEdit::Dispatch(Message);
    TCustomVirtualStringTree* Tree = FLink->Tree();
    PVirtualNode Node = FLink->Node();
    const TShiftState Shift = KeyDataToShiftState(Message.LParam);
    switch (Message.WParam) {
    case VK_ESCAPE:
        Tree->CancelEditing();
        return;
    case VK_RETURN: {
        if (!SingleLine() && !Shift.Contains(ssCtrl)) return;
        Tree->InvalidateNode(Node);
        // The next node is looked up and held in a local along with the tree, since FinishEditing
        // ends the edit and can clear FLink.
        PVirtualNode Next = Tree->GetNextVisible(Node, true);
        Tree->FinishEditing(false);
        EditNextCell(Tree, Next);
        return;
    }
    case VK_TAB: {
        if (!Tree->IsEditing()) return;
        Tree->InvalidateNode(Node);
        PVirtualNode Next = Shift.Contains(ssShift) ? Tree->GetPreviousVisible(Node, true) : Tree->GetNextVisible(Node, true);
        Tree->FinishEditing(false);
        if (!Next) return;
        Tree->ClearSelection();
        Tree->SetSelected(Next, true);
        if (Tree->CanEdit(Tree->FocusedNode(), Tree->FocusedColumn())) Tree->StartEditing();
        return;
    }
    case VK_UP:
    case VK_DOWN:
        if (SingleLine()) Message.WParam = Message.WParam == VK_UP ? VK_LEFT : VK_RIGHT;
        break;
    case 'A':
        if (Tree->IsEditing() && Shift == TShiftState{ssCtrl}) SelectAll();
        return;
    }
    TCustomEdit::Dispatch(Message);
}

void TVTEdit::EditNextCell(TBaseVirtualTree* Tree, PVirtualNode Next) {
    TVTEditOptions EditOption = Tree->TreeOptions()->EditOptions();
    TColumnIndex Candidate = NoColumn;
    TVirtualTreeColumns* Columns = Tree->Header()->Columns();
    if (Columns->IsValidColumn(Tree->FocusedColumn())) {
        TVirtualTreeColumn* Focused = Columns->Items(Tree->FocusedColumn());
        if (Focused->EditOptions() != toDefaultEdit) EditOption = Focused->EditOptions();
        Candidate = Focused->EditNextColumn();
    }
    switch (EditOption) {
    case toDefaultEdit:
        Tree->TrySetFocus();
        return;
    case toVerticalEdit:
        if (!Next) return;
        Tree->SetFocusedNode(Next);
        if (Candidate != NoColumn) {
            Tree->SetFocusedColumn(Candidate);
            Tree->FEditColumn = Candidate;
        }
        if (Tree->CanEdit(Tree->FocusedNode(), Tree->FocusedColumn())) Tree->StartEditing();
        return;
    case toHorizontalEdit: {
        // A column named by EditNextColumn is the single candidate, and no edit starts if it can't
        // be edited. Otherwise the search runs to the right: from column 1 of 5, with column 2
        // refusing, it tries 2 and takes 3. Past the last column it gives up.
        TColumnIndex Column = Candidate;
        if (Column == NoColumn) {
            Column = Tree->FocusedColumn() + 1;
            while (Column < Columns->Count() && !Tree->CanEdit(Tree->FocusedNode(), Column)) ++Column;
        } else if (!Tree->CanEdit(Tree->FocusedNode(), Column)) {
            return;
        }
        if (Column < 0 || Column >= Columns->Count()) return;
        Tree->SetFocusedColumn(Column);
        Tree->FEditColumn = Column;
        Tree->StartEditing();
        return;
    }
    }
}

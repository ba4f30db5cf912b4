// The colour popup: layout, cells, painting, keyboard, mouse and hints.
#include <cmath>
#include <numbers>

#include "ColorPickerButton.h"
#include "Utils.h"

namespace {

// Shows a grid of named colours, an optional grid of system colours, two optional text cells and a
// comb area for custom colours. One index runs through the code: -3 is the default text, -2 the
// custom text, -1 no cell, 0 to 39 the named and 40 to 64 the system colours. ArrangePopup sets
// the rectangles that hit testing and painting rely on. Mouse and keys move FHoverIndex, a choice
// goes into FSelectedIndex, and FinishSelection passes the result to the owning button and closes
// the popup.
struct TColorEntry {
    const wchar_t* Name;
    TColor Color;
};

// The position in this table is the cell index, read row by row. Values hold blue, green and red
// from high to low byte, so 0x0000FF is red.
const TColorEntry NamedColors[40] = {
    {L"Black", 0x000000},           {L"Brown", 0x003399},        {L"Olive Green", 0x003333},
    {L"Dark Green", 0x003300},      {L"Dark Teal", 0x663300},    {L"Dark blue", 0x800000},
    {L"Indigo", 0x993333},          {L"Gray-80%", 0x333333},     {L"Dark Red", 0x000080},
    {L"Orange", 0x0066FF},          {L"Dark Yellow", 0x008080},  {L"Green", 0x008000},
    {L"Teal", 0x808000},            {L"Blue", 0xFF0000},         {L"Blue-Gray", 0x996666},
    {L"Gray-50%", 0x808080},        {L"Red", 0x0000FF},          {L"Light Orange", 0x0099FF},
    {L"Lime", 0x00CC99},            {L"Sea Green", 0x669933},    {L"Aqua", 0xCCCC33},
    {L"Light Blue", 0xFF6633},      {L"Violet", 0x800080},       {L"Grey-40%", 0x969696},
    {L"Pink", 0xFF00FF},            {L"Gold", 0x00CCFF},         {L"Yellow", 0x00FFFF},
    {L"Bright Green", 0x00FF00},    {L"Turquoise", 0xFFFF00},    {L"Sky Blue", 0xFFCC00},
    {L"Plum", 0x663399},            {L"Gray-25%", 0xC0C0C0},     {L"Rose", 0xCC99FF},
    {L"Tan", 0x99CCFF},             {L"Light Yellow", 0x99FFFF}, {L"Light Green", 0xCCFFCC},
    {L"Light Turquoise", 0xFFFFCC}, {L"Pale Blue", 0xFFCC99},    {L"Lavender", 0xFF99CC},
    {L"White", 0xFFFFFF},
};

// The system colours COLOR_SCROLLBAR .. COLOR_INFOBK, in that order.
const wchar_t* const SystemColorNames[25] = {
    L"system color: scroll bar",
    L"system color: background",
    L"system color: active caption",
    L"system color: inactive caption",
    L"system color: menu",
    L"system color: window",
    L"system color: window frame",
    L"system color: menu text",
    L"system color: window text",
    L"system color: caption text",
    L"system color: active border",
    L"system color: inactive border",
    L"system color: application workspace",
    L"system color: highlight",
    L"system color: highlight text",
    L"system color: button face",
    L"system color: button shadow",
    L"system color: gray text",
    L"system color: button text",
    L"system color: inactive caption text",
    L"system color: button highlight",
    L"system color: 3D dark shadow",
    L"system color: 3D light",
    L"system color: info text",
    L"system color: info background",
};

// The counts must match the two tables above. LastCell comes to 40 + 25 - 1 = 64.
constexpr int32_t NamedCount = 40, SystemCount = 25, FirstSystem = NamedCount, LastCell = FirstSystem + SystemCount - 1;

// Index must lie between 0 and LastCell, as there is no check. Cell 55 gives clSystemColor | 15, a
// reference to the button face colour and not its RGB value.
TColor CellColor(int32_t Index) {
    return Index < FirstSystem ? NamedColors[Index].Color : clSystemColor | (Index - FirstSystem);
}

String CellName(int32_t Index) {
    return Index < FirstSystem ? NamedColors[Index].Name : SystemColorNames[Index - FirstSystem];
}

}  // namespace

// ---- Creation and layout --------------------------------------------------------

TColorPopup::TColorPopup(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {
    // csOpaque holds because PaintPopup covers the client itself, and the popup is no container
    // for other controls.
    SetControlStyle((ControlStyle() - csAcceptsControls) | csOpaque);
    SetColor(clBtnFace);
    SetShowHint(true);
    FMargin = GetSystemMetrics(SM_CXEDGE);
    for (size_t K = 0; K < FCombCorners.size(); ++K) {
        // Corners lie half a unit from the centre in steps of 60 degrees: corner 0 at (0, 0.5),
        // corner 1 at about (0.433, 0.25). They can be scaled by a cell size.
        const double Angle = (90.0 - 60.0 * static_cast<double>(K)) * std::numbers::pi / 180.0;
        FCombCorners[K] = {std::cos(Angle) * 0.5, std::sin(Angle) * 0.5};
    }
    // FLevels must be greater than 1 here and in ArrangePopup, which works the size out again from
    // the real radius.
    FCombSize = FRadius / (FLevels - 1);
}

// The cast is unchecked, so the popup must be created with a TColorPickerButton as its owner.
TColorPickerButton* TColorPopup::Button() const { return static_cast<TColorPickerButton*>(Owner()); }

// Made a child of the desktop, the popup can reach beyond the form, and its position is in screen
// coordinates, as PlaceBelowButton expects.
void TColorPopup::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.WndParent = GetDesktopWindow();
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    Params.WindowClassStyle = CS_SAVEBITS | CS_DBLCLKS;
}

// Layout waits for the window because measuring the texts needs its device context.
void TColorPopup::CreateWnd() {
    TWinControl::CreateWnd();
    ArrangePopup();
}

// Without a custom text there is no cell -2, so a selection on it is dropped. The rectangles stay
// as they are until ArrangePopup runs again.
void TColorPopup::SetCustomText(const String& Value) {
    FCustomText = Value;
    if (Value.empty() && FSelectedIndex == -2) FSelectedIndex = -1;
}

void TColorPopup::SetSpacing(int32_t Value) {
    // Negative spacing counts as zero.
    Value = std::max(Value, 0);
    if (Value == FSpacing) return;
    FSpacing = Value;
    Invalidate();
}

// Stacks the areas from the top: default text, named grid, system grid, custom text. FWindowRect
// grows with each part, so the order of the steps decides where a part lands. The comb area is
// arranged after them.
void TColorPopup::ArrangePopup() {
    const int32_t M = FMargin, S = FSpacing, B = FBoxSize;
    int32_t W = 0, H = 0;
    if (!FCustomText.empty() || !FDefaultText.empty()) {
        HDC DC = GetDC(Handle());
        // PaintWindow selects the same stock font, so the measured size fits the drawn text.
        HGDIOBJ OldFont = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
        for (const String* Text : {&FCustomText, &FDefaultText}) {
            if (Text->empty()) continue;
            SIZE Extent = {};
            GetTextExtentPoint32W(DC, Text->c_str(), static_cast<int>(Text->size()), &Extent);
            W = std::max<int32_t>(W, Extent.cx);
            H = std::max<int32_t>(H, Extent.cy);
        }
        SelectObject(DC, OldFont);
        ReleaseDC(FHandle, DC);
        // Both text cells share the size of the larger caption plus margins.
        W += 2 * M;
        H += 4 * M + 2;
    }
    FColumnCount = 8;
    // Rounds up to whole rows: 40 colours in 8 columns take 5 rows, and the 25 system colours take
    // 4.
    FRowCount = (NamedCount + FColumnCount - 1) / FColumnCount;
    // With 18 pixel boxes, a margin of 2 and no spacing this is 148 by 98; the radius below is
    // then 63.
    FWindowRect = Rect(0, 0, FColumnCount * B + 2 * M + 2 * S, FRowCount * B + 4 * M);
    FRadius = FColumnCount * B * 7 / 16;
    FCombSize = static_cast<int32_t>(Round(FRadius / static_cast<double>(FLevels - 1) + 0.5));
    // A text cell wider than the grids widens the window; the cell spans it.
    auto TextCell = [&](TRect& Cell, int32_t Top) {
        if (W > RectWidth(FWindowRect)) FWindowRect.right = FWindowRect.left + W;
        W = RectWidth(FWindowRect) - 2 * M;
        Cell = Rect(M + S, Top, M - S + W, Top + H);
        FWindowRect.bottom += RectHeight(Cell) + 2 * M;
    };
    if (!FDefaultText.empty()) TextCell(FDefaultTextRect, 2 * M);
    if (FShowSysColors) {
        FSysRowCount = (SystemCount + FColumnCount - 1) / FColumnCount;
        FWindowRect.bottom += FSysRowCount * B + 2 * M;
    }
    if (!FCustomText.empty()) {
        // The cell starts at the present bottom of the window, so the system rows must have been
        // added before.
        TextCell(FCustomTextRect, RectHeight(FWindowRect));
        // The swatch is a box shrunk by margin + 1 on each side, 12 pixels for a box of 18 and a
        // margin of 2. It sits at the right end of the custom text cell, centred in its height.
        FCustomColorRect = Rect(0, 0, B, B);
        InflateRect(&FCustomColorRect, -(M + 1), -(M + 1));
        OffsetRect(&FCustomColorRect, FCustomTextRect.right - B - M,
                   FCustomTextRect.top + (RectHeight(FCustomTextRect) - B) / 2);
    }
    ArrangeCombArea();
    SetBounds(FWindowRect.left, FWindowRect.top, RectWidth(FWindowRect), RectHeight(FWindowRect));
}

void TColorPopup::PlaceBelowButton() {
    // Creating the handle runs ArrangePopup through CreateWnd, so this must come before the
    // rectangles are read.
    HandleNeeded();
    // With the custom cell selected the window reaches down past the grey combs; otherwise it ends
    // below the cells.
    const int32_t Height = FSelectedIndex == -2 ? FBWCombRect.bottom + 2 * FMargin : FWindowRect.bottom;
    // Where the collapsed window drew its bottom frame.
    InvalidateRectOf(Rect(FWindowRect.left, FWindowRect.bottom - 3, FWindowRect.right, FWindowRect.bottom), true);
    TColorPickerButton* Owner = Button();
    // Left and Top of the button are relative to its parent, so the parent does the conversion to
    // the screen.
    const TPoint P = Owner->Parent()->ClientToScreen(Point(Owner->Left() - 1, Owner->Top() + Owner->Height()));
    SetWindowPos(FHandle, HWND_TOPMOST, P.x, P.y, FWindowRect.right, Height, SWP_SHOWWINDOW);
}

// Does nothing while there is no window.
void TColorPopup::InvalidateRectOf(const TRect& R, bool Erase) {
    if (FHandle) InvalidateRect(FHandle, &R, Erase);
}

// ---- Cells ------------------------------------------------------------------------

bool TColorPopup::CellBounds(int32_t Index, TRect& R) const {
    // Gives the rectangle of a cell, or false for -1 and other indexes without a cell, leaving R
    // untouched. The text cells are answered from their stored rectangles whether or not they have
    // a text.
    if (Index == -2) return R = FCustomTextRect, true;
    if (Index == -3) return R = FDefaultTextRect, true;
    if (Index < 0 || Index > LastCell) return false;
    const int32_t M = FMargin, B = FBoxSize;
    // System cells continue the row count of the named ones, because 40 fills exactly 5 rows of 8.
    // With 18 pixel boxes, a margin of 2 and no texts or spacing, cell 42 is row 5, column 2, at
    // left 38 and top 90 + 4 + 6 = 100.
    R.left = (Index % FColumnCount) * B + M + FSpacing;
    R.top = (Index / FColumnCount) * B + 2 * M;
    // With a default text the grid starts at that cell's bottom in place of 2 margins.
    if (!FDefaultText.empty()) R.top += FDefaultTextRect.bottom - 2 * M;
    if (Index >= FirstSystem) R.top += 3 * M;
    R.right = R.left + B;
    R.bottom = R.top + B;
    return true;
}

// Maps a client point to a cell index, or -1. Text cells are tested by their rectangles; the grids
// are found by removing the offsets and dividing by the box size.
int32_t TColorPopup::CellFromPoint(TPoint P) const {
    if (!FCustomText.empty() && Contains(FCustomTextRect, P)) return -2;
    if (!FDefaultText.empty() && Contains(FDefaultTextRect, P)) return -3;
    if (!FDefaultText.empty()) P.y -= RectHeight(FDefaultTextRect);
    if (P.x <= FSpacing) return -1;
    P.x -= FSpacing;
    P.y -= 5 * FMargin / 2;
    // Negative values must be caught before the division, which rounds towards zero and would put
    // them in row or column 0.
    if (P.x < 0 || P.y < 0) return -1;
    if (FShowSysColors && P.y / FBoxSize >= FRowCount) {
        // Takes out the gap between the grids. With 18 pixel boxes and a margin of 2, a y of 105
        // becomes 100, then 94, and gives row 5; a y of 97 ends as 86, row 4, and so lies in the
        // gap.
        P.y -= 3 * FMargin;
        if (P.y / FBoxSize < FRowCount) return -1;  // the gap before the system grid
    }
    return CellFromRowColumn(P.y / FBoxSize, P.x / FBoxSize);
}

// Rows and columns of -2 and -3 stand for the text cells, matching RowOfCell and ColumnOfCell, so
// the keyboard code can treat them like grid positions. Positions without a cell give -1.
int32_t TColorPopup::CellFromRowColumn(int32_t Row, int32_t Column) const {
    if ((Row == -2 || Column == -2) && !FCustomText.empty()) return -2;
    if ((Row == -3 || Column == -3) && !FDefaultText.empty()) return -3;
    if (Column < 0 || Column >= FColumnCount || Row < 0) return -1;
    if (Row < FRowCount) {
        const int32_t Index = Column + Row * FColumnCount;
        return Index < NamedCount ? Index : -1;
    }
    if (FShowSysColors && Row - FRowCount < FSysRowCount) {
        const int32_t K = Column + (Row - FRowCount) * FColumnCount;
        // The last system row holds a single colour: K is 24 in its first column, and 25 and up
        // have no cell.
        return K < SystemCount ? FirstSystem + K : -1;
    }
    return -1;
}

// A text cell that exists is its own row. Otherwise plain division applies, so -1 yields row 0.
int32_t TColorPopup::RowOfCell(int32_t Index) const {
    if ((Index == -2 && !FCustomText.empty()) || (Index == -3 && !FDefaultText.empty())) return Index;
    return Index / FColumnCount;
}

// The remainder of -1 is -1, so with no cell to start from the column lies just left of the grid,
// and a step right reaches cell 0.
int32_t TColorPopup::ColumnOfCell(int32_t Index) const {
    if ((Index == -2 && !FCustomText.empty()) || (Index == -3 && !FDefaultText.empty())) return Index;
    return Index % FColumnCount;
}

// Indexes past the last cell, or in a hidden system grid, become -1. Both refreshes just mark
// areas as dirty; the painting in UpdateWindow then sees the new index and draws the old cell
// plain.
void TColorPopup::SetHoverCell(int32_t Index) {
    if ((!FShowSysColors && Index >= FirstSystem) || Index > LastCell) Index = -1;
    RefreshCell(FHoverIndex);
    FHoverIndex = Index;
    RefreshCell(FHoverIndex);
    if (FHandle) UpdateWindow(FHandle);
}

// Ignores -1, so a mouse release outside the cells keeps the earlier choice, which WMLButtonUp
// relies on. Selecting the custom cell resizes the window to show the comb area.
void TColorPopup::SetSelectedCell(int32_t Index) {
    if (Index == -1) return;
    if (FSelectedIndex != -1) RefreshCell(FSelectedIndex);
    FSelectedIndex = Index;
    RefreshCell(FSelectedIndex);
    if (FSelectedIndex == -2) PlaceBelowButton();
}

void TColorPopup::RefreshCell(int32_t Index) {
    TRect R;
    // No erase is asked for, since PaintCell fills the cell's background itself; that avoids
    // flicker.
    if (CellBounds(Index, R)) InvalidateRectOf(R, false);
}

void TColorPopup::SetCurrentColor(TColor Color) {
    FCurrentColor = Color;
    LocateColor(Color);
}

// Selects the cell for a colour. A system colour reference first looks for its own cell; then RGB
// values are compared with the named cells, for plain colours with the system cells too, and last
// with the combs. So a plain 0xC0C0C0 picks cell 31, even if a system colour has the same value. A
// colour found nowhere leaves -1.
void TColorPopup::LocateColor(TColor Color) {
    if (Color == clNone) return void(FSelectedIndex = -1);
    if (Color == clDefault) return void(FSelectedIndex = -3);
    if (FShowSysColors && Color < 0)
        for (int32_t I = FirstSystem; I <= LastCell; ++I)
            if (CellColor(I) == Color) return void(FSelectedIndex = I);
    const TColor Value = ColorToRGB(Color);
    for (int32_t I = 0; I < NamedCount; ++I)
        if (CellColor(I) == Value) return void(FSelectedIndex = I);
    if (FShowSysColors && Color >= 0)
        for (int32_t I = FirstSystem; I <= LastCell; ++I)
            if (ColorToRGB(CellColor(I)) == Value) return void(FSelectedIndex = I);
    // The combs are built on first need, here or in PaintPopup.
    if (FColorCombs.empty()) BuildCombs();
    FCustomIndex = 0;
    FSelectedIndex = -1;
    auto Find = [Value](const TCombArray& Combs) {
        for (size_t I = 0; I < Combs.size(); ++I)
            if (static_cast<TColor>(Combs[I].Color) == Value) return static_cast<int32_t>(I);
        return -1;
    };
    if (const int32_t Grey = Find(FBWCombs); Grey != -1) {
        FSelectedIndex = -2;
        // The sign tells the two comb sets apart and 0 means no comb, hence the shift by one: the
        // third grey is stored as -3, the third colour as 3.
        FCustomIndex = -(Grey + 1);
    } else if (const int32_t Comb = Find(FColorCombs); Comb != -1) {
        FSelectedIndex = -2;
        FCustomIndex = Comb + 1;
    }
}

// Reports the choice to the button, then closes the popup, also on cancel. No selection counts as
// the default choice, while the custom cell without a chosen comb closes without reporting
// anything.
void TColorPopup::FinishSelection(bool Cancel) {
    TColorPickerButton* Owner = Button();
    if (!Cancel) {
        if (FSelectedIndex >= 0)
            Owner->SetSelectionColor(CellColor(FSelectedIndex));
        else if (FSelectedIndex == -2 && FCustomIndex != 0)
            Owner->SetSelectionColor(CombColor(FCustomIndex));
        else if (FSelectedIndex == -1 || FSelectedIndex == -3)
            Owner->FireDefaultSelect();
    }
    Owner->SetDroppedDown(false);
}

// The hint stays empty if the button has no OnHint handler.
String TColorPopup::CellHint(int32_t Cell) {
    String Hint;
    TColorPickerButton* Owner = Button();
    if (Owner->OnHint) Owner->OnHint(Owner, Cell, Hint);
    return Hint;
}

// ---- Messages ---------------------------------------------------------------------

void TColorPopup::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_KEYDOWN:
        CNKeyDown(Message);
        return;
    case CN_SYSKEYDOWN:
        CNSysKeyDown(Message);
        return;
    case WM_PAINT:
        PaintHandler(Message);
        return;
    case WM_MOUSEMOVE:
        WMMouseMove(Message);
        return;
    case WM_LBUTTONDOWN:
        WMLButtonDown(Message);
        return;
    case WM_LBUTTONUP:
        WMLButtonUp(Message);
        return;
    case WM_KILLFOCUS:
        TWinControl::Dispatch(Message);
        // Losing the focus closes the popup without reporting a choice.
        Button()->SetDroppedDown(false);
        return;
    case WM_ACTIVATEAPP:
        TWinControl::Dispatch(Message);
        // A zero WParam means that the application is being deactivated.
        if (!Message.WParam) FinishSelection(true);
        return;
    case CM_HINTSHOW:
        CMHintShow(Message);
        return;
    }
    TWinControl::Dispatch(Message);
}

// Arrows move the hover cell through the grids and the text cells; Enter
// and Space take it, Escape cancels.
void TColorPopup::CNKeyDown(TMessage& Message) {
    TWinControl::Dispatch(Message);
    // Movement starts from the hovered cell, or from the selected one when nothing is hovered.
    const int32_t Start = FHoverIndex != -1 ? FHoverIndex : FSelectedIndex;
    int32_t Row = RowOfCell(Start), Column = ColumnOfCell(Start);
    const bool HasCustom = !FCustomText.empty(), HasDefault = !FDefaultText.empty();
    auto GoTo = [&](int32_t Index) {
        Row = RowOfCell(Index);
        Column = ColumnOfCell(Index);
    };
    const int32_t Last = FShowSysColors ? LastCell : NamedCount - 1;
    auto LastOr = [&](bool Has, int32_t Index) { GoTo(Has ? Index : Last); };
    // The place to go when a step leaves the grids: custom text, else default text, else the first
    // cell.
    auto FallBack = [&] { GoTo(HasCustom ? -2 : HasDefault ? -3 : 0); };
    auto FallBackUnlessCell = [&] {
        if (CellFromRowColumn(Row, Column) == -1) FallBack();
    };
    switch (Message.WParam) {
    case VK_DOWN:
        if (Row == -3)
            GoTo(0);
        else if (Row == -2)
            GoTo(HasDefault ? -3 : 0);
        else {
            // From cell 34 the next row holds cell 42 if system colours are shown; if not, there
            // is no such cell and the fallback applies. Cell 58 also falls back, as the row below
            // it is a single cell wide.
            ++Row;
            FallBackUnlessCell();
        }
        break;
    // Going up runs top row, default text, custom text, last cell, skipping texts that are not
    // there. Inside the grids no check is needed, because the rows above the last one are full.
    case VK_UP:
        if (Row == -3)
            LastOr(HasCustom, -2);
        else if (Row == -2)
            GoTo(Last);
        else if (Row > 0)
            --Row;
        else
            GoTo(HasDefault ? -3 : HasCustom ? -2 : Last);
        break;
    case VK_RIGHT:
        if (Row == -3)
            GoTo(0);
        else if (Row == -2)
            GoTo(HasDefault ? -3 : 0);
        else {
            // Wraps to the next row at the right edge, so cell 15 is followed by 16. After the
            // last cell the check below finds nothing and falls back.
            if (Column < FColumnCount - 1) {
                ++Column;
            } else {
                Column = 0;
                ++Row;
            }
            FallBackUnlessCell();
        }
        break;
    case VK_LEFT:
        if (Row == -3)
            LastOr(HasCustom, -2);
        else if (Row == -2)
            GoTo(Last);
        else if (Column > 0)
            --Column;
        else if (Row > 0) {
            --Row;
            Column = FColumnCount - 1;
        } else
            GoTo(HasDefault ? -3 : HasCustom ? -2 : Last);
        break;
    case VK_RETURN:
    case VK_SPACE:
        // Set directly and not through SetSelectedCell, which would ignore -1 and would open the
        // comb area for -2. The popup closes right away, so no repaint is needed.
        FSelectedIndex = FHoverIndex;
        FinishSelection(false);
        // A result of 1 marks the key as handled, so that it is not processed further as a dialog
        // key.
        Message.Result = 1;
        return;
    case VK_ESCAPE:
        FinishSelection(true);
        Message.Result = 1;
        return;
    default:
        return;
    }
    // The text cells come through here as well, with their index as row and column.
    SetHoverCell(CellFromRowColumn(Row, Column));
    Message.Result = 1;
}

// Alt with the accelerator of the default text takes the default; of the
// custom text it opens the custom-colour area.
void TColorPopup::CNSysKeyDown(TMessage& Message) {
    if (!FDefaultText.empty() && IsAccelOf(Message.WParam, FDefaultText)) {
        // Selecting -3 makes FinishSelection report the default choice.
        SetSelectedCell(-3);
        FinishSelection(false);
        Message.Result = 1;
    } else if (FSelectedIndex != -2 && !FCustomText.empty() && IsAccelOf(Message.WParam, FCustomText)) {
        // The popup stays open here: selecting the custom cell enlarges it to show the comb area.
        SetSelectedCell(-2);
        Message.Result = 1;
    } else {
        TWinControl::Dispatch(Message);
    }
}

void TColorPopup::WMMouseMove(TMessage& Message) {
    TWinControl::Dispatch(Message);
    const TPoint P = MessagePoint(Message);
    const int32_t Index = CellFromPoint(P);
    // Redraws just on a change of cell, so moving within one cell costs no painting.
    if (Index != FHoverIndex) SetHoverCell(Index);
    const TRect Client = ClientRect();
    // Dragging with the left button held, over a part of the popup that has no cell, goes to the
    // custom colour tracking.
    if (Index == -1 && Contains(Client, P) && (Message.WParam & MK_LBUTTON) && MouseCapture())
        TrackCustomColor(Message);
}

void TColorPopup::WMLButtonDown(TMessage& Message) {
    TWinControl::Dispatch(Message);
    const TRect Client = ClientRect();
    // With the mouse captured, presses outside the popup arrive here too and cancel it.
    if (!Contains(Client, MessagePoint(Message))) return FinishSelection(true);
    if (FHoverIndex == -1) return TrackCustomColor(Message);
    // While the mouse is captured PaintCell draws the hovered cell sunken, so the press shows at
    // once. The choice itself waits for the release.
    RefreshCell(FHoverIndex);
    UpdateWindow(FHandle);
}

// A release on a cell (or after choosing a comb cell) ends the drop-down;
// elsewhere the popup stays open and the button's relay window tracks the
// mouse again.
void TColorPopup::WMLButtonUp(TMessage& Message) {
    TWinControl::Dispatch(Message);
    const int32_t Index = CellFromPoint(MessagePoint(Message));
    // Reads the mode and resets it in one step, so that the next press starts without it.
    const TSelectionMode Mode = std::exchange(FSelectionMode, smNone);
    if (Index != -1 || (FSelectedIndex == -2 && FCustomIndex != 0)) {
        // If the release was not on a cell this call changes nothing, and a comb chosen before
        // stays selected.
        SetSelectedCell(Index);
        // A release on the custom text alone does not end the drop-down; the mode must show that a
        // colour or grey comb was being picked.
        const bool CombChosen = FSelectedIndex == -2 && (Mode == smColor || Mode == smBW);
        if (CombChosen || FSelectedIndex >= 0 || FSelectedIndex == -3) return FinishSelection(false);
    }
    SetCapture(Button()->PopupWnd());
}

// A result of 1 suppresses the hint and 0 lets it show. CursorRect is the area for which the hint
// stays valid, so a small one makes the text follow the mouse.
void TColorPopup::CMHintShow(TMessage& Message) {
    TColorPickerButton* Owner = Button();
    if (!Owner->ShowHint()) {
        Message.Result = 1;
        return;
    }
    Message.Result = 0;
    auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
    const TPoint P = Info->CursorPos;
    if (FHoverIndex >= 0) {
        CellBounds(FHoverIndex, Info->CursorRect);
        Info->HintStr = CellName(FHoverIndex);
    } else if (FHoverIndex == -3 || FHoverIndex == -2) {
        Info->HintStr = CellHint(FHoverIndex);
        if (Info->HintStr.empty())
            Info->HintStr = Owner->Hint();
        else
            Info->CursorRect = FHoverIndex == -3 ? FDefaultTextRect : FCustomTextRect;
    } else if (Contains(FSliderRect, P)) {
        // An FCenterIntensity of 0.5 reads as 50%. The cursor rectangle set below has no height,
        // so moving up or down the slider asks for a new hint.
        Info->HintStr = Format(L"Intensity: %d%%", static_cast<int32_t>(Round(FCenterIntensity * 100.0)));
        Info->HintPos = ClientToScreen(Point(FSliderRect.right, P.y - 8));
        Info->HideTimeout = 5000;
        Info->CursorRect = Rect(FSliderRect.left, P.y, FSliderRect.right, P.y);
    } else {
        // While the button is held the chosen cell, else the one under the point.
        const int32_t Comb = MouseCapture() ? FCustomIndex : CombIndexAt(P);
        // Comb 0 means that no comb is there, and the handler is then asked for a hint for cell
        // -1.
        if (Comb != 0) {
            const TColor C = CombColor(Comb);
            Info->HintStr =
                Format(L"red: %d, green: %d, blue: %d", C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
            Info->HideTimeout = 5000;
        } else {
            Info->HintStr = CellHint(-1);
        }
        Info->CursorRect = Rect(P.x, P.y, P.x, P.y);
    }
}

// ---- Painting ---------------------------------------------------------------------

void TColorPopup::PaintWindow(HDC DC) {
    // PaintOn ties the canvas to DC for the painting. The old font goes back when the lambda ends,
    // as a stock object must not stay selected in a DC that belongs to the caller.
    PaintOn(FCanvas.get(), DC, [&] {
        HGDIOBJ OldFont = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
        TFinally Restore([&] { SelectObject(DC, OldFont); });
        PaintPopup();
    });
}

// Paints from the top down and draws the raised frame last, so that no cell fill can cover it. The
// comb area appears just while the custom cell is selected.
void TColorPopup::PaintPopup() {
    const int32_t M = FMargin, S = FSpacing;
    if (FColorCombs.empty()) BuildCombs();
    PaintCell(-3);
    for (int32_t I = 0; I < NamedCount; ++I) PaintCell(I);
    if (FShowSysColors) {
        // The same grid origin as in CellBounds. With 18 pixel boxes, a margin of 2 and no default
        // text, the line goes to 4 + 90 + 2 = 96, inside the gap from 94 to 100.
        const int32_t GridTop = FDefaultText.empty() ? 2 * M : FDefaultTextRect.bottom;
        PaintSeparator(M + S, GridTop + FRowCount * FBoxSize + M, RectWidth(FWindowRect) - M - S);
        for (int32_t I = FirstSystem; I <= LastCell; ++I) PaintCell(I);
    }
    PaintCell(-2);
    if (FSelectedIndex == -2) PaintCombArea();
    TRect Client = ClientRect();
    DrawEdge(FCanvas->Handle(), &Client, EDGE_RAISED, BF_RECT);
}

void TColorPopup::PaintSeparator(int32_t Left, int32_t Top, int32_t Right) {
    // The rectangle needs no height because BF_TOP draws its top edge alone.
    TRect R = Rect(Left, Top, Right, Top);
    DrawEdge(FCanvas->Handle(), &R, EDGE_ETCHED, BF_TOP);
}

// Draws one cell from its index and the selected and hover state. A text cell without text and an
// index without bounds draw nothing.
void TColorPopup::PaintCell(int32_t Index) {
    const bool Selected = Index == FSelectedIndex, Hover = Index == FHoverIndex;
    const TColor Background = Selected && !Hover ? clBtnHighlight : clBtnFace;
    // Pressed while selected or held down under the mouse, raised while hovered.
    const UINT Edge = Selected || (Hover && MouseCapture()) ? BDR_SUNKENOUTER : Hover ? BDR_RAISEDINNER : 0;
    TCanvas* C = FCanvas.get();
    HDC DC = C->Handle();
    auto Fill = [C](const TRect& R, TColor Color) {
        C->Brush()->SetColor(Color);
        C->FillRect(R);
    };
    // The rectangle is passed by value, so DrawEdge cannot change the one used for the caption or
    // swatch.
    auto FaceAndEdge = [&](TRect R) {
        Fill(R, Background);
        if (Edge) DrawEdge(DC, &R, Edge, BF_RECT);
    };
    auto Text = [DC](const String& Caption, TRect R) {
        SetBkMode(DC, TRANSPARENT);
        DrawTextW(DC, Caption.c_str(), static_cast<int>(Caption.size()), &R, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    };
    const int32_t Inset = FMargin + 1;
    TRect R;
    if (Index == -2) {
        if (FCustomText.empty()) return;
        R = FCustomTextRect;
        Fill(R, clBtnFace);
        // The separator lies in the gap above the cell, outside its rectangle, so refreshing the
        // cell alone does not repaint it.
        PaintSeparator(R.left, R.top - 2 * FMargin, R.right);
        InflateRect(&R, -1, 0);
        FaceAndEdge(R);
        Text(FCustomText, R);
        // Without a chosen comb the swatch is an empty frame; otherwise it is filled with the
        // comb's colour.
        if (FCustomIndex == 0) {
            C->Brush()->SetColor(clBtnShadow);
            C->FrameRect(FCustomColorRect);
        } else {
            C->Pen()->SetColor(clGray);
            C->Brush()->SetColor(CombColor(FCustomIndex));
            C->Rectangle(FCustomColorRect);
        }
    } else if (Index == -3) {
        if (FDefaultText.empty()) return;
        R = FDefaultTextRect;
        Fill(R, clBtnFace);
        InflateRect(&R, -1, -1);
        FaceAndEdge(R);
        // A frame inside the cell's edge, drawn before the caption so that the text stays on top.
        TRect Swatch = R;
        InflateRect(&Swatch, -Inset, -Inset);
        C->Brush()->SetColor(clBtnShadow);
        C->FrameRect(Swatch);
        Text(FDefaultText, R);
    } else if (CellBounds(Index, R)) {
        // Rectangle outlines with the pen and fills with the brush. FaceAndEdge changes the brush,
        // so the cell's colour is set after it.
        C->Pen()->SetColor(clGray);
        FaceAndEdge(R);
        InflateRect(&R, -Inset, -Inset);
        C->Brush()->SetColor(CellColor(Index));
        C->Rectangle(R);
    }
}

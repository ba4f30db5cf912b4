// The window-tree browser under Wine: the walk over the test's own windows
// and the system's, hidden windows, windows closed during the walk, the
// menu's commands and what they put on the clipboard, and a tree large
// enough for the worker thread's cache.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "app/DM.h"
#include "app/WinTree.h"
#include "frame/Clipbrd.h"
#include "frame/PngImage.h"
#include "tests/app/EngineFixture.h"
#include "tests/support/Gui.h"

namespace {

const wchar_t* const TestClass = L"NorvaneWinTreeTest";
// A window of this class closes itself when asked for its text once armed.
const wchar_t* const ClosingClass = L"NorvaneWinTreeClosing";
HWND ArmedWindow = nullptr;

LRESULT CALLBACK ClosingWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_GETTEXT && Window == ArmedWindow) {
        DestroyWindow(Window);
        return 0;
    }
    return DefWindowProcW(Window, Msg, WParam, LParam);
}

// A window of this class answers a text query as a faulty program may: the
// whole buffer filled, no room left for a terminator.
const wchar_t* const OverlongClass = L"NorvaneWinTreeOverlong";

LRESULT CALLBACK OverlongWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_GETTEXT) {
        std::fill_n(reinterpret_cast<wchar_t*>(LParam), WParam, L'T');
        return static_cast<LRESULT>(WParam);
    }
    return DefWindowProcW(Window, Msg, WParam, LParam);
}

void RegisterTestClasses() {
    WNDCLASSW Class = {};
    Class.lpfnWndProc = DefWindowProcW;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = TestClass;
    RegisterClassW(&Class);
    Class.lpfnWndProc = ClosingWindowProc;
    Class.lpszClassName = ClosingClass;
    RegisterClassW(&Class);
    Class.lpfnWndProc = OverlongWindowProc;
    Class.lpszClassName = OverlongClass;
    RegisterClassW(&Class);
}

class WinTree : public testing::Test {
protected:
    void SetUp() override {
        RegisterTestClasses();
        DM = &Module;
    }
    void TearDown() override {
        Browser.reset();
        for (auto Window = Windows.rbegin(); Window != Windows.rend(); ++Window)
            if (IsWindow(*Window)) DestroyWindow(*Window);
        DM = nullptr;
    }

    // A window of the test, destroyed after the test.
    HWND NewWindow(const wchar_t* Class, const wchar_t* Title, DWORD Style, HWND Parent = nullptr) {
        HWND Window = CreateWindowExW(0, Class, Title, Style | (Parent ? WS_CHILD : WS_OVERLAPPED), 0, 0, 50, 50,
                                      Parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_TRUE(Window) << "CreateWindowExW";
        Windows.push_back(Window);
        return Window;
    }

    // The browser, which lists the windows on creation.
    TfWinTree& Open() {
        Browser = std::make_unique<TfWinTree>(nullptr);
        Browser->AfterConstruction();
        return *Browser;
    }
    TVirtualStringTree& Tree() const { return *Browser->vstWinTree; }
    const TWinTree& Row(PVirtualNode Node) const { return *Tree().GetNodeData<TWinTree>(Node); }
    // The node of Window's row; nil when it has none.
    PVirtualNode FindRow(HWND Window) const {
        for (PVirtualNode Node = Tree().GetFirst(); Node; Node = Tree().GetNext(Node))
            if (Row(Node).Handle == Window) return Node;
        return nullptr;
    }
    // Selects and focuses Window's row and the cell in Column, as a click does.
    PVirtualNode FocusRow(HWND Window, TColumnIndex Column) {
        PVirtualNode Node = FindRow(Window);
        EXPECT_TRUE(Node);
        Tree().ClearSelection();
        Tree().SetSelected(Node, true);
        Tree().SetFocusedNode(Node);
        Tree().SetFocusedColumn(Column);
        return Node;
    }

    TDM Module{nullptr};
    std::unique_ptr<TfWinTree> Browser;
    std::vector<HWND> Windows;
};

String OwnExePath() {
    wchar_t Path[MAX_PATH];
    return String(Path, GetModuleFileNameW(nullptr, Path, MAX_PATH));
}

// One "Desktop" root, expanded, over the top-level windows; the test's window
// is there with its class, title, process, thread, layout and executable, and
// its child below it.
TEST_F(WinTree, TheReloadListsTheSessionsWindowsUnderTheDesktop) {
    HWND Own = NewWindow(TestClass, L"Known Title", WS_VISIBLE);
    HWND Child = NewWindow(TestClass, L"Child", WS_VISIBLE, Own);
    Open();

    PVirtualNode Root = Tree().GetFirst();
    ASSERT_TRUE(Root);
    EXPECT_EQ(Tree().GetNextSibling(Root), nullptr) << "one root";
    EXPECT_EQ(Row(Root).Handle, GetDesktopWindow());
    EXPECT_EQ(Tree().Text(Root, 0), L"Desktop");
    EXPECT_TRUE(Tree().Expanded(Root));

    PVirtualNode Node = FindRow(Own);
    ASSERT_TRUE(Node);
    EXPECT_EQ(Tree().GetNodeLevel(Node), 1u);
    const struct {
        TColumnIndex Column;
        String Text;
    } Cells[] = {
        {0, TestClass},
        {1, L"Known Title"},
        {2, IntToStr(static_cast<int64_t>(reinterpret_cast<intptr_t>(Own)))},
        {3, IntToStr(static_cast<int64_t>(GetCurrentProcessId()))},
        {4, IntToStr(static_cast<int64_t>(GetCurrentThreadId()))},
        {5, L"EN-US"},
        {7, ExtractFileName(OwnExePath())},
    };
    for (const auto& Cell : Cells) EXPECT_EQ(Tree().Text(Node, Cell.Column), Cell.Text) << "column " << Cell.Column;
    // Wine names the language without its country.
    const String Language = Tree().Text(Node, 6);
    EXPECT_EQ(Language.substr(0, 7), L"English");
    EXPECT_EQ(Language.find(L'\0'), String::npos);
    EXPECT_EQ(CompareText(Tree().Text(Node, 8), OwnExePath()), 0) << "the full path";
    int32_t OwnPaths = 0;
    for (int32_t Index = 0; Index < Browser->FullPaths()->Count(); ++Index)
        OwnPaths += (*Browser->FullPaths())[Index] == Row(Node).FullPath;
    EXPECT_EQ(OwnPaths, 1) << "two windows of one executable, one entry";
    PVirtualNode ChildNode = FindRow(Child);
    ASSERT_TRUE(ChildNode);
    EXPECT_EQ(ChildNode->fParent, Node);

    // The system's own windows stand beside the test's under the root.
    Browser->swShowHiddenWindows->SetChecked(true);
    bool OtherProcess = false;
    for (PVirtualNode Top = Tree().GetFirstChild(Tree().GetFirst()); Top; Top = Tree().GetNextSibling(Top))
        OtherProcess |= Row(Top).ProcessId != GetCurrentProcessId() && !Row(Top).FullPath.empty();
    EXPECT_TRUE(OtherProcess) << "a window of another process, with its executable";
}

TEST_F(WinTree, SystemWindowClassesShowByName) {
    const struct {
        const wchar_t* Class;
        const wchar_t* Shown;
    } Cases[] = {
        {L"#32769", L"Desktop"},  {L"#32770", L"Dialog Box"}, {L"#32771", L"Task Switch Window"},
        {L"#327701", L"#327701"}, {L"#3277", L"#3277"},       {L"Edit", L"Edit"},
    };
    for (const auto& Case : Cases) EXPECT_EQ(ShownClassName(Case.Class), Case.Shown) << Case.Class;

    HWND Dialog = NewWindow(L"#32770", L"A dialog", WS_VISIBLE);
    Open();
    ASSERT_TRUE(FindRow(Dialog));
    EXPECT_EQ(Tree().Text(FindRow(Dialog), 0), L"Dialog Box");
}

// The flag of the row's country as the layout column's state image; the
// executable's shell icon in the file-name column and beside a top-level
// window, not beside a deeper one.
TEST_F(WinTree, RowsTakeTheirFlagAndTheirExecutablesIcon) {
    for (const wchar_t* Country : {L"de", L"us"}) {
        TPngImage Flag;
        Flag.LoadFromResourceName(GetModuleHandleW(nullptr), String(L"png4x3_16_") + Country);
        Module.IL_Flag16->PngImages()->Items(Module.IL_Flag16->AddPng(&Flag))->SetName(Country);
    }
    HWND Own = NewWindow(TestClass, L"Icons", WS_VISIBLE);
    HWND Child = NewWindow(TestClass, L"Child", WS_VISIBLE, Own);
    Open();
    EXPECT_EQ(Tree().StateImages(), Module.IL_Flag16);
    EXPECT_EQ(Tree().Images(), Module.SysImageList);
    const TImageIndex ExeIcon = Module.SysImageList->ImageIndexOf(OwnExePath(), false);
    ASSERT_GE(ExeIcon, 0);
    auto Image = [this](HWND Window, TVTImageKind Kind, TColumnIndex Column) {
        bool Ghosted = false;
        TImageIndex Index = -7;
        Tree().OnGetImageIndex(&Tree(), FindRow(Window), Kind, Column, Ghosted, Index);
        return Index;
    };
    const struct {
        HWND Window;
        TVTImageKind Kind;
        TColumnIndex Column;
        TImageIndex Expected;
    } Cases[] = {
        {Own, ikState, 5, 1},     {Child, ikState, 5, 1},      {Own, ikNormal, 7, ExeIcon},
        {Own, ikSelected, 7, ExeIcon}, {Own, ikNormal, 0, ExeIcon}, {Child, ikNormal, 0, -7},
        {Own, ikNormal, 1, -7},   {Own, ikState, 0, -7},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Image(Case.Window, Case.Kind, Case.Column), Case.Expected)
            << "kind " << Case.Kind << ", column " << Case.Column << (Case.Window == Child ? ", the child" : "");

    // The buttons and the menu draw the data module's icons.
    TVirtualImageList* Icons = Browser->VIL_Images;
    EXPECT_EQ(Browser->btnReload->Images(), Icons);
    EXPECT_EQ(Browser->edProcessName->Images(), Icons);
    EXPECT_EQ(Browser->pmWinTree->Images(), Icons);
    const String Refresh = L"Navigation\\refresh", Copy = L"Edit\\content_copy";
    EXPECT_EQ(Icons->GetNameByIndex(Browser->btnReload->ImageIndex()), Refresh);
    EXPECT_EQ(Icons->GetNameByIndex(Browser->pmm_Update->ImageIndex()), Refresh);
    EXPECT_EQ(Icons->GetNameByIndex(Browser->edWindowsClass->RightButton()->ImageIndex()), Copy);
    EXPECT_EQ(Icons->GetNameByIndex(Browser->pmm_CopyToClipboard_Class->ImageIndex()), Copy);
}

// Without the switch a hidden window is left out with its visible child.
TEST_F(WinTree, TheSwitchShowsHiddenWindowsWithTheirChildren) {
    HWND Hidden = NewWindow(TestClass, L"Hidden", 0);
    HWND VisibleChild = NewWindow(TestClass, L"Visible child", WS_VISIBLE, Hidden);
    Open();
    EXPECT_FALSE(FindRow(Hidden));
    EXPECT_FALSE(FindRow(VisibleChild));

    Browser->swShowHiddenWindows->SetChecked(true);
    EXPECT_TRUE(FindRow(Hidden));
    EXPECT_TRUE(FindRow(VisibleChild));

    Browser->swShowHiddenWindows->SetChecked(false);
    EXPECT_FALSE(FindRow(Hidden));
}

TEST_F(WinTree, CollapseAllLeavesTheDesktopExpanded) {
    HWND Own = NewWindow(TestClass, L"Parent", WS_VISIBLE);
    NewWindow(TestClass, L"Child", WS_VISIBLE, Own);
    Open();
    Browser->pmm_ExpandAllClick(Browser->pmm_ExpandAll);
    EXPECT_TRUE(Tree().Expanded(FindRow(Own)));

    Browser->pmm_CollapseAllClick(Browser->pmm_CollapseAll);
    EXPECT_TRUE(Tree().Expanded(Tree().GetFirst()));
    EXPECT_FALSE(Tree().Expanded(FindRow(Own)));
}

// A window that closes while the walk reads it gets no row, and the walk goes
// on to the windows below it in the Z order.
TEST_F(WinTree, AWindowClosedDuringTheWalkIsLeftOut) {
    HWND Below = NewWindow(TestClass, L"Below", WS_VISIBLE);
    HWND Closing = NewWindow(ClosingClass, L"Closing", WS_VISIBLE);
    HWND ClosingChild = NewWindow(TestClass, L"Its child", WS_VISIBLE, Closing);
    HWND Above = NewWindow(TestClass, L"Above", WS_VISIBLE);
    ArmedWindow = Closing;
    ASSERT_NO_THROW(Open());
    EXPECT_FALSE(IsWindow(Closing));
    EXPECT_FALSE(FindRow(Closing));
    EXPECT_FALSE(FindRow(ClosingChild));
    EXPECT_TRUE(FindRow(Above));
    EXPECT_TRUE(FindRow(Below));
}

// A title is read within its buffer whatever the window answers: at most
// 127 characters.
TEST_F(WinTree, AWindowsTextIsReadWithinItsBuffer) {
    HWND Overlong = NewWindow(OverlongClass, L"", WS_VISIBLE);
    Open();
    ASSERT_TRUE(FindRow(Overlong));
    EXPECT_EQ(Row(FindRow(Overlong)).Title, String(127, L'T'));
}

// Each copy command's text, read back from the clipboard.
TEST_F(WinTree, TheCopyCommandsPutTheirTextOnTheClipboard) {
    HWND Own = NewWindow(TestClass, L"Copied Title", WS_VISIBLE);
    HWND Untitled = NewWindow(TestClass, L"", WS_VISIBLE);
    Open();
    auto ClipboardAfter = [](TTBCustomItem* Item) {
        Clipboard()->SetAsText(L"-");
        Item->Click();
        return Clipboard()->AsText();
    };

    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);  // off the tree
    FocusRow(Own, 1);
    Browser->pmWinTreePopup(Browser->pmWinTree);
    EXPECT_TRUE(Browser->pmm_CopyToClipboard->Visible());
    EXPECT_TRUE(Browser->pml_CopyText->Visible());
    EXPECT_EQ(Browser->pmm_CopyToClipboard->Caption(), L"Copied Title");
    EXPECT_EQ(ClipboardAfter(Browser->pmm_CopyToClipboard), L"Copied Title");
    EXPECT_EQ(Browser->pmm_CopyToClipboard_Class->Caption(), TestClass);
    EXPECT_EQ(ClipboardAfter(Browser->pmm_CopyToClipboard_Class), TestClass);
    const String ExeName = ExtractFileName(OwnExePath());
    EXPECT_EQ(ClipboardAfter(Browser->pmm_CopyToClipboard_Filename), ExeName);

    // The edits show the focused row; their buttons copy them.
    EXPECT_EQ(Browser->edWindowsClass->Text(), TestClass);
    EXPECT_EQ(Browser->edProcessName->Text(), ExeName);
    for (TButtonedEdit* Edit : {Browser->edWindowsClass, Browser->edProcessName}) {
        Clipboard()->SetAsText(L"-");
        Browser->edWindowsClassRightButtonClick(Edit);
        EXPECT_EQ(Clipboard()->AsText(), Edit->Text());
    }

    // The tree's own copy: the selected row as text.
    Clipboard()->SetAsText(L"-");
    Tree().CopyToClipboard();
    EXPECT_NE(Clipboard()->AsText().find(L"Copied Title"), String::npos) << Clipboard()->AsText();

    // A right click on another cell of the focused row offers that cell.
    PVirtualNode Node = FocusRow(Own, 0);
    const TRect Cell = Tree().GetDisplayRect(Node, 2, false);
    const TPoint At = Tree().ClientToScreen(Point((Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2));
    SetCursorPos(At.x, At.y);
    Browser->pmWinTreePopup(Browser->pmWinTree);
    const String Handle = IntToStr(static_cast<int64_t>(reinterpret_cast<intptr_t>(Own)));
    EXPECT_EQ(Browser->pmm_CopyToClipboard->Caption(), Handle);
    EXPECT_EQ(ClipboardAfter(Browser->pmm_CopyToClipboard), Handle);
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);

    // A blank cell hides the first copy item and its heading.
    FocusRow(Untitled, 1);
    Browser->pmWinTreePopup(Browser->pmWinTree);
    EXPECT_FALSE(Browser->pmm_CopyToClipboard->Visible());
    EXPECT_FALSE(Browser->pml_CopyText->Visible());
    EXPECT_EQ(Browser->pmm_CopyToClipboard_Class->Caption(), TestClass);
}

// With hidden windows shown and every node expanded the tree holds more than
// 2000 visible nodes: the worker thread builds the position cache while the
// window goes on answering.
TEST_F(WinTree, ALargeTreeHasItsCacheBuiltByTheWorkerThread) {
    HWND Holder = NewWindow(TestClass, L"Holder", 0);
    for (int Child = 0; Child < 2100; ++Child) NewWindow(TestClass, L"", 0, Holder);
    Open();
    Browser->swShowHiddenWindows->SetChecked(true);
    Browser->pmm_ExpandAllClick(Browser->pmm_ExpandAll);
    EXPECT_GT(Tree().VisibleCount(), 2000u);

    std::atomic<bool> Answered = false;
    const HWND Window = Browser->Handle();
    std::thread Asker([&] {
        DWORD_PTR Result = 0;
        Answered = SendMessageTimeoutW(Window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &Result) != 0;
    });
    EXPECT_TRUE(PumpUntil([&] { return Tree().TreeStates().Contains(tsUseCache) && Answered; }, 10000));
    Asker.join();
    EXPECT_TRUE(Answered);
}

// The tools menu's item makes the browser once and shows it; Esc only hides
// it, and the next click shows the same browser.
TEST_F(WinTree, TheToolsMenuOpensOneBrowserThatEscHides) {
    Module.pmm_WindowsTree->Click();
    ASSERT_TRUE(fWinTree);
    TfWinTree* First = fWinTree;
    EXPECT_TRUE(IsWindowVisible(First->Handle()));
    SendMessageW(First->vstWinTree->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(IsWindowVisible(First->Handle()));

    Module.pmm_WindowsTree->Click();
    EXPECT_EQ(fWinTree, First);
    EXPECT_TRUE(IsWindowVisible(First->Handle()));
    delete First;
    EXPECT_EQ(fWinTree, nullptr);
}

// The browser opens on the work area of the monitor it stands on, at most
// that area's size.
TEST_F(WinTree, OpensWhollyOnTheWorkAreaOfItsMonitor) {
    TFakeLayouts Layouts;
    TTablePlatform Platform{Layouts};
    Platform.WorkArea = {200, 100, 1000, 700};
    SetIndicatorPlatform(&Platform);
    ShowWinTree(nullptr);
    ASSERT_TRUE(fWinTree);
    const TRect Place = fWinTree->BoundsRect();
    delete fWinTree;
    SetIndicatorPlatform(nullptr);
    TRect Within{};
    IntersectRect(&Within, &Place, &Platform.WorkArea);
    EXPECT_TRUE(EqualRect(&Within, &Place)) << Place.left << "," << Place.top << " - " << Place.right << ","
                                            << Place.bottom;
}

// The copy items show the whole text they copy, in bold at 90 per cent: the
// ink of each caption in the menu is as wide as the same text written in the
// same font without a bound. (A font whose letters are drawn wider than its
// measure says, as fonts-wine's Tahoma Bold at small sizes, cut the last
// letters off.)
TEST_F(WinTree, TheCopyItemsShowTheirWholeText) {
    HWND Own = NewWindow(TestClass, L"Copied Title", WS_VISIBLE);
    Open();
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    FocusRow(Own, 1);
    Browser->pmWinTreePopup(Browser->pmWinTree);
    struct TDrawn {
        LOGFONTW Font = {};
        TRect Rect = {};
    };
    std::map<String, TDrawn> Drawn;
    TSkItem* const Items[] = {Browser->pmm_CopyToClipboard, Browser->pmm_CopyToClipboard_Class,
                              Browser->pmm_CopyToClipboard_Filename};
    for (TSkItem* Item : Items)
        Item->OnDrawCaption = [&Drawn](TObject*, TCanvas* Canvas, const TRect&, TSkSkinStatesType, String& Caption,
                                       TRect& R, uint32_t&, bool, TSkPaintStage Stage, bool&) {
            if (Stage != pstPrePaint) return;
            GetObjectW(Canvas->Font()->Handle(), sizeof(LOGFONTW), &Drawn[Caption].Font);
            Drawn[Caption].Rect = R;
        };
    TTBPopupWindow* Window =
        Browser->pmWinTree->Items()->BuildPopupWindow(nullptr, nullptr, false, true, false, Point(100, 100), tbpaLeft);
    TBitmap Menu(Window->Width(), Window->Height());
    SendMessageW(Window->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(Menu.Canvas()->Handle()),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    // The columns in Within that hold a pixel other than Background.
    const auto InkWidth = [](const TBitmap& Bitmap, const TRect& Within, TColor Background) {
        int32_t Left = Within.right, Right = Within.left;
        for (int32_t Y = Within.top; Y < Within.bottom; ++Y)
            for (int32_t X = Within.left; X < Within.right; ++X)
                if (!SameColor(PixelColor(Bitmap, X, Y), Background)) {
                    Left = std::min(Left, X);
                    Right = std::max(Right, X + 1);
                }
        return std::max(Right - Left, 0);
    };
    for (TSkItem* Item : Items) {
        const String Caption = Item->Caption();
        SCOPED_TRACE(UTF8Encode(Caption));
        ASSERT_EQ(Drawn.count(Caption), 1u);
        const TDrawn& D = Drawn[Caption];
        EXPECT_GE(D.Font.lfWeight, FW_BOLD);
        // In the menu: from the caption's start to the item's end, less the
        // window's frame the printed bitmap holds.
        TRect Bounds = Window->View()->Find(Item)->BoundsRect();
        const TPoint Origin = Window->ClientToScreen(Point(0, 0));
        RECT Frame;
        GetWindowRect(Window->Handle(), &Frame);
        OffsetRect(&Bounds, Origin.x - Frame.left, Origin.y - Frame.top);
        const TRect Row =
            Rect(Bounds.left + D.Rect.left - 1, Bounds.top + D.Rect.top, Bounds.right - 1, Bounds.top + D.Rect.bottom);
        const TColor Background = PixelColor(Menu, Row.right - 1, Row.top);
        // Written alone, unbounded, in the same font.
        TBitmap Alone(RectWidth(Row) + 100, RectHeight(Row));
        Alone.Canvas()->Brush()->SetColor(Background);
        Alone.Canvas()->FillRect(Rect(0, 0, Alone.Width(), Alone.Height()));
        HFONT Font = CreateFontIndirectW(&D.Font);
        HDC DC = Alone.Canvas()->Handle();
        HGDIOBJ Old = SelectObject(DC, Font);
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, RGB(0, 0, 0));
        TextOutW(DC, 10, 0, Caption.c_str(), static_cast<int>(Caption.size()));
        SelectObject(DC, Old);
        DeleteObject(Font);
        const int32_t Whole = InkWidth(Alone, Rect(0, 0, Alone.Width(), Alone.Height()), Background);
        EXPECT_GT(Whole, 0);
        EXPECT_NEAR(InkWidth(Menu, Row, Background), Whole, 1);
    }
    FreeAndNil(Window);
}

}  // namespace

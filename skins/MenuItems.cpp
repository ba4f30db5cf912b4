// The submenu, label, spacer, separator and system-menu items with their
// viewers, and the mirror of a window's system menu.
#include "skins/Bars.h"
#include "toolbar/Common.h"

// ---- TSkSubmenuItem -------------------------------------------------------------------

TSkSubmenuItem::TSkSubmenuItem(TComponent* AOwner) : TSkItem(AOwner) {
    // Both flags are added to what the base constructor set, unlike the label and system-menu
    // items, which replace the whole set.
    FItemStyle.Include(tbisSubmenu);
    FItemStyle.Include(tbisSubitemsEditable);
}

void TSkSubmenuItem::SetDropdownCombo(bool Value) {
    // An unchanged value returns early and spares the parent a notification. A real change alters
    // the measured width, because MeasureItem adds SplitPartWidth for a submenu item that is also
    // a combo.
    if (Value == DropdownCombo()) return;
    if (Value)
        FItemStyle.Include(tbisCombo);
    else
        FItemStyle.Exclude(tbisCombo);
    NotifyParentOfChange(true);
}

// ---- Label items ------------------------------------------------------------------------

TSkCustomLabelItem::TSkCustomLabelItem(TComponent* AOwner) : TSkCustomItem(AOwner) {
    // Replaces the inherited style set. PaintItem recognises a label by this one flag and then
    // leaves out the menu margins and centres the caption.
    FItemStyle = TTBItemStyle{tbisClicksTransparent};
    FAlignment = taLeftJustify;
    FStretch = false;
    FDisplayMode = nbdmImageAndText;
}

TTBItemViewerClass TSkCustomLabelItem::GetItemViewerClass(TTBView*) { return CreateItemViewer<TSkLabelItemViewer>; }

// Moves the focus to the linked control when the key matches the caption's accelerator, ignoring
// case: for "&Name" both n and N work. A disabled or hidden label, a missing control or one that
// can't take focus leaves the key to the base class.
bool TSkCustomLabelItem::HandleAccelChar(WORD Key) {
    auto* Target = dynamic_cast<TWinControl*>(FControl);
    const Char Accel = FindAccelChar(FCaption);
    if (!FEnabled || !FVisible || !Target || !Accel || LowerChar(Accel) != LowerChar(static_cast<Char>(Key)) ||
        !CanFocusControl(Target))
        return TSkCustomItem::HandleAccelChar(Key);
    Target->SetFocus();
    return true;
}

void TSkCustomLabelItem::FireDrawItem(TCanvas* ACanvas, const TRect& ARect, const TSkMenuItemInfo& ItemInfo,
                                      TSkPaintStage PaintStage, bool& PaintDefault) {
    // Handlers start from true and still run, but their answer is discarded on return. In
    // PaintItem the final false skips both the default background and the submenu arrow.
    PaintDefault = true;
    TSkCustomItem::FireDrawItem(ACanvas, ARect, ItemInfo, PaintStage, PaintDefault);
    // A label never paints an item background.
    PaintDefault = false;
}

void TSkLabelItemViewer::MeasureSize(TCanvas* Canvas, int32_t& Width, int32_t& Height) {
    TSkItemViewer::MeasureSize(Canvas, Width, Height);
    // In a menu a label with a caption is only as high as its font, without the row margins. An
    // empty caption or a custom height keeps the base result. The metrics are those of the item
    // font that the base measurement left on the canvas.
    if (IsToolbarStyle() || DisplayCaption().empty() || Item()->CustomHeight() >= 0) return;
    TEXTMETRICW Metrics = {};
    GetTextMetricsW(Canvas->DrawingHandle(), &Metrics);
    Height = Metrics.tmHeight;
}

// ---- Separators -----------------------------------------------------------------------

TTBItemViewerClass TSkSeparatorItem::GetItemViewerClass(TTBView*) {
    return CreateItemViewer<TSkSeparatorItemViewer>;
}

void TSkSeparatorItemViewer::MeasureSize(TCanvas*, int32_t& Width, int32_t& Height) {
    if (IsToolbarStyle()) {
        Width = ScaleToViewPPI(6);
        Height = ScaleToViewPPI(6);
    } else {
        // Only the height is set in a menu; Width keeps the value the caller passed in.
        Height = ScaleToViewPPI(CurrentSkin()->OfficeMenu() ? 4 : 10);
    }
}

void TSkSeparatorItemViewer::PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool, bool) {
    const auto* Separator = dynamic_cast<TTBSeparatorItem*>(FItem);
    if (Separator && Separator->Blank()) return;
    // A status bar that draws its own separator lines would get them twice.
    if (auto* StatusToolbar = dynamic_cast<TSkStatusToolbar*>(FItem->GetParentComponent());
        StatusToolbar && StatusToolbar->NeedsSeparatorRepaint())
        return;
    TWinControl* Window = FView->Window();
    const int32_t PPI = FView->WindowPPI();
    // A popup always gets a horizontal line. In a bar the line runs across the direction of the
    // items, so a horizontal bar gets a vertical one.
    const bool IsPopup = FView->IsPopup();
    TRect R = ClientAreaRect;
    bool Vertical = false;
    if (IsPopup) {
        const TSkSkinType SkinType = GlobalSkinManager()->GetSkinType(Window);
        const bool ToolbarStyled = FItem->EffectiveOptions().Contains(tboToolbarStyle);
        const bool Vista = IsWindowsVistaOrLater();
        if (SkinType != sknNone && !ToolbarStyled && (Vista || !CurrentSkin()->Options(skncGutter)->IsEmpty())) {
            // The line starts where the captions start.
            TSkMenuItemMarginsInfo Margins;
            CurrentSkin()->GetMenuItemMargins(Canvas, MenuMarginsImageWidth(FView, 0), Margins, PPI);
            // With a gutter of 24, a space of 3 and a caption margin of 4, the line starts at 27
            // on Vista or later and at 31 before it.
            R.left = Margins.GutterSize + Margins.ImageTextSpace + (Vista ? 0 : Margins.LeftCaptionMargin);
        }
        if (SkinType == sknNone && !ToolbarStyled) InflateRect(&R, -MenuSeparatorInset(), 0);
    } else {
        Vertical = FView->Orientation() != tbvoVertical;
    }
    PaintSeparator(Window, Canvas, R, IsPopup, Vertical, PPI);
}

// ---- System menu --------------------------------------------------------------------------

TSkSystemMenuItem::TSkSystemMenuItem(TComponent* AOwner) : TSkCustomItem(AOwner) {
    // The caption below makes the minus sign the accelerator, so the key that opens the item is
    // "-".
    FItemStyle = TTBItemStyle{tbisSubmenu, tbisSelectable, tbisDontSelectFirst};
    FCaption = L"&-";
}

TTBItemViewerClass TSkSystemMenuItem::GetItemViewerClass(TTBView*) {
    return CreateItemViewer<TSkSystemMenuItemViewer>;
}

// The form that holds the item's parent control, or the main form if the parent is no control. The
// result can be null, which both callers check.
TCustomForm* TSkSystemMenuItem::TargetForm() const {
    if (auto* Control = dynamic_cast<TControl*>(FParentComponent)) return TopLevelForm(Control);
    return Application->MainForm();
}

void TSkSystemMenuItem::Click() {
    TSkCustomItem::Click();
    // Opening the submenu clicks the item: it is built from the live menu.
    Clear();
    // Each entry calls back into CommandClick on this item. Without a form the submenu stays
    // empty, as it has already been cleared.
    if (TCustomForm* Form = TargetForm())
        FillSystemMenuItems(Form, this, FShowSize, true, true, true, [this](TObject* Sender) { CommandClick(Sender); });
}

void TSkSystemMenuItem::CommandClick(TObject* Sender) {
    TCustomForm* Form = TargetForm();
    auto* Entry = dynamic_cast<TComponent*>(Sender);
    if (!Form || !Entry) return;
    // The tag holds the command id that MirrorMenu copied from the system menu. Maximising goes
    // through the form's own window state; other commands are sent as WM_SYSCOMMAND with the last
    // message's cursor position.
    const auto Command = static_cast<WPARAM>(Entry->Tag());
    if (Command == SC_MAXIMIZE)
        Form->SetWindowState(TWindowState::wsMaximized);
    else
        SendMessageW(Form->Handle(), WM_SYSCOMMAND, Command, static_cast<LPARAM>(GetMessagePos()));
}

void TSkSystemMenuItemViewer::MeasureSize(TCanvas*, int32_t& Width, int32_t& Height) {
    const UINT PPI = static_cast<UINT>(FView->WindowPPI());
    // The two extra pixels match the one-pixel inset on each side in PaintItem: at 96 PPI a
    // 16-pixel icon is measured as 18 and drawn at 16.
    Width = GetSystemMetricsForDpi(SM_CXSMICON, PPI) + ScaleToViewPPI(2);
    Height = GetSystemMetricsForDpi(SM_CYSMICON, PPI) + ScaleToViewPPI(2);
}

void TSkSystemMenuItemViewer::PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool, bool) {
    TRect R = ClientAreaRect;
    InflateRect(&R, -1, -1);
    HICON Icon = nullptr;
    // The icon is asked for only if the window already exists, since reading Handle would create
    // it in the middle of painting. If there is none, the program's MAINICON and then the stock
    // application icon are tried.
    if (TCustomForm* Form = Application->MainForm(); Form && Form->HandleAllocated())
        Icon = reinterpret_cast<HICON>(SendMessageW(Form->Handle(), WM_GETICON, ICON_BIG, 0));
    if (!Icon) Icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    if (!Icon) Icon = LoadIconW(nullptr, IDI_APPLICATION);
    // The source icon isn't ours to destroy, so a copy of the exact size is made, drawn at its own
    // size and destroyed. If copying fails, nothing is painted.
    auto Copy = static_cast<HICON>(CopyImage(Icon, IMAGE_ICON, RectWidth(R), RectHeight(R), LR_COPYFROMRESOURCE));
    if (!Copy) return;
    DrawIconEx(Canvas->Handle(), R.left, R.top, Copy, 0, 0, 0, nullptr, DI_NORMAL);
    DestroyIcon(Copy);
}

// Copies the window's system menu into Item, then corrects visibility, enabling and glyphs by
// command id. The loop covers all children of Item, earlier ones included, so Item should be empty
// beforehand, as Click sees to.
bool FillSystemMenuItems(TCustomForm* Form, TTBCustomItem* Item, bool ShowSize, bool ShowMinimize,
                         bool ShowMaximize, bool ShowClose, const TNotifyEvent& OnClick) {
    if (!MirrorMenu(GetSystemMenu(Form->Handle(), FALSE), Item)) return false;
    // Enabling follows the form's present state and overrides what was mirrored: a maximised
    // window can be restored but not moved, sized or maximised again.
    const TWindowState State = Form->WindowState();
    auto Glyph = [](TTBCustomItem* Entry, int32_t Kind) {
        Entry->SetImages(SystemGlyphImageList);
        Entry->SetImageIndex(Kind);
    };
    for (int32_t I = 0; I < Item->Count(); ++I) {
        TTBCustomItem* Entry = Item->Items(I);
        Entry->OnClick = OnClick;
        switch (Entry->Tag()) {
        case SC_RESTORE:
            Entry->SetVisible(ShowMaximize);
            Entry->SetEnabled(State != TWindowState::wsNormal);
            Glyph(Entry, sgRestore);
            break;
        case SC_MOVE: Entry->SetEnabled(State != TWindowState::wsMaximized); break;
        case SC_SIZE:
            Entry->SetVisible(ShowSize);
            Entry->SetEnabled(State != TWindowState::wsMaximized);
            break;
        case SC_MINIMIZE:
            Entry->SetVisible(ShowMinimize);
            Entry->SetEnabled(State != TWindowState::wsMinimized);
            Glyph(Entry, sgMinimize);
            break;
        case SC_MAXIMIZE:
            Entry->SetVisible(ShowMaximize);
            Entry->SetEnabled(State != TWindowState::wsMaximized);
            Glyph(Entry, sgMaximize);
            break;
        case SC_CLOSE:
            Entry->SetVisible(ShowClose);
            // Marks Close as the default entry, which ApplyItemFont shows in bold.
            Entry->SetOptions(Entry->Options() | tboDefault);
            Glyph(Entry, sgClose);
            break;
        }
    }
    return true;
}

// Appends to Item without clearing it. False means there was no item or no valid menu; an empty
// menu still counts as success.
bool MirrorMenu(HMENU Menu, TTBCustomItem* Item) {
    if (!Item || !IsMenu(Menu)) return false;
    const int Count = GetMenuItemCount(Menu);
    for (int I = 0; I < Count; ++I) {
        MENUITEMINFOW Info = {};
        Info.cbSize = sizeof(Info);
        Info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
        GetMenuItemInfoW(Menu, static_cast<UINT>(I), TRUE, &Info);
        if (Info.fType & MFT_SEPARATOR) {
            Item->Add(new TSkSeparatorItem(nullptr));
            continue;
        }
        // Nested menus are not mirrored: a submenu entry stays empty.
        TSkCustomItem* Entry = IsMenu(Info.hSubMenu) ? new TSkSubmenuItem(nullptr) : new TSkItem(nullptr);
        Entry->SetCaption(GetMenuItemText(Menu, I));
        // The command id is kept in the tag, where FillSystemMenuItems and CommandClick look it
        // up. Separators are added above without one.
        Entry->SetTag(static_cast<intptr_t>(Info.wID));
        if (Info.fState & (MFS_DISABLED | MFS_GRAYED)) Entry->SetEnabled(false);
        if (Info.fState & MFS_CHECKED) Entry->SetChecked(true);
        if (Info.fState & MFS_DEFAULT) Entry->SetOptions(Entry->Options() | tboDefault);
        Item->Add(Entry);
    }
    return true;
}

String GetMenuItemText(HMENU Menu, int32_t Position) {
    // Holds up to 259 characters and the terminator; longer text is cut off. The zeroed buffer
    // turns a failed call into an empty string.
    wchar_t Buffer[260] = {};
    GetMenuStringW(Menu, static_cast<UINT>(Position), Buffer, 260, MF_BYPOSITION);
    return String(Buffer, static_cast<size_t>(lstrlenW(Buffer)));
}

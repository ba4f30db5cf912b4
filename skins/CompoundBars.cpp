// Compound bars: a container with a skinned dock and one stretched toolbar
// whose items are the container's, and the button options that put a
// caption and the window buttons on such a bar.
#include "skins/Bars.h"

// ---- TSkCompoundItemsControl --------------------------------------------------------------

TSkCompoundItemsControl::TSkCompoundItemsControl(TComponent* AOwner) : TSkCompoundItemsControl(AOwner, TDeferParts{}) {
    // A virtual call in a constructor does not reach overrides of a class derived from the one
    // being built. Derived classes therefore use the TDeferParts constructor and call CreateParts
    // from their own body; through this one the parts would be created twice.
    CreateParts();
}

TSkCompoundItemsControl::TSkCompoundItemsControl(TComponent* AOwner, TDeferParts) : TSkCustomContainer(AOwner) {
    SetColor(clBtnFace);
    SetParentColor(false);
}

TSkCompoundItemsControl::~TSkCompoundItemsControl() {
    // The toolbar goes before the dock, which is its parent.
    FreeAndNil(FToolbar);
    FreeAndNil(FDock);
}

// Builds the dock, then the toolbar inside it, and fixes the toolbar in place: no dragging,
// floating, customizing or caption, stretched along the dock.
void TSkCompoundItemsControl::CreateParts() {
    FDock = DockClassOf();
    FDock->SetParent(this);
    FDock->OnRequestDock = [this](TObject*, TTBCustomDockableWindow* Bar, bool& Accept) {
        // Refuses any bar but the container's own. FToolbar is assigned before SetCurrentDock, so
        // its own request can match.
        Accept = FToolbar && Bar == FToolbar;
    };
    FToolbar = ToolbarClassOf();
    FToolbar->SetCompoundToolbar(true);
    FToolbar->SetParent(FDock);
    FToolbar->SetCurrentDock(FDock);
    FToolbar->SetName(Name() + L"Toolbar");
    FToolbar->SetCustomizable(false);
    FToolbar->SetBorderStyle(bsNone);
    FToolbar->SetDockMode(dmCannotFloatOrChangeDocks);
    FToolbar->SetDragHandleStyle(dhNone);
    FToolbar->SetStretch(true);
    FToolbar->SetShrinkMode(tbsmNone);
    FToolbar->SetShowCaption(false);
}

// Despite the name, this returns a new dock owned by the container, not a class. ToolbarClassOf
// does the same for the toolbar.
TSkDock* TSkCompoundItemsControl::DockClassOf() { return new TSkDock(this); }

TSkToolbar* TSkCompoundItemsControl::ToolbarClassOf() { return new TSkToolbar(this); }

// Needs the toolbar, so it must not be called before CreateParts.
TTBCustomItem* TSkCompoundItemsControl::ItemTree() { return FToolbar->Items(); }

// Once loading is done, moves the controls of the control items into the toolbar, where their
// items are shown.
void TSkCompoundItemsControl::Loaded() {
    TSkCustomContainer::Loaded();
    TTBCustomItem* Tree = ItemTree();
    for (int32_t I = 0; I < Tree->Count(); ++I) {
        auto* ControlItem = dynamic_cast<TTBControlItem*>(Tree->Items(I));
        if (ControlItem && ControlItem->Control() && ControlItem->Control()->Parent() != FToolbar)
            ControlItem->Control()->SetParent(FToolbar);
    }
}

void TSkCompoundItemsControl::SetName(const String& NewName) {
    TSkCustomContainer::SetName(NewName);
    // The toolbar's name follows the container's, Bar1 giving Bar1Toolbar, but only if the
    // inherited call really took the new name. The container can also be named before its parts
    // exist.
    if (Name() == NewName && FToolbar) FToolbar->SetName(NewName + L"Toolbar");
}

// Reports the children in three steps: the toolbar's items, the controls those items hold, and the
// controls lying directly on the container.
void TSkCompoundItemsControl::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
    TTBCustomItem* Tree = ItemTree();
    Tree->GetChildren(Proc, Root);
    for (int32_t I = 0; I < Tree->Count(); ++I) {
        auto* ControlItem = dynamic_cast<TTBControlItem*>(Tree->Items(I));
        // Controls whose parent is the container itself are left to the last loop, so none is
        // reported twice.
        if (ControlItem && ControlItem->Control() && ControlItem->Control()->Parent() != this)
            Proc(ControlItem->Control());
    }
    // A windowed control streams the children its root owns.
    for (int32_t I = 0; I < ControlCount(); ++I)
        if (Controls(I)->Owner() == Root) Proc(Controls(I));
}

// ---- TSkCompoundBar -----------------------------------------------------------------------

TSkCompoundBar::TSkCompoundBar(TComponent* AOwner) : TSkCompoundItemsControl(AOwner, TDeferParts{}) {
    // Called here and not in the base constructor, so that this class's CreateParts runs.
    CreateParts();
}

TSkCompoundBar::TSkCompoundBar(TComponent* AOwner, TDeferParts) : TSkCompoundItemsControl(AOwner, TDeferParts{}) {}

void TSkCompoundBar::CreateParts() {
    TSkCompoundItemsControl::CreateParts();
    // Takes the dock's starting height; from then on the OnResize handler below keeps the two
    // equal.
    SetHeight(FDock->Height());
    FDock->OnDrawBackground = [this](TObject*, TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                     bool& PaintDefault) { DrawDockBackground(ACanvas, ARect, PaintStage, PaintDefault); };
    FDock->OnResize = [this](TObject*) { DockResized(); };
    // The dock's background shows through the toolbar.
    FToolbar->OnDrawBackground = [](TObject*, TCanvas*, const TRect&, TSkPaintStage PaintStage, bool& PaintDefault) {
        if (PaintStage == pstPrePaint) PaintDefault = false;
    };
}

TCustomImageList* TSkCompoundBar::Images() const { return FToolbar ? FToolbar->Images() : nullptr; }

// The image list is kept by the toolbar alone, so a value set while there is no toolbar is
// dropped.
void TSkCompoundBar::SetImages(TCustomImageList* Value) {
    if (FToolbar) FToolbar->SetImages(Value);
}

void TSkCompoundBar::NotifyDrawDockBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                              bool& PaintDefault) {
    if (OnDrawDockBackground) OnDrawDockBackground(this, ACanvas, ARect, PaintStage, PaintDefault);
}

void TSkCompoundBar::DockResized() {
    // The comparison ends the exchange when setting the bar's height makes the dock resize again.
    if (Height() != FDock->Height()) SetHeight(FDock->Height());
}

void TSkCompoundBar::DrawDockBackground(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage,
                                        bool& PaintDefault) {
    if (PaintStage != pstPrePaint) return;
    ACanvas->Brush()->SetColor(clBtnFace);
    // Only the answer to the pre-paint notice goes back to the dock. Default is set to true again
    // for the second notice, whose answer is not used.
    bool Default = true;
    NotifyDrawDockBackground(ACanvas, ARect, pstPrePaint, Default);
    PaintDefault = Default;
    Default = true;
    NotifyDrawDockBackground(ACanvas, ARect, pstPostPaint, Default);
}

// ---- TSkButtonOptions ---------------------------------------------------------------------

TSkButtonOptions::TSkButtonOptions(TWinControl* AParent) : FParentControl(AParent) {
    // The toolbar is fetched once, so the options must be created after the parent's CreateParts.
    // With another kind of parent it stays null, and the members that use it do nothing or return
    // -1.
    if (auto* Compound = dynamic_cast<TSkCompoundItemsControl*>(AParent)) FToolbar = Compound->FToolbar;
    SetTitleBarMaxSize(21);
}

int32_t TSkButtonOptions::TitleBarMaxSize() const { return FToolbar ? FToolbar->MaxSize() : -1; }

void TSkButtonOptions::SetTitleBarMaxSize(int32_t Value) {
    if (FToolbar) FToolbar->SetMaxSize(Value);
}

// The flag is stored even before the items exist. Once the spacer is there, turning the caption
// off blanks its text but leaves FCaptionLabel unchanged for the next time.
void TSkButtonOptions::SetCaption(bool Value) {
    FCaption = Value;
    if (!FRightAlignSpacer) return;
    FRightAlignSpacer->SetCaption(Value ? FCaptionLabel : String());
    RefreshSpacerVisible();
}

void TSkButtonOptions::SetCaptionLabel(const String& Value) {
    if (FCaptionLabel == Value) return;
    FCaptionLabel = Value;
    if (FRightAlignSpacer) FRightAlignSpacer->SetCaption(Value);
}

// The value is kept even when the button has not been built, and BuildButtonItems applies it
// later. The spacer is checked again because its visibility depends on all three buttons.
void TSkButtonOptions::StoreButtonShown(bool& Field, bool Value, TSkItem* Button) {
    Field = Value;
    if (!Button) return;
    Button->SetVisible(Value);
    RefreshSpacerVisible();
}

void TSkButtonOptions::SetClose(bool Value) { StoreButtonShown(FClose, Value, FCloseButton); }

void TSkButtonOptions::SetMinimize(bool Value) { StoreButtonShown(FMinimize, Value, FMinimizeButton); }

void TSkButtonOptions::SetMaximize(bool Value) { StoreButtonShown(FMaximize, Value, FMaximizeButton); }

void TSkButtonOptions::StoreImageIndex(int32_t& Field, int32_t Value, std::initializer_list<TSkCustomItem*> Shown) {
    // Folds negative values into -1, the one value SetupButtonIcon tests for: -5 is stored as -1.
    Field = Value < 0 ? -1 : Value;
    for (TSkCustomItem* Item : Shown) SetupButtonIcon(Item);
}

void TSkButtonOptions::SetCaptionImageIndex(int32_t Value) {
    StoreImageIndex(FCaptionImageIndex, Value, {FRightAlignSpacer});
}

void TSkButtonOptions::SetCloseImageIndex(int32_t Value) { StoreImageIndex(FCloseImageIndex, Value, {FCloseButton}); }

void TSkButtonOptions::SetMinimizeImageIndex(int32_t Value) {
    StoreImageIndex(FMinimizeImageIndex, Value, {FMinimizeButton});
}

void TSkButtonOptions::SetMaximizeImageIndex(int32_t Value) {
    StoreImageIndex(FMaximizeImageIndex, Value, {FMaximizeButton});
}

void TSkButtonOptions::SetRestoreImageIndex(int32_t Value) {
    // Both buttons are refreshed, since either can be the one showing the restore glyph.
    StoreImageIndex(FRestoreImageIndex, Value, {FMinimizeButton, FMaximizeButton});
}

void TSkButtonOptions::ButtonImageHook(TObject*, TCanvas*, TSkSkinStatesType, TSkPaintStage, TCustomImageList*&,
                                       int32_t&, TRect&, bool&) {}

void TSkButtonOptions::ButtonItemDrawHook(TObject*, TCanvas*, const TRect&, const TSkMenuItemInfo&,
                                          TSkPaintStage PaintStage, bool& PaintDefault) {
    // With button borders off, skips the default item painting in the pre-paint stage.
    if (PaintStage == pstPrePaint && !FButtonBorders) PaintDefault = false;
}

// Adds the items from left to right: spacer, group for editable items, minimize, maximize, close.
// The flags set earlier decide which buttons start out visible.
void TSkButtonOptions::BuildButtonItems() {
    // Nothing can hold the items without a toolbar.
    if (!FToolbar) return;
    FRightAlignSpacer = new TSkRightAlignSpacerItem(nullptr);
    TSkFontSettings* Font = FRightAlignSpacer->FontSettings();
    Font->SetStyle(Font->Style() | fsBold);
    FRightAlignSpacer->SetWrapping(twEndEllipsis);
    FToolbar->Items()->Add(FRightAlignSpacer);
    FEditableItems = new TTBGroupItem(nullptr);
    FToolbar->Items()->Add(FEditableItems);
    // Pairs the address of each field with its flag, so that the loop fills the fields. The field
    // has to be set before PrepareButtonItem, because SetupButtonIcon recognises a button by
    // comparing it with these fields.
    for (auto [Button, Shown] : {std::pair{&FMinimizeButton, FMinimize}, std::pair{&FMaximizeButton, FMaximize},
                                 std::pair{&FCloseButton, FClose}}) {
        *Button = new TSkItem(nullptr);
        PrepareButtonItem(*Button);
        (*Button)->SetVisible(Shown);
    }
}

void TSkButtonOptions::RefreshSpacerVisible() {
    // The spacer stays as long as there is a caption or at least one button to push to the right.
    if (FRightAlignSpacer) FRightAlignSpacer->SetVisible(FCaption || FClose || FMaximize || FMinimize);
}

// Needs a toolbar, because it adds the button there. The three handlers capture this, so the
// options must outlive any drawing or click of the button.
void TSkButtonOptions::PrepareButtonItem(TSkCustomItem* B) {
    B->SetCustomWidth(17);
    B->SetCustomHeight(TitleBarMaxSize());
    B->SetDisplayMode(nbdmImageAndText);
    B->OnDrawImage = [this](TObject* Sender, TCanvas* ACanvas, TSkSkinStatesType State, TSkPaintStage PaintStage,
                            TCustomImageList*& AImageList, int32_t& AImageIndex, TRect& ARect, bool& PaintDefault) {
        ButtonImageHook(Sender, ACanvas, State, PaintStage, AImageList, AImageIndex, ARect, PaintDefault);
    };
    B->OnDrawItem = [this](TObject* Sender, TCanvas* ACanvas, const TRect& ARect, const TSkMenuItemInfo& ItemInfo,
                           TSkPaintStage PaintStage, bool& PaintDefault) {
        ButtonItemDrawHook(Sender, ACanvas, ARect, ItemInfo, PaintStage, PaintDefault);
    };
    B->OnClick = [this](TObject* Sender) { OptionButtonClick(Sender); };
    FToolbar->Items()->Add(B);
    // Hidden until the caller sets the visibility it wants.
    B->SetVisible(false);
    SetupButtonIcon(B);
}

// Chooses between a system glyph and a caller's image. It accepts null, so the setters can pass
// buttons that have not been built yet.
void TSkButtonOptions::SetupButtonIcon(TSkCustomItem* B) {
    if (!B) return;
    int32_t Glyph = -1, Index = -1;
    if (B == FRightAlignSpacer) {
        Index = FCaptionImageIndex;
    } else if (B == FCloseButton) {
        Glyph = 0;
        Index = FCloseImageIndex;
    } else if (B == FMaximizeButton || B == FMinimizeButton) {
        const bool Restore = ShowsRestoreGlyph(B);
        // Restore takes precedence over the button's own glyph: 3 for restore, otherwise 1 for
        // maximize and 2 for minimize.
        Glyph = Restore ? 3 : B == FMaximizeButton ? 1 : 2;
        Index = Restore ? FRestoreImageIndex : B == FMaximizeButton ? FMaximizeImageIndex : FMinimizeImageIndex;
    }
    // -1 means no custom image. The spacer has no system glyph, so its image index then becomes -1
    // as well.
    if (Index == -1) {
        B->SetImages(SystemGlyphImageList);
        B->SetImageIndex(Glyph);
    } else {
        // Clears the system glyph list set by an earlier pass, as a custom index does not refer to
        // it.
        B->SetImages(nullptr);
        B->SetImageIndex(Index);
    }
}

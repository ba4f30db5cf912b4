// The window-tree browser: every window of the session as a tree, with its
// class, title, handle, process and thread, its thread's keyboard layout and
// the executable it belongs to.
#pragma once

#include <memory>

#include "controls/PngSpeedButton.h"
#include "controls/Switch.h"
#include "frame/ExtCtrls.h"
#include "frame/ImageCollection.h"
#include "frame/Forms.h"
#include "frame/StdCtrls.h"
#include "skins/Item.h"
#include "vtree/StringTree.h"

// One row: a window as the walk read it.
struct TWinTree {
    String Title;      // at most 127 characters
    String ClassName;  // at most 127 characters; the desktop, dialog and task-switch classes by name
    HWND Handle = nullptr;
    uint32_t ProcessId = 0;
    uint32_t ThreadId = 0;
    String ISO639;        // upper case
    String ISO3166;       // upper case
    String LanguageName;  // of the thread's layout
    String FullPath;      // of the process's executable; empty when it cannot be read
};

// The class name a row shows for a window class: "#32769", "#32770" and
// "#32771" by what they are, any other unchanged.
String ShownClassName(const String& WindowClass);

class TfWinTree : public TForm {
public:
    explicit TfWinTree(TComponent* AOwner);
    ~TfWinTree() override;

    // Lists the windows under a "Desktop" root again, the root expanded.
    void ReloadTree();
    // Narrows the process name's edit where the window is narrower than
    // its design, so that it ends before the Close button.
    void FitBottomRow();

    TPanel* PanelTop;
    TPngSpeedButton* btnReload;
    TNvSwitch* swShowHiddenWindows;
    TLabel* lblShowHiddenWindows;
    TVirtualStringTree* vstWinTree;
    TPanel* PanelBottom;
    TLabel* lblWindowsClass;
    TButtonedEdit* edWindowsClass;
    TLabel* lblProcessName;
    TButtonedEdit* edProcessName;
    TSpeedButton* btnClose;

    // The tree's menu; each copy item copies its hint and shows it as its
    // caption.
    TSkPopupMenu* pmWinTree;
    TSkLabelItem* pml_CopyText;
    TSkItem* pmm_CopyToClipboard;
    TSkLabelItem* pml_CopyWindowClass;
    TSkItem* pmm_CopyToClipboard_Class;
    TSkLabelItem* pml_CopyProcessName;
    TSkItem* pmm_CopyToClipboard_Filename;
    TSkItem* pmm_ExpandAll;
    TSkItem* pmm_CollapseAll;
    TSkItem* pmm_Update;
    // "refresh" and "content_copy", 20 pixels, from the data module's icons.
    TVirtualImageList* VIL_Images;

    // The executables of the rows of the last reload, sorted, each once.
    TStringList* FullPaths() const { return FFullPaths.get(); }

    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void pmm_ExpandAllClick(TObject* Sender);
    // Leaves the root expanded.
    void pmm_CollapseAllClick(TObject* Sender);
    // Either edit's button: its whole text selected and on the clipboard.
    void edWindowsClassRightButtonClick(TObject* Sender);
    // Sets the copy items from the focused cell and node.
    void pmWinTreePopup(TObject* Sender);
    void pmm_CopyToClipboardClick(TObject* Sender);

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    void CreateTopPanel();
    void CreateTree();
    void CreateBottomPanel();
    void CreatePopupMenu();
    TButtonedEdit* NewCopyEdit(TWinControl* Parent, int32_t Left);
    TSkItem* NewCopyItem(const String& Heading, TSkLabelItem*& Label);
    TSkItem* NewCommandItem(const String& Caption, const TNotifyEvent& Click);

    void vstWinTreeGetText(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, TVSTTextType TextType,
                           String& CellText);
    void vstWinTreeGetImageIndex(TBaseVirtualTree* Sender, PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column,
                                 bool& Ghosted, TImageIndex& ImageIndex);
    void vstWinTreeChange(TBaseVirtualTree* Sender, PVirtualNode Node);
    // The column whose text the first copy item offers for Node's row.
    TColumnIndex PopupColumn(PVirtualNode Node);

    // Adds First and its next siblings, each with its children, under
    // Parent (nil: the top level).
    void AddWindows(PVirtualNode Parent, HWND First);
    void AddWindow(PVirtualNode Parent, HWND Window);

    std::unique_ptr<TStringList> FFullPaths;
};

// Nil until the browser is first opened; freed with the settings window.
extern TfWinTree* fWinTree;

// Creates the browser, owned by Owner (nil for none), unless it exists, and
// shows it.
void ShowWinTree(TComponent* Owner);

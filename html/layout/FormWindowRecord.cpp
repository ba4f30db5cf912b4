// The windowed control of a form element where there is no paint panel:
// its state kept as a window would keep it, without a window.
#include "html/layout/FormWindows.h"

#include <algorithm>
#include <vector>

namespace {

// Setters store a value and getters answer from it; nothing is drawn or focused, and SetChecked is
// the one method that runs a handler. The list state is spread over FItems, FSelected and
// FItemIndex, which SetItems and SetItemIndex keep in step.
class TFormWindowRecord : public IFormControlWindow {
public:
    explicit TFormWindowRecord(TFormWindowKind Kind) : FKind(Kind) {}

    TFormWindowKind Kind() const override { return FKind; }
    int32_t Left() const override { return FBounds.left; }
    void SetLeft(int32_t Value) override { FBounds.left = Value; }
    int32_t Top() const override { return FBounds.top; }
    void SetTop(int32_t Value) override { FBounds.top = Value; }
    // The right and bottom of FBounds hold sizes, not edges, so moving the control leaves its size
    // alone: at left 10 with width 50, right is 50, not 60. FBounds must not be passed on as an
    // ordinary rectangle.
    int32_t Width() const override { return FBounds.right; }
    void SetWidth(int32_t Value) override { FBounds.right = Value; }
    int32_t Height() const override { return FBounds.bottom; }
    void SetHeight(int32_t Value) override { FBounds.bottom = Value; }
    // A record has no frame.
    void SetClientHeight(int32_t Value) override { SetHeight(Value); }
    // The system's width at 96 pixels per inch.
    int32_t VerticalScrollBarWidth() const override { return 17; }
    int32_t TabOrder() const override { return FTabOrder; }
    void SetTabOrder(int32_t Value) override { FTabOrder = Value; }
    bool TabStop() const override { return FTabStop; }
    void SetTabStop(bool Value) override { FTabStop = Value; }
    bool Visible() const override { return FVisible; }
    void Show() override { FVisible = true; }
    void Hide() override { FVisible = false; }
    bool Enabled() const override { return FEnabled; }
    void SetEnabled(bool Value) override { FEnabled = Value; }
    // Nothing takes the focus without a window.
    bool Focused() const override { return false; }
    bool CanFocus() const override { return false; }
    void SetFocus() override {}
    void SetEvents(const TFormWindowEvents& Events) override { FEvents = Events; }
    String Text() const override { return FText; }
    // No handler runs and FMaxLength is not applied: the limit is for typing, so a longer text set
    // by the program is kept whole.
    void SetText(const String& Value) override { FText = Value; }
    void SetFont(ThtFont&) override {}
    TColor Color() const override { return FColor; }
    void SetColor(TColor Value) override {
        // clNone is no colour to store; the record keeps the one it has, clWindow at first.
        if (Value != clNone) FColor = Value;
    }
    ThtStyleElements StyleElements() const override { return FStyleElements; }
    void SetStyleElements(ThtStyleElements Value) override { FStyleElements = Value; }
    bool Border() const override { return FBorder; }
    void SetBorder(bool Value) override { FBorder = Value; }
    bool ReadOnly() const override { return FReadOnly; }
    void SetReadOnly(bool Value) override { FReadOnly = Value; }
    int32_t MaxLength() const override { return FMaxLength; }
    void SetMaxLength(int32_t Value) override { FMaxLength = Value; }
    Char PasswordChar() const override { return FPasswordChar; }
    void SetPasswordChar(Char Value) override { FPasswordChar = Value; }
    String TextHint() const override { return FTextHint; }
    void SetTextHint(const String& Value) override { FTextHint = Value; }
    void Select(int32_t, int32_t) override {}
    void SetWordWrap(bool) override {}
    // Without a width to wrap at, the lines are those of the text.
    int32_t LineCount() const override { return static_cast<int32_t>(Lines().size()); }
    String Line(int32_t Index) const override {
        // The text is split again on each call, so the lines follow SetText without a cache to
        // refresh. An index outside them gives an empty string.
        const std::vector<String> All = Lines();
        return Index >= 0 && Index < static_cast<int32_t>(All.size()) ? All[static_cast<size_t>(Index)] : String();
    }
    bool Checked() const override { return FChecked; }
    void SetChecked(bool Value) override {
        // Setting the state it already has runs nothing, so a click handler that sets the same
        // state again does not call itself without end.
        if (FChecked == Value) return;
        // Stored before OnClick runs, so that the handler reads the new state from Checked().
        FChecked = Value;
        if (FKind == fwRadioButton) {
            // A radio button's tab stop follows its state, and losing the check is no click, so
            // OnClick is skipped then. A check box clicks both ways and keeps its tab stop.
            FTabStop = Value;
            if (!Value) return;
        }
        if (FEvents.OnClick) FEvents.OnClick(this);
    }
    void SetItems(const std::vector<String>& Items) override {
        FItems = Items;
        // One flag per item, so an index that passes IsItem is valid for FSelected as well as
        // FItems. The chosen and top indexes go back to their start because they referred to the
        // old items.
        FSelected.assign(Items.size(), false);
        FItemIndex = -1;
        FTopIndex = 0;
    }
    int32_t ItemCount() const override { return static_cast<int32_t>(FItems.size()); }
    String Item(int32_t Index) const override { return IsItem(Index) ? FItems[static_cast<size_t>(Index)] : String(); }
    int32_t ItemIndex() const override { return FItemIndex; }
    void SetItemIndex(int32_t Value) override {
        FItemIndex = IsItem(Value) ? Value : -1;
        // With multiple selection only the focused item moves and the flags stay. Otherwise they
        // are rebuilt to match: of 4 items, index 2 leaves just the third selected, while index 9
        // becomes -1 and leaves none.
        if (FMultiSelect) return;
        FSelected.assign(FItems.size(), false);
        if (FItemIndex >= 0) FSelected[static_cast<size_t>(FItemIndex)] = true;
    }
    bool Selected(int32_t Index) const override { return IsItem(Index) && FSelected[static_cast<size_t>(Index)]; }
    void SetSelected(int32_t Index, bool Value) override {
        if (!IsItem(Index)) return;
        // In a single selection, selecting an item replaces the chosen one, and deselecting counts
        // just for the chosen item. With item 1 chosen, deselecting item 3 changes nothing and
        // deselecting item 1 leaves none chosen.
        if (FMultiSelect)
            FSelected[static_cast<size_t>(Index)] = Value;
        else if (Value || FItemIndex == Index)
            SetItemIndex(Value ? Index : -1);
    }
    int32_t TopIndex() const override { return FTopIndex; }
    // The inner max keeps the upper bound from falling to -1 for an empty list, as std::clamp
    // needs bounds in order. With 5 items, 9 becomes 4; with none, any value becomes 0.
    void SetTopIndex(int32_t Value) override { FTopIndex = std::clamp(Value, 0, std::max(0, ItemCount() - 1)); }
    bool MultiSelect() const override { return FMultiSelect; }
    void SetMultiSelect(bool Value) override { FMultiSelect = Value; }

private:
    bool IsItem(int32_t Index) const { return Index >= 0 && Index < ItemCount(); }
    std::vector<String> Lines() const {
        std::vector<String> Result;
        // Only CR LF ends a line; a lone LF stays in it. An empty text has no lines, and a final
        // CR LF adds none: "A", CR LF gives one line, while "A", CR LF, CR LF, "B" gives three,
        // the middle one empty.
        for (size_t Start = 0; Start < FText.size();) {
            const size_t End = FText.find(L"\r\n", Start);
            Result.push_back(FText.substr(Start, End == String::npos ? String::npos : End - Start));
            Start = End == String::npos ? FText.size() : End + 2;
        }
        return Result;
    }

    TFormWindowKind FKind;
    TRect FBounds{0, 0, 0, 0};  // left, top, width, height
    int32_t FTabOrder = -1;
    bool FTabStop = true;
    bool FVisible = true;
    bool FEnabled = true;
    // Empty until SetEvents, which is why SetChecked tests OnClick before calling it.
    TFormWindowEvents FEvents;
    String FText;
    bool FBorder = true;
    bool FReadOnly = false;
    int32_t FMaxLength = 0;
    Char FPasswordChar = 0;
    String FTextHint;
    bool FChecked = false;
    TColor FColor = clWindow;
    ThtStyleElements FStyleElements{htseFont, htseClient, htseBorder};
    std::vector<String> FItems;
    std::vector<bool> FSelected;  // per item
    int32_t FItemIndex = -1;
    int32_t FTopIndex = 0;
    bool FMultiSelect = false;
};

}  // namespace

std::unique_ptr<IFormControlWindow> CreateFormWindowRecord(TFormWindowKind Kind) {
    // The caller owns the record and may delete it through the interface, whose destructor is
    // virtual.
    return std::make_unique<TFormWindowRecord>(Kind);
}

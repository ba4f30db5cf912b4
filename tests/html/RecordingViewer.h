// A viewer for the document's and the parser's tests: it records what
// they ask of it and answers as a viewer without a visual style would.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "html/layout/Document.h"

// A viewer is a TObject as well, the sender of the parser's events.
class TRecordingViewer : public TObject, public IHtmlViewer {
public:
    // Keeps no time: SetEnabled and SetInterval only store their values, so nothing fires until a
    // test calls OnTimer itself. A new timer is disabled, whatever interval it was created with.
    class TTimer : public IHtmlTimer {
    public:
        bool Enabled() const override { return FEnabled; }
        void SetEnabled(bool Value) override { FEnabled = Value; }
        uint32_t Interval() const override { return FInterval; }
        void SetInterval(uint32_t Value) override { FInterval = Value; }

        bool FEnabled = false;
        uint32_t FInterval = 0;
        TNotifyEvent OnTimer;
    };
    class TTabControl : public IHtmlTabControl {
    public:
        void SetTabOrder(int32_t Value) override { TabOrder = Value; }
        void SetLink(TFontObj* Value) override { Link = Value; }
        TFontObj* Link = nullptr;
        // Stays -1 until SetTabOrder is called, so a test can tell a control that was never given
        // a place from one placed at 0.
        int32_t TabOrder = -1;
    };

    void htProgress(int32_t Percent) override { Reports.push_back(Percent); }
    // Both results are reset, so a stream or path the caller had put in them beforehand doesn't
    // come back as an answer.
    void htStreamRequest(String&, TStream*& Stream, String& PathOfUrl) override {
        Stream = nullptr;
        PathOfUrl.clear();
    }
    void htStreamRequested(const String&, TStream*) override {}
    void SetCodePage(int32_t Value) override { CodePages.push_back(Value); }
    int32_t MarginWidth() const override { return FMarginWidth; }
    int32_t MarginHeight() const override { return FMarginHeight; }
    // True exactly while a test has set OnObjectTag. Ask this before calling ObjectTag, which
    // calls the function unchecked: an empty std::function throws std::bad_function_call.
    bool HandlesObjectTags() const override { return static_cast<bool>(OnObjectTag); }
    void ObjectTag(ThvPanel* Panel, const TStringList& Attributes, const TStringList& Params,
                   bool& WantPanel) override {
        OnObjectTag(Panel, Attributes, Params, WantPanel);
    }
    TColor ThemedColor(TColor AColor, ThtStyleElement) const override { return AColor; }
    TColor ThemedColorToRGB(TColor AColor, ThtStyleElement) const override { return AColor; }
    TTablePartRec* TablePartRec() const override { return FTablePartRec; }
    // Stores the bare pointer and doesn't delete the one it replaces, so the record's lifetime is
    // left to whoever set it.
    void SetTablePartRec(TTablePartRec* Value) override { FTablePartRec = Value; }
    void InvalidatePaintPanel() override { ++Invalidations; }
    bool ShowFocusRect() const override { return true; }
    std::unique_ptr<IHtmlTimer> CreateTimer(uint32_t Interval, TNotifyEvent OnTimer) override {
        auto Timer = std::make_unique<TTimer>();
        Timer->FInterval = Interval;
        Timer->OnTimer = std::move(OnTimer);
        // The bare pointer has to be taken before the return moves ownership to the caller. The
        // list is never pruned, so an entry dangles once its owner destroys the timer.
        Timers.push_back(Timer.get());
        return Timer;
    }
    std::unique_ptr<IHtmlTabControl> CreateTabControl(TFontObj* Link) override {
        auto Control = std::make_unique<TTabControl>();
        Control->Link = Link;
        // Kept under the same terms as the timers: valid only while the caller holds the control.
        TabControls.push_back(Control.get());
        return Control;
    }

    // Keeps the URL alone; the other parts of the target are not recorded.
    void ActivateLink(const TUrlTarget& Link) override { ActivatedLinks.push_back(Link.URL); }
    bool LeftButtonDown() const override { return ButtonDown; }
    TRect PaintPanelClientRect() const override { return {0, 0, 640, 480}; }
    // Names expand as the test's table says, else stay as they are.
    String HtmlExpandFilename(const String& Filename, const String&) override {
        // Recorded before the lookup, so the list holds the names as they were asked for, in order
        // and with repeats, not what they expanded to.
        ExpandedNames.push_back(Filename);
        return ExpandName ? ExpandName(Filename) : Filename;
    }
#ifdef _WIN32
    // The module of the running test program, so resources are looked up among those compiled into
    // it.
    HINSTANCE ResourceInstance() const override { return GetModuleHandleW(nullptr); }
#endif
    TWinControl* PaintPanel() const override { return Panel; }
    bool ShowingOnScreen() const override { return true; }
    const String& CurrentFile() const override { return FCurrentFile; }
#ifdef _WIN32
    // Makes no frames, and draws nothing for them.
    IFrameViewer* CreateIFrameControl() override { return nullptr; }
    void Draw(TCanvas*, int32_t, int32_t, int32_t, int32_t) override {}
    int32_t VScrollBarPosition() const override { return 0; }
#endif
    // Every call is recorded, those with null too. A null palette gets the viewer's own address
    // back, and any other gets null: a call with null followed by one with its result leaves
    // {null, this} in SelectedPalettes.
    void* SelectCanvasPalette(TCanvas*, void* Palette) override {
        SelectedPalettes.push_back(Palette);
        return Palette ? nullptr : this;  // "this" stands for the canvas's own palette
    }
    void ControlMouseMove(TObject* Sender, TShiftState, int X, int Y) override {
        // The shift state is dropped and the position kept as given. Sender is a bare pointer,
        // good for comparing even when the object may be gone.
        MouseMoves.push_back({Sender, X, Y});
    }
    // Key comes by reference but is left as it was, so to the caller the key looks unhandled.
    void FormControlKeyDown(uint16_t& Key, TShiftState) override { KeysDown.push_back(Key); }

    // The host's OBJECT event; none by default.
    std::function<void(ThvPanel* Panel, const TStringList& Attributes, const TStringList& Params, bool& WantPanel)>
        OnObjectTag;
    std::function<String(const String&)> ExpandName;
    std::vector<String> ExpandedNames;
    std::vector<int32_t> Reports;
    std::vector<int32_t> CodePages;
    int32_t FMarginWidth = 0, FMarginHeight = 0;
    std::vector<String> ActivatedLinks;
    std::vector<void*> SelectedPalettes;
    struct TMouseMove {
        TObject* Sender;
        int X, Y;
    };
    std::vector<TMouseMove> MouseMoves;
    std::vector<uint16_t> KeysDown;
    bool ButtonDown = false;
    int32_t Invalidations = 0;
    TWinControl* Panel = nullptr;  // a test's window, where one is needed
    String FCurrentFile;
    TTablePartRec* FTablePartRec = nullptr;
    std::vector<TTimer*> Timers;             // owned by the document
    std::vector<TTabControl*> TabControls;  // owned by the link runs
};

// A dockable window of a fixed content size and the forms the dock tests
// put docks on.
#pragma once

#include <memory>

#include "frame/Forms.h"
#include "toolbar/Dock.h"

// A dockable window whose content is Content pixels, that shrinks (by its
// ShrinkMode) to MinimumShrink pixels along a row, and that answers
// CM_DIALOGKEY with DialogKeyAnswer.
class TTestBar : public TTBCustomDockableWindow {
public:
    explicit TTestBar(TComponent* AOwner, TPoint AContent = {40, 20})
        : TTBCustomDockableWindow(AOwner), Content(AContent) {}

    TPoint Content;
    int32_t MinimumShrink = 0;
    TTBShrinkMode ShrinkMode = tbsmNone;
    LRESULT DialogKeyAnswer = 0;
    int DialogKeys = 0;
    using TTBCustomDockableWindow::FInsertRowBefore;

protected:
    TPoint ComputeContentSize(bool, TTBDockKind, bool, TTBDock*) override { return Content; }
    void ContentBaseSize(TPoint& Size) override { Size = Content; }
    void MinimumShrinkSize(int32_t& Size) override { Size = MinimumShrink; }
    TTBShrinkMode ShrinkModeOf() override { return ShrinkMode; }
    void Dispatch(TMessage& Message) override {
        if (Message.Msg != CM_DIALOGKEY) return TTBCustomDockableWindow::Dispatch(Message);
        ++DialogKeys;
        Message.Result = DialogKeyAnswer;
    }
};

// A borderless form whose client area is Width x Height at the screen's
// top left, with a dock at Position; its windows are made on demand.
struct TDockForm {
    explicit TDockForm(int Width = 300, int Height = 200, TTBDockPosition Position = dpTop) {
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(0, 0, Width, Height);
        Form->HandleNeeded();
        Dock = new TTBDock(Form.get());
        Dock->SetPosition(Position);
        Dock->SetParent(Form.get());
    }

    TTestBar* AddBar(TPoint Content = {40, 20}) {
        auto* Bar = new TTestBar(Form.get(), Content);
        Bar->SetCurrentDock(Dock);
        return Bar;
    }

    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TTBDock* Dock;
};

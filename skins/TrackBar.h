// The skinned track bar: the system's track bar, painted through its custom
// draw notifications in the control's skin type.
#pragma once

#include <functional>

#include "frame/ComCtrls.h"
#include "skins/Skins.h"

// Where ticks are drawn; tmxCenter draws them across the channel.
enum TSkTickMark : uint8_t { tmxBottomRight, tmxTopLeft, tmxBoth, tmxCenter };

// Before each tick, at X, Y; clearing PaintDefault leaves the tick out.
using TSkDrawPosEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, int32_t X, int32_t Y, bool& PaintDefault)>;

class TSkTrackBar : public TTrackBar {
public:
    explicit TSkTrackBar(TComponent* AOwner);
    ~TSkTrackBar() override;

    TSkTickMark TickMarks() const { return FTickMarks; }
    // The window is made anew also when the system's tick marks stay the
    // same (tmxBoth and tmxCenter).
    void SetTickMarks(TSkTickMark Value);

    // The channel in client coordinates, also for a vertical bar.
    TRect ChannelRect();
    TRect ThumbRect();
    // 0 normal, 2 hot (the mouse over the thumb; under the Windows theme
    // also a focused bar), 3 held by the mouse.
    int32_t GetThumbState();
    // Makes the control repaint everything.
    void InvalidateBackground();

    TSkDrawEvent OnDrawChannel;
    TSkDrawPosEvent OnDrawChannelTicks;
    TSkDrawEvent OnDrawThumb;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;

    virtual bool DoDrawChannel(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage);
    virtual bool DoDrawChannelTicks(TCanvas* ACanvas, int32_t X, int32_t Y);
    virtual bool DoDrawThumb(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage);
    // The ends long, the system's ticks between them short.
    virtual void DrawTicks(TCanvas* ACanvas);

private:
    void CNNotify(TMessage& Message);
    // The result of the item stage of custom draw for Item.
    LRESULT PaintItem(TCanvas* ACanvas, DWORD_PTR Item);
    void PaintChannel(TCanvas* ACanvas);
    bool Vertical() const { return Orientation() == trVertical; }
    bool HasThumb() const;

    TSkTickMark FTickMarks = tmxBottomRight;
    bool FCanDrawChannelSelection = false;
};

enum TSkTrackBarPart : uint8_t { tbpThumb = 2, tbpChannel = 3 };

// The thumb or the channel (with the selection) in AControl's skin type.
void PaintTrackBarPart(TWinControl* AControl, TCanvas* ACanvas, const TRect& ARect, TSkTrackBarPart Part,
                       bool Vertical, bool ChannelSelection, int32_t ThumbState, TSkTickMark TickMarks, int32_t Min,
                       int32_t Max, int32_t SelStart, int32_t SelEnd, int32_t PPI);
// The selection SelStart..SelEnd of Min..Max inside the channel ARect, along
// the bar's axis.
void PaintTrackBarSelection(TWinControl* AControl, TCanvas* ACanvas, const TRect& ARect, bool Vertical,
                            bool ChannelSelection, int32_t Min, int32_t Max, int32_t SelStart, int32_t SelEnd);

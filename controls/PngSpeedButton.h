// A speed button whose glyph is a PNG picture, drawn with full alpha and
// with the disabled looks when the button is disabled.
#pragma once

#include <memory>

#include "PngFunctions.h"
#include "frame/Buttons.h"

class TPngSpeedButton : public TSpeedButton {
public:
    explicit TPngSpeedButton(TComponent* AOwner);

    // Never nullptr: an empty picture when there is none.
    TPngImage* PngImage() const { return FPngImage.get(); }
    // Takes a copy (nullptr: an empty picture); the copy's gamma chunk goes,
    // so that no gamma correction changes its colours.
    void SetPngImage(TPngImage* Value);
    TPngOptions PngOptions() const { return FPngOptions; }
    void SetPngOptions(TPngOptions Value);

    void Loaded() override;

protected:
    void Paint() override;
    // An empty picture, or one taken from the action before, follows the
    // image the action names in its action list's images.
    void ActionChange(TObject* Sender, bool CheckDefaults) override;

private:
    // A glyph of the picture's size in the button face's colour, so that the
    // button leaves room for the picture.
    void SetBlankGlyph();

    std::unique_ptr<TPngImage> FPngImage;
    TPngOptions FPngOptions{pngBlendOnDisabled};
    bool FImageFromAction = false;
};

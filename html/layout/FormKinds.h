// The form controls of INPUT elements other than radio buttons and
// pictures, of TEXTAREA and of hidden fields: single-line edits, push
// buttons, text areas, check boxes and hidden fields.
#pragma once

#include <cstdint>
#include <memory>

#include "html/layout/Objects.h"

#ifdef _WIN32
#include "frame/Graphics.h"
#endif

// A control whose element has a TYPE, kept lower-cased.
class TTypedFormControlObj : public TFormControlObj {
public:
    TTypedFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TTypedFormControlObj(TCellBasic* Parent, const TTypedFormControlObj& Source)
        : TFormControlObj(Parent, Source), FInputType(Source.FInputType) {}

    const String& InputType() const { return FInputType; }

protected:
    String FInputType;
};

// A control the user types text into: MAXLENGTH, PLACEHOLDER, SPELLCHECK.
class TEditBaseFormControlObj : public TTypedFormControlObj {
public:
    TEditBaseFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TEditBaseFormControlObj(TCellBasic* Parent, const TEditBaseFormControlObj& Source)
        : TTypedFormControlObj(Parent, Source),
          FPlaceholder(Source.FPlaceholder),
          FSpellCheck(Source.FSpellCheck),
          FMaxLength(Source.FMaxLength),
          EnterContents(Source.EnterContents) {}

    const String& Placeholder() const { return FPlaceholder; }
    bool SpellCheck() const { return FSpellCheck; }
    // The characters the user may enter; 0, no limit, for a MAXLENGTH
    // below 1 or none.
    int32_t MaxLength() const { return FMaxLength; }
    String Text() const { return TheControl()->Text(); }
    void SetText(const String& Value) { TheControl()->SetText(Value); }
    void RememberContents() override { EnterContents = Text(); }
    void NotifyIfChanged() override { NotifyIfTextChanged(); }

protected:
    // The control's text (line by line for a memo) as the user left it;
    // nothing and no event when it equals what was there on entry.
    void NotifyIfTextChanged();

    String FPlaceholder;
    bool FSpellCheck = true;
    int32_t FMaxLength = 0;
    String EnterContents;  // the text remembered on entry
};

// A single-line edit: INPUT of type text, password, file or any type not
// taken by another kind.
class TEditFormControlObj : public TEditBaseFormControlObj {
public:
    TEditFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TEditFormControlObj(TCellBasic* Parent, const TEditFormControlObj& Source)
        : TEditBaseFormControlObj(Parent, Source), tmAveCharWidth(Source.tmAveCharWidth), EditSize(Source.EditSize) {}
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    // The text as the edit shows it: a password as its mask characters.
    String ShownText() const;

    // A CSS background colours the edit.
    void ProcessProperties(const TProperties* Prop) override;
    bool GetSubmission(int32_t Index, String& S) override;
    void ResetToValue() override { SetText(FValue); }
    void SetData(int32_t, const String& V) override { SetText(V); }
    // At least a line of text high; as wide as the CSS says, else as
    // EditSize average characters and the frame.
    void SetHeightWidth(ThtMeasuringCanvas* Canvas) override;
#ifdef _WIN32
    // A print copy prints the edit's box and the text it shows.
    void DrawInline1(TCanvas* Canvas, int32_t X1, int32_t Y1) override;
#endif

    int32_t tmAveCharWidth = 0;  // of the element's font
    int32_t EditSize = 15;       // the width in characters: SIZE
};

// What a push button does when clicked.
enum class TWhichType { Submit, ResetB, Button, Browse };

// A push button: submit, reset, plain, and the browse button of a file input.
class TButtonFormControlObj : public TTypedFormControlObj {
public:
    TButtonFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TButtonFormControlObj(TCellBasic* Parent, const TButtonFormControlObj& Source)
        : TTypedFormControlObj(Parent, Source), Which(Source.Which) {}
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    // The click event, then the button's work: reset, submit or browse.
    void ButtonClick(IFormControlWindow* Sender);
    // A line of text and a margin high, the caption and a margin wide,
    // unless the CSS gives more height or a width.
    void SetHeightWidth(ThtMeasuringCanvas* Canvas) override;
#ifdef _WIN32
    // A print copy prints a picture of the live button; on a monochrome
    // device, when the document prints black, a raised box and the caption.
    void DrawInline1(TCanvas* Canvas, int32_t X1, int32_t Y1) override;
#endif

    TWhichType Which = TWhichType::Button;
    TEditFormControlObj* MyEdit = nullptr;  // a browse button's edit
#ifdef _WIN32
    std::unique_ptr<TBitmap> PaintBitmap;  // the live button's picture, made on the first print
#endif
};

enum ThtWrap { wrOff, wrSoft, wrHard };

// A TEXTAREA: a memo of Rows lines of Cols characters.
class TTextAreaFormControlObj : public TEditBaseFormControlObj {
public:
    TTextAreaFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TTextAreaFormControlObj(TCellBasic* Parent, const TTextAreaFormControlObj& Source)
        : TEditBaseFormControlObj(Parent, Source),
          Wrap(Source.Wrap),
          Rows(Source.Rows),
          Cols(Source.Cols),
          TheText(Source.TheText) {}
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;


    // Appends S to the initial text.
    virtual void AddStr(const String& S) { TheText += S; }
    // The displayed line Index.
    String GetLine(int32_t Index) const { return TheControl()->Line(Index); }

    void ProcessProperties(const TProperties* Prop) override;
    // With hard wrapping the lines as displayed, joined by CR LF.
    bool GetSubmission(int32_t Index, String& S) override;
    // The initial text, the caret at its start.
    void ResetToValue() override;
    void SetData(int32_t, const String& V) override { SetText(V); }
    void SetHeightWidth(ThtMeasuringCanvas* Canvas) override;
#ifdef _WIN32
    // A print copy prints the memo's box and its first Rows displayed lines.
    void DrawInline1(TCanvas* Canvas, int32_t X1, int32_t Y1) override;
#endif

    ThtWrap Wrap = wrSoft;
    int32_t Rows = 5;
    int32_t Cols = 30;
    String TheText;  // the initial text
};

// A check box; its state changes run its click handler, as a user's do.
class TCheckBoxFormControlObj : public TFormControlObj {
public:
    TCheckBoxFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TCheckBoxFormControlObj(TCellBasic* Parent, const TCheckBoxFormControlObj& Source)
        : TFormControlObj(Parent, Source), WasChecked(Source.WasChecked), IsChecked(Source.IsChecked) {}
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    bool Checked() const { return TheControl()->Checked(); }
    void SetChecked(bool Value) { TheControl()->SetChecked(Value); }

    bool GetSubmission(int32_t Index, String& S) override;
    void ResetToValue() override { SetChecked(IsChecked); }
    void SetDataInit() override { SetChecked(false); }
    // Checks the box when V is its value, ignoring case.
    void SetData(int32_t, const String& V) override;
    void RememberContents() override { WasChecked = Checked(); }
    void NotifyIfChanged() override;
    void SetHeightWidth(ThtMeasuringCanvas* Canvas) override;
#ifdef _WIN32
    // On the screen a focused box gets a focus frame (as the viewer's
    // options say); a print copy prints a sunken box and its tick.
    void DrawInline1(TCanvas* Canvas, int32_t X1, int32_t Y1) override;
#endif

    bool WasChecked = false;  // the state remembered on entry
    bool IsChecked = false;   // CHECKED is present
};

// A hidden field: a name and a value, no windowed control.
class THiddenFormControlObj : public TFormControlObj {
public:
    using TFormControlObj::TFormControlObj;
    THiddenFormControlObj(TCellBasic* Parent, const THiddenFormControlObj& Source) : TFormControlObj(Parent, Source) {}
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    bool Hidden() const override { return true; }
    bool GetSubmission(int32_t Index, String& S) override;
    void SetData(int32_t, const String& V) override { FValue = V; }
};

// Edits, buttons, text areas, check boxes and hidden fields of small parsed
// pages, on windowless records: the lines they submit, reset, restored
// values, and their sizes with good and bad SIZE, ROWS, COLS and MAXLENGTH.
#include <gtest/gtest.h>

#include <vector>

#include "html/layout/Lengths.h"
#include "tests/html/BlockPages.h"

namespace {

// Lays out small HTML pages and checks what their form controls submit, show, restore and measure,
// using windowless control records instead of real windows. A test builds its page with LayOut,
// then reaches the page's first form through Form() and that form's controls by position through
// Control(). Many expectations are lists of name=value lines, which Submission() takes from the
// form and Lines() copies out of a string list. The table tests lay out a new page for each row
// and fetch their controls again after it.
class FormKinds : public testing::Test, protected TBlockPage {
protected:
    THtmlForm& Form() { return *Document.HtmlFormList[0]; }
    template <class T>
    T& Control(int32_t Index) {
        // Index counts the entries of ControlList, so hidden fields, disabled controls and a file
        // input's browse button take a place too. The cast to a reference throws std::bad_cast for
        // a control of another kind, so a wrong index fails the test at once.
        return dynamic_cast<T&>(*Form().ControlList[Index]);
    }
    // The strings are copied, so the result outlives List; the SubmitForm handler below deletes
    // its list right after this call.
    std::vector<String> Lines(const TStringList& List) {
        std::vector<String> Result;
        for (int32_t I = 0; I < List.Count(); ++I) Result.push_back(List.Strings(I));
        return Result;
    }
    std::vector<String> Submission() { return Lines(*Form().GetFormSubmission()); }
};

struct TLinesCase {
    const wchar_t* Html;
    // The whole submission in document order; an empty list means that no line at all may be
    // submitted.
    std::vector<String> Lines;
};

// An unknown TYPE such as color acts as a text edit, a file input drops its VALUE and submits
// "f=", and an empty VALUE on a check box counts as "on". An unchecked box and buttons that were
// not pressed give no line, whereas an empty edit still gives "t=".
const TLinesCase LinesCases[] = {
    {L"<input name=t value=abc>", {L"t=abc"}},
    {L"<input type=text name=t>", {L"t="}},
    {L"<input type=PassWord name=p value=x>", {L"p=x"}},
    {L"<input type=color name=q value=1>", {L"q=1"}},
    {L"<input type=file name=f value=x>", {L"f="}},
    {L"<input type=checkbox name=c checked>", {L"c=on"}},
    {L"<input type=checkbox name=c value='' checked>", {L"c=on"}},
    {L"<input type=checkbox name=c value=yes checked>", {L"c=yes"}},
    {L"<input type=checkbox name=c value=yes>", {}},
    {L"<input type=hidden name=h value='a b'>", {L"h=a b"}},
    {L"<textarea name=a></textarea>", {L"a="}},
    {L"<textarea name=a>one\r\ntwo</textarea>", {L"a=one\r\ntwo"}},
    {L"<input type=submit name=s value=Go><input type=reset name=r><input type=button name=b>", {}},
    {L"<input name=a value=1><input type=checkbox name=b checked><input type=hidden name=c value=3>",
     {L"a=1", L"b=on", L"c=3"}},
};

TEST_F(FormKinds, EachKindSubmitsItsLines) {
    for (const TLinesCase& Case : LinesCases) {
        // A failed EXPECT does not stop the loop, so the trace is what tells which row failed.
        SCOPED_TRACE(testing::PrintToString(String(Case.Html)));
        LayOut(String(L"<form>") + Case.Html + L"</form>", 400);
        EXPECT_EQ(Submission(), Case.Lines);
    }
}

// Disabled controls submit nothing; the pressed button's line comes last.
TEST_F(FormKinds, SubmitButtonAddsItsLineAfterTheEnabledControls) {
    LayOut(
        L"<form action=x><input name=t value=v disabled><input type=checkbox name=c checked>"
        L"<input type=submit name=go value=Send></form>",
        400);
    std::vector<String> Submitted;
    Document.SubmitForm = [&](TObject*, const String&, const String&, const String&, const String&,
                              TStringList* Results) {
        // The handler has to delete Results itself, so the lines are copied out before that.
        Submitted = Lines(*Results);
        delete Results;
    };
    // The disabled edit submits nothing but keeps its place in ControlList, which puts the button
    // at index 2.
    auto& Go = Control<TButtonFormControlObj>(2);
    Go.ButtonClick(Go.TheControl());
    EXPECT_EQ(Submitted, (std::vector<String>{L"c=on", L"go=Send"}));

    // Without a name the button adds nothing.
    LayOut(L"<form><input name=t value=v><input type=submit></form>", 400);
    auto& Plain = Control<TButtonFormControlObj>(1);
    Plain.ButtonClick(Plain.TheControl());
    // The handler set before the second LayOut is still in force. Had it not run, Submitted would
    // still hold the two lines of the first page.
    EXPECT_EQ(Submitted, (std::vector<String>{L"t=v"}));
}

struct TCaptionCase {
    const wchar_t* Html;
    TWhichType Which;
    const wchar_t* Caption;
};

// A VALUE replaces the default caption, and TYPE is matched ignoring case, so SUBMIT with the
// value Go is still a submit button.
const TCaptionCase CaptionCases[] = {
    {L"<input type=submit>", TWhichType::Submit, L"Submit"},
    {L"<input type=SUBMIT value=Go>", TWhichType::Submit, L"Go"},
    {L"<input type=reset>", TWhichType::ResetB, L"Reset"},
    {L"<input type=button>", TWhichType::Button, L"Button"},
};

TEST_F(FormKinds, ButtonsTakeTheirDefaultCaptions) {
    for (const TCaptionCase& Case : CaptionCases) {
        SCOPED_TRACE(testing::PrintToString(String(Case.Html)));
        LayOut(String(L"<form>") + Case.Html + L"</form>", 400);
        auto& B = Control<TButtonFormControlObj>(0);
        EXPECT_EQ(B.Which, Case.Which);
        EXPECT_EQ(B.TheControl()->Text(), Case.Caption);
    }
}

struct TKindsCase {
    const wchar_t* Html;
    std::vector<String> Kinds;  // the form's controls, in order
};

// INPUT's TYPE chooses its kind ignoring case; a TYPE on a SELECT or a
// TEXTAREA chooses nothing (a "file" there makes no browse button).
const TKindsCase KindsCases[] = {
    {L"<input type=FILE name=f>", {L"TEditFormControlObj", L"TButtonFormControlObj"}},
    {L"<input type=Submit><input type=ReSeT><input type=BUTTON>",
     {L"TButtonFormControlObj", L"TButtonFormControlObj", L"TButtonFormControlObj"}},
    {L"<input type=CheckBox><input type=Radio><input type=HIDDEN>",
     {L"TCheckBoxFormControlObj", L"TRadioButtonFormControlObj", L"THiddenFormControlObj"}},
    {L"<input type=IMAGE src=x.gif>", {L"TImageFormControlObj"}},
    {L"<input type=files><input type=' hidden'><input>",
     {L"TEditFormControlObj", L"TEditFormControlObj", L"TEditFormControlObj"}},
    {L"<textarea type=file name=a>x</textarea>", {L"TTextAreaFormControlObj"}},
    {L"<select type=file name=s><option>a</select>", {L"TComboFormControlObj"}},
    {L"<select type=hidden multiple name=s><option>a</select>", {L"TListBoxFormControlObj"}},
};

// Near misses fall back to an edit: "files" is not "file", and the blank in " hidden" is not
// trimmed. A SELECT becomes a combo box, or a list box when it has MULTIPLE, whatever its TYPE
// says.
TEST_F(FormKinds, TypeChoosesAmongInputKindsOnly) {
    for (const TKindsCase& Case : KindsCases) {
        SCOPED_TRACE(testing::PrintToString(String(Case.Html)));
        LayOut(String(L"<form>") + Case.Html + L"</form>", 400);
        std::vector<String> Kinds;
        // Comparing class names checks the exact class, where a cast would also accept a derived
        // one. It checks the number of controls as well: a file input must give two entries, the
        // edit before its button.
        for (TFormControlObj* Control : Form().ControlList) Kinds.push_back(Control->ClassName());
        EXPECT_EQ(Kinds, Case.Kinds);
    }
}

// A file input is an edit without its VALUE and a browse button that
// hands the edit's text to the document's FileBrowse and takes it back.
TEST_F(FormKinds, FileInputBrowsesIntoItsEdit) {
    LayOut(L"<form><input type=file name=f value=x id=i></form>", 400);
    auto& Edit = Control<TEditFormControlObj>(0);
    auto& BrowseButton = Control<TButtonFormControlObj>(1);
    EXPECT_EQ(Edit.Text(), L"");
    EXPECT_EQ(BrowseButton.Which, TWhichType::Browse);
    EXPECT_EQ(BrowseButton.Name(), L"");
    EXPECT_EQ(BrowseButton.ID(), L"");
    EXPECT_EQ(BrowseButton.MyEdit, &Edit);
    // The element's id names the edit, not its button.
    int32_t Named = -1;
    ASSERT_TRUE(Document.IDNameList()->Find(L"i", Named));
    // IDNameList holds TObject pointers, so the edit is converted to the same type before the
    // addresses are compared.
    EXPECT_EQ(Document.IDNameList()->Objects(Named), static_cast<TObject*>(&Edit));
    BrowseButton.ButtonClick(BrowseButton.TheControl());  // no handler: nothing
    EXPECT_EQ(Edit.Text(), L"");
    // S arrives holding the edit's current text and is passed by reference, so whatever the
    // handler leaves in it becomes the new text: "c:\" with "chosen.txt" appended gives
    // "c:\chosen.txt".
    Document.FileBrowse = [&](TObject*, TObject* Obj, String& S) {
        EXPECT_EQ(Obj, &Edit);
        S += L"chosen.txt";
    };
    Edit.SetText(L"c:\\");
    BrowseButton.ButtonClick(BrowseButton.TheControl());
    EXPECT_EQ(Edit.Text(), L"c:\\chosen.txt");
}

// Every control is first moved away from its initial state, including box d, which starts
// unchecked and is checked here. After the reset d must be unchecked again, so the expected
// submission has no line for it.
TEST_F(FormKinds, ResetButtonRestoresTheInitialValues) {
    LayOut(
        L"<form><input name=t value=start><input type=checkbox name=c checked>"
        L"<input type=checkbox name=d><textarea name=a>first\r\nsecond</textarea>"
        L"<input type=reset></form>",
        400);
    Control<TEditFormControlObj>(0).SetText(L"typed");
    Control<TCheckBoxFormControlObj>(1).SetChecked(false);
    Control<TCheckBoxFormControlObj>(2).SetChecked(true);
    Control<TTextAreaFormControlObj>(3).SetText(L"other");
    auto& Reset = Control<TButtonFormControlObj>(4);
    Reset.ButtonClick(Reset.TheControl());
    EXPECT_EQ(Submission(), (std::vector<String>{L"t=start", L"c=on", L"a=first\r\nsecond"}));
}

// Saved lines find their control by name ignoring case, and of two lines for one edit the later
// stays: "t=one" and then "T=two" leave "two". Only the first equals sign separates name from
// value, so "h=x=y" restores "x=y".
TEST_F(FormKinds, SavedValuesComeBack) {
    LayOut(
        L"<form><input name=t><input type=checkbox name=c value=Yes checked><input type=hidden name=h>"
        L"<textarea name=a></textarea></form>",
        400);
    TStringList Saved;
    for (const wchar_t* Line : {L"t=one", L"T=two", L"c=yes", L"h=x=y", L"a=text"}) Saved.Add(Line);
    Form().SetFormData(Saved);
    // The saved "yes" matches the box's value "Yes" ignoring case; the submission then uses the
    // box's own spelling.
    EXPECT_EQ(Submission(), (std::vector<String>{L"t=two", L"c=Yes", L"h=x=y", L"a=text"}));
    TStringList Unchecking;
    Unchecking.Add(L"c=no");
    Form().SetFormData(Unchecking);
    // "no" is not the value of the box, so the box that was checked before this call ends up
    // unchecked.
    EXPECT_FALSE(Control<TCheckBoxFormControlObj>(1).Checked());
}

// A negative MAXLENGTH becomes 0, the same as an explicit 0, both for edits and for text areas. It
// must not reach the window as a negative number.
TEST_F(FormKinds, EditTakesPasswordReadOnlyHintAndLimit) {
    LayOut(
        L"<form><input type=Password readonly placeholder=Hint maxlength=12><input maxlength=0>"
        L"<input maxlength=-4><textarea maxlength=-1 placeholder=Two></textarea></form>",
        400);
    const IFormControlWindow& Password = *Control<TEditFormControlObj>(0).TheControl();
    EXPECT_EQ(Password.PasswordChar(), L'*');
    EXPECT_TRUE(Password.ReadOnly());
    EXPECT_EQ(Password.TextHint(), L"Hint");
    EXPECT_EQ(Password.MaxLength(), 12);
    EXPECT_EQ(Control<TEditFormControlObj>(1).TheControl()->MaxLength(), 0);
    EXPECT_EQ(Control<TEditFormControlObj>(2).MaxLength(), 0);
    EXPECT_EQ(Control<TEditFormControlObj>(2).TheControl()->MaxLength(), 0);
    EXPECT_EQ(Control<TTextAreaFormControlObj>(3).TheControl()->MaxLength(), 0);
    EXPECT_EQ(Control<TTextAreaFormControlObj>(3).TheControl()->TextHint(), L"Two");
}

struct TSizeCase {
    const wchar_t* Size;
    int32_t Width;  // at an average character width of 7
};

// Apart from the capped rows, the widths fit characters * 7 + 23: SIZE 20 gives 140 + 23 = 163 and
// 30 gives 233. A SIZE that is zero, negative or not a number counts as 15 characters, 105 + 23 =
// 128, but "x,2", with a bad number before its comma, counts as 20. The last two rows are far too
// large and stop at MaxPageLength; 2147483647 * 7 would not even fit in 32 bits.
const TSizeCase SizeCases[] = {
    {L"20", 163},
    {L"30, 2", 233},
    {L"30,2", 233},
    {L"abc", 128},
    {L"0", 128},
    {L"-5", 128},
    {L"-5, 2", 128},
    {L",5", 128},
    {L"x,2", 163},
    {L"99999999999", MaxPageLength},
    {L"2147483647", MaxPageLength},
};

TEST_F(FormKinds, EditWidthComesFromSize) {
    for (const TSizeCase& Case : SizeCases) {
        SCOPED_TRACE(testing::PrintToString(String(Case.Size)));
        LayOut(String(L"<form><input size='") + Case.Size + L"'></form>", 400);
        auto& Edit = Control<TEditFormControlObj>(0);
        // The character width is fixed before SetHeightWidth computes the size, so the expected
        // widths do not depend on the font in use. The height still does, hence only a lower bound
        // for it.
        Edit.tmAveCharWidth = 7;
        Edit.SetHeightWidth(Canvas.get());
        EXPECT_EQ(Edit.ClientWidth(), Case.Width);
        EXPECT_GE(Edit.ClientHeight(), 10);
    }
}

// A width in pixels is used as it stands, although SIZE 40 would ask for much more. For a
// percentage SetHeightWidth, which is given just the canvas, sets a width of 10 instead of half
// the page's 400 and puts the control at -4000, far off the page.
TEST_F(FormKinds, CssWidthWinsOverSize) {
    LayOut(L"<form><input size=40 style='width:90px'><input size=40 style='width:50%'></form>", 400);
    auto& Given = Control<TEditFormControlObj>(0);
    Given.SetHeightWidth(Canvas.get());
    EXPECT_EQ(Given.ClientWidth(), 90);
    auto& Percent = Control<TEditFormControlObj>(1);
    Percent.SetHeightWidth(Canvas.get());
    EXPECT_EQ(Percent.ClientWidth(), 10);
    EXPECT_EQ(Percent.Left(), -4000);
}

struct TAreaCase {
    const wchar_t* Attributes;
    int32_t Rows, Cols;
};

// Zero, negative, empty and non-numeric values all fall back to 5 rows and 30 columns, the same as
// missing attributes.
const TAreaCase AreaCases[] = {
    {L"", 5, 30},
    {L"rows=2 cols=8", 2, 8},
    {L"rows=0 cols=0", 5, 30},
    {L"rows=-3 cols=-1", 5, 30},
    {L"rows=abc cols=''", 5, 30},
};

TEST_F(FormKinds, TextAreaSizeComesFromRowsAndCols) {
    for (const TAreaCase& Case : AreaCases) {
        SCOPED_TRACE(testing::PrintToString(String(Case.Attributes)));
        LayOut(String(L"<form><textarea ") + Case.Attributes + L"></textarea><input></form>", 400);
        auto& Area = Control<TTextAreaFormControlObj>(0);
        EXPECT_EQ(Area.Rows, Case.Rows);
        EXPECT_EQ(Area.Cols, Case.Cols);
        Area.SetHeightWidth(Canvas.get());
        // Rows lines of "A" and Cols of "s" in the element's font, and 5.
        ThtFont& Font = *Area.Properties()->Font();
        // TextExtent measures in the font selected into the canvas, so the area's own font must be
        // selected first. With rows=2 and cols=8 the area is then two heights of "A" plus 5 high
        // and eight widths of "s" plus 5 wide.
        Canvas->SelectFont(Font);
        const TSize A = Canvas->TextExtent(L"A", 1), S = Canvas->TextExtent(L"s", 1);
        EXPECT_EQ(Area.ClientHeight(), A.cy * Case.Rows + 5);
        EXPECT_EQ(Area.ClientWidth(), S.cx * Case.Cols + 5);
    }
}

// A number that is too large is capped, not replaced by the default as bad text is. 2147483647
// rows fit in 32 bits but their height in pixels does not, and 99999999999 columns do not fit even
// before the multiplication.
TEST_F(FormKinds, HugeRowsAndColsStayWithinThePage) {
    LayOut(L"<form><textarea rows=2147483647 cols=99999999999></textarea></form>", 400);
    auto& Area = Control<TTextAreaFormControlObj>(0);
    Area.SetHeightWidth(Canvas.get());
    EXPECT_EQ(Area.ClientHeight(), MaxPageLength);
    EXPECT_EQ(Area.ClientWidth(), MaxPageLength);
}

// A hard-wrapped area joins its lines with line ends between them and none after the last, so
// "one\r\ntwo\r\n" is submitted as "one\r\ntwo". The other two modes submit the text unchanged,
// with its trailing line end.
TEST_F(FormKinds, HardWrapSubmitsTheDisplayedLines) {
    LayOut(
        L"<form><textarea name=h wrap=HARD></textarea><textarea name=s wrap=soft></textarea>"
        L"<textarea name=o wrap=off></textarea></form>",
        400);
    EXPECT_EQ(Control<TTextAreaFormControlObj>(0).Wrap, wrHard);
    EXPECT_EQ(Control<TTextAreaFormControlObj>(1).Wrap, wrSoft);
    EXPECT_EQ(Control<TTextAreaFormControlObj>(2).Wrap, wrOff);
    for (int32_t I = 0; I < 3; ++I) Control<TTextAreaFormControlObj>(I).SetText(L"one\r\ntwo\r\n");
    // A record's lines are the text's own; the trailing line end shows
    // what is joined and what is kept.
    EXPECT_EQ(Submission(), (std::vector<String>{L"h=one\r\ntwo", L"s=one\r\ntwo\r\n", L"o=one\r\ntwo\r\n"}));
}

TEST_F(FormKinds, CheckBoxIsThirteenSquareAndChecksWithoutAClick) {
    int32_t Clicks = 0;
    LayOut(L"<form><input type=checkbox checked></form>", 400);
    Document.ObjectClick = [&](TObject*, TObject*, const String&) { ++Clicks; };
    auto& Box = Control<TCheckBoxFormControlObj>(0);
    EXPECT_TRUE(Box.Checked());
    EXPECT_EQ(Clicks, 0) << "creating a checked box";
    Box.SetHeightWidth(Canvas.get());
    EXPECT_EQ(Box.ClientWidth(), 13);
    EXPECT_EQ(Box.ClientHeight(), 13);
    // The box is checked at this point, so SetDataInit changes its state by clearing it, and that
    // change reaches ObjectClick once.
    Box.SetDataInit();
    EXPECT_EQ(Clicks, 1) << "a change of state is a click";
}

// Every control with a window takes the document's style elements when it
// is made and whenever they change; a hidden field has no window to take them.
TEST_F(FormKinds, ControlsWithAWindowTakeTheDocumentsStyleElements) {
    // Set before the page exists, this covers controls that take the elements when they are made;
    // the second call, further down, covers controls that already exist.
    Document.SetStyleElements({htseFont});
    LayOut(L"<form><input name=a><input type=hidden name=h><textarea name=t></textarea>"
           L"<select name=s><option>x</select><input type=radio name=r></form>",
           400);
    // An ASSERT, because the loop below would pass without checking anything if the list were
    // empty.
    ASSERT_EQ(Form().ControlList.Count(), 5);
    EXPECT_EQ(Form().ControlList[1]->TheControl(), nullptr);
    const auto ExpectEveryWindowHas = [&](ThtStyleElements Expected) {
        for (int32_t I = 0; I < Form().ControlList.Count(); ++I) {
            if (const IFormControlWindow* Window = Form().ControlList[I]->TheControl()) {
                EXPECT_TRUE(Window->StyleElements() == Expected) << "control " << I;
            }
        }
    };
    ExpectEveryWindowHas({htseFont});
    Document.SetStyleElements({htseClient, htseBorder});
    ExpectEveryWindowHas({htseClient, htseBorder});
}

// Hidden fields have no window and are not counted among the shown
// controls; the others are, in document order.
TEST_F(FormKinds, HiddenFieldsAreNotCountedAsShown) {
    LayOut(L"<form><input type=hidden name=h><input name=t><input type=HIDDEN name=i><input type=checkbox>"
           L"<textarea></textarea><input type=submit></form>",
           400);
    EXPECT_EQ(Form().ControlList.Count(), 6);
    EXPECT_EQ(Form().NonHiddenCount, 4);
    // Hidden fields stay in ControlList, so index 2 is the second of them, after h and t. Lacking
    // a window, it answers with fixed values: a place off the page and no part in the tab order.
    const auto& Hidden = Control<THiddenFormControlObj>(2);
    EXPECT_TRUE(Hidden.Hidden());
    EXPECT_EQ(Hidden.TheControl(), nullptr);
    EXPECT_EQ(Hidden.Left(), -4000);
    EXPECT_EQ(Hidden.TabOrder(), -1);
    EXPECT_FALSE(Hidden.TabStop());
}

// A kind whose constructor fails after its base joined the document.
class TFailingControl : public TFormControlObj {
public:
    // When a constructor throws, C++ still runs the destructor of the base that is already
    // complete, but not that of the class itself. Undoing the registration is therefore up to
    // TFormControlObj.
    TFailingControl(ThtDocument& Document) : TFormControlObj(&Document, 0, nullptr, nullptr) {
        throw Exception(L"no window");
    }
};

TEST_F(FormKinds, AControlThatFailsToBeMadeLeavesNoTraceInItsForm) {
    LayOut(L"<form><input name=t value=v></form>", 400);
    // Gives the failing control a form to join, so that the counts below show it was taken out
    // again. Submission() at the end would run into a control left behind in the list.
    Document.FCurrentForm = &Form();
    EXPECT_THROW(CreateNode<TFailingControl>(Document), Exception);
    EXPECT_EQ(Form().ControlList.Count(), 1);
    EXPECT_EQ(Form().NonHiddenCount, 1);
    EXPECT_EQ(Document.FormControlList.Count(), 1);
    EXPECT_EQ(Submission(), (std::vector<String>{L"t=v"}));
}

// Enter in a single-line edit submits the form and is dropped; a text
// area keeps it as a line break.
TEST_F(FormKinds, EnterSubmitsFromAnEditButNotFromATextArea) {
    LayOut(L"<form><input type=password name=p value=x><textarea name=a>b</textarea></form>", 400);
    int32_t Submissions = 0;
    Document.SubmitForm = [&](TObject*, const String&, const String&, const String&, const String&,
                              TStringList* Results) {
        delete Results;
        ++Submissions;
    };
    // Key is passed by reference and comes back as 0 when the key was used up. The text area has
    // to go first: it leaves the 13 in place for the edit, which clears it.
    Char Key = 13;
    Form().ControlKeyPress(Control<TTextAreaFormControlObj>(1).TheControl(), Key);
    EXPECT_EQ(Key, 13);
    EXPECT_EQ(Submissions, 0);
    Form().ControlKeyPress(Control<TEditFormControlObj>(0).TheControl(), Key);
    EXPECT_EQ(Key, 0);
    EXPECT_EQ(Submissions, 1);
}

// What a printed password shows: its mask, never the text.
TEST_F(FormKinds, APasswordShowsOnlyItsMask) {
    LayOut(L"<form><input type=password value=secret><input value=open></form>", 400);
    // One mask character for each character of "secret", so six.
    EXPECT_EQ(Control<TEditFormControlObj>(0).ShownText(), L"******");
    EXPECT_EQ(Control<TEditFormControlObj>(1).ShownText(), L"open");
}

}  // namespace

// SELECT lists, radio buttons and image inputs parsed from pages, with
// windows kept as records: the kind a SELECT makes and its SIZE, options'
// values, submission, reset, saved values, change detection and sizes;
// radio groups, their tab stops, arrow keys, reset and saved values; an
// image input's click and its submission.
#include <gtest/gtest.h>

#include "tests/html/ParserFixture.h"

namespace {

// Tests parse a page, take controls by their index in a form's ControlList, act on them as a user
// would, and compare the submission as one comma-separated string. Lines looks at what a form
// would submit, while Submit runs the real submission through the document's SubmitForm handler.
class ChoiceControls : public HtmlParser {
protected:
    THtmlForm& Form(int32_t Index = 0) { return *Document.HtmlFormList[Index]; }
    template <class TKind>
    TKind& Control(int32_t Index) {
        // A wrong kind throws, so a page that makes another control fails with a message instead
        // of a null reference.
        auto* Found = dynamic_cast<TKind*>(Form().ControlList[Index]);
        if (!Found) throw Exception(L"not that kind of control");
        return *Found;
    }
    static std::unique_ptr<TStringList> Saved(std::initializer_list<const wchar_t*> Lines) {
        auto List = std::make_unique<TStringList>();
        for (const wchar_t* Line : Lines) List->Add(Line);
        return List;
    }
    // The lines of the form's submission, comma-separated.
    String Lines() { return Form().GetFormSubmission()->CommaText(); }
    // Gives the lines that reach the handler. The string stays empty both when the form submits no
    // lines and when the handler is never called.
    String Submit() {
        String Lines;
        Document.SubmitForm = [&Lines](TObject*, const String&, const String&, const String&, const String&,
                                       TStringList* Results) {
            // The handler owns the list it is given, so it is freed here.
            const std::unique_ptr<TStringList> Owned(Results);
            Lines = Owned->CommaText();
        };
        Form().SubmitTheForm(String());
        return Lines;
    }
};

// ---- SELECT ---------------------------------------------------------------------------------

TEST_F(ChoiceControls, SizeAndMultipleChooseTheKindAndSizeStaysWithinBounds) {
    // A list box comes from MULTIPLE or from a SIZE of 2 and more. LBSize is -1 without a SIZE and
    // is otherwise held within 1 and 1000: 0 becomes 1 and 1001 becomes 1000, as does a number too
    // large for 32 bits.
    const struct {
        const wchar_t* Attributes;
        bool ListBox;
        int32_t LBSize;
    } Cases[] = {
        {L"", false, -1},
        {L" size=0", false, 1},
        {L" size=1", false, 1},
        {L" size=2", true, 2},
        {L" size=1000", true, 1000},
        {L" size=1001", true, 1000},
        {L" size=99999999999", true, 1000},
        {L" multiple", true, -1},
        {L" multiple size=0", true, 1},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Attributes);
        Parse(String(L"<select") + C.Attributes + L"><option>a</select>");
        // The cast goes to the base shared by both kinds, as which of them was made is only tested
        // below.
        auto* Options = dynamic_cast<TOptionsFormControlObj*>(Form().ControlList[0]);
        ASSERT_NE(Options, nullptr);
        EXPECT_EQ(dynamic_cast<TListBoxFormControlObj*>(Options) != nullptr, C.ListBox);
        EXPECT_EQ(Options->LBSize, C.LBSize);
        // Sizing never lets a huge SIZE through.
        Form().SetSizes(nullptr);
        // Allows 40 pixels for each of the 1000 lines that LBSize can reach at most.
        EXPECT_LE(Options->TheControl()->Height(), 1000 * 40);
    }
}

TEST_F(ChoiceControls, ACombosLineIsTheValueOfItsChoiceAndResetTakesTheLastSelected) {
    // The four options cover the sources of a submitted value: the text where there is no value,
    // the value itself, the text again where the value is empty, and a blank where the text is
    // empty too.
    Parse(L"<select name=s><option>one<option value=2>two<option value=\"\">three<option></select>");
    auto& Combo = Control<TComboFormControlObj>(0);
    // None selected: the first option shows and is submitted.
    EXPECT_EQ(Combo.TheControl()->ItemIndex(), 0);
    EXPECT_EQ(Submit(), L"s=one");
    const struct {
        int32_t Index;
        const wchar_t* Line;
    } Cases[] = {{1, L"s=2"}, {2, L"s=three"}, {3, L"\"s= \""}};
    // The last line is in quotes because CommaText quotes an entry that contains a space.
    for (const auto& C : Cases) {
        Combo.TheControl()->SetItemIndex(C.Index);
        EXPECT_EQ(Lines(), C.Line);
    }
    // An empty option shows a blank.
    EXPECT_EQ(Combo.TheControl()->Item(3), L" ");

    // Two options are marked selected; the later one, at index 1, is both the first choice and the
    // one a reset returns to.
    Parse(L"<select name=s><option selected>a<option selected>b<option>c</select>");
    auto& Chosen = Control<TComboFormControlObj>(0);
    EXPECT_EQ(Chosen.TheControl()->ItemIndex(), 1);
    Chosen.TheControl()->SetItemIndex(2);
    Form().ResetControls();
    EXPECT_EQ(Chosen.TheControl()->ItemIndex(), 1);
    // The saved value has a capital C and still finds option c, since case is ignored.
    Form().SetFormData(*Saved({L"s=C"}));
    EXPECT_EQ(Chosen.TheControl()->ItemIndex(), 2);
}

TEST_F(ChoiceControls, AMultipleListSubmitsALinePerSelectedItemAndResetRestoresSelected) {
    Parse(L"<select name=m multiple><option value=a selected>A<option>B<option value=c selected>C</select>");
    auto& List = Control<TListBoxFormControlObj>(0);
    EXPECT_EQ(Submit(), L"m=a,m=c");
    List.TheControl()->SetSelected(0, false);
    List.TheControl()->SetSelected(1, true);
    EXPECT_EQ(Submit(), L"m=B,m=c");
    // With nothing selected the control adds no line at all, not even an empty "m=".
    for (int32_t I = 0; I < 3; ++I) List.TheControl()->SetSelected(I, false);
    EXPECT_EQ(Submit(), L"");
    Form().ResetControls();
    EXPECT_EQ(Submit(), L"m=a,m=c");
    // Saved values clear the selection first, then select by value ignoring case.
    Form().SetFormData(*Saved({L"m=B", L"m=A"}));
    // The lines follow the order of the options and their own spelling, not those of the saved
    // values: B was saved first and A in capitals.
    EXPECT_EQ(Submit(), L"m=a,m=B");
    EXPECT_EQ(List.TheControl()->TopIndex(), 0);
}

TEST_F(ChoiceControls, ASingleListSubmitsItsChoiceOnly) {
    Parse(L"<select name=l size=3><option>x<option selected>y<option>z</select>");
    auto& List = Control<TListBoxFormControlObj>(0);
    EXPECT_EQ(List.TheControl()->ItemIndex(), 1);
    EXPECT_EQ(Submit(), L"l=y");
    // Index 1 was chosen before, so the first item in the next submission shows that the old
    // choice was not kept.
    Form().SetFormData(*Saved({L"l=nothing"}));
    // A value no option has leaves the first item chosen.
    EXPECT_EQ(Submit(), L"l=x");
}

TEST_F(ChoiceControls, AChangeIsToldForTheFirstFiftyOneItemsOnly) {
    String Html = L"<select name=m multiple onchange=changed>";
    // Sixty options, numbered 0 to 59, reach well past the last item that is watched.
    for (int I = 0; I < 60; ++I) Html += L"<option>" + IntToStr(I);
    Parse(Html + L"</select>");
    auto& List = Control<TListBoxFormControlObj>(0);
    int32_t Changes = 0;
    Document.ObjectChange = [&Changes](TObject*, TObject*, const String& Message) {
        EXPECT_EQ(Message, L"changed");
        ++Changes;
    };
    // Index 50 is the fifty-first item and the last whose change is told; 51 is the first that
    // goes unnoticed.
    const struct {
        int32_t Item;
        int32_t Changes;
    } Cases[] = {{51, 0}, {59, 0}, {50, 1}, {0, 1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Item);
        Changes = 0;
        // The change has to fall between the two events: entering opens the span and leaving is
        // when a difference is told.
        List.EnterEvent(List.TheControl());
        // Toggled instead of set, so that each round makes a real change whatever the item's state
        // is.
        List.TheControl()->SetSelected(C.Item, !List.TheControl()->Selected(C.Item));
        List.ExitEvent(List.TheControl());
        EXPECT_EQ(Changes, C.Changes);
    }
}

TEST_F(ChoiceControls, AListIsAsHighAsItsLinesAndAsWideAsItsWidestOption) {
    // Builds a page with a list and a combo that share the same longest option, sizes both and
    // returns their windows. The list has Options items, the first of them Longest.
    const auto ListOf = [this](int32_t Options, const String& Longest) {
        String Html = L"<select multiple>";
        for (int32_t I = 0; I < Options; ++I) Html += L"<option>" + (I == 0 ? Longest : String(L"i"));
        Parse(Html + L"</select><select><option>" + Longest + L"</select>");
        Form().SetSizes(nullptr);
        return std::pair{Form().ControlList[0]->TheControl(), Form().ControlList[1]->TheControl()};
    };
    // A list of one option gives the height of one line, the unit for the checks below: an empty
    // list still takes one line, and twelve options stop at eight.
    const int32_t Line = ListOf(1, L"i").first->Height();
    ASSERT_GT(Line, 0);
    EXPECT_EQ(ListOf(0, L"i").first->Height(), Line);
    EXPECT_EQ(ListOf(3, L"i").first->Height(), 3 * Line);
    EXPECT_EQ(ListOf(12, L"i").first->Height(), 8 * Line);
    const auto [NarrowList, NarrowCombo] = ListOf(2, L"i");
    // The widths are taken as numbers now, because the next call of ListOf parses a new page.
    const int32_t Narrow = NarrowList->Width(), NarrowComboWidth = NarrowCombo->Width();
    const auto [WideList, WideCombo] = ListOf(2, L"a much longer option text");
    EXPECT_GT(WideList->Width(), Narrow);
    // Whatever a list and a combo add around their text is constant, so a longer option must widen
    // both by the same amount.
    EXPECT_EQ(WideList->Width() - Narrow, WideCombo->Width() - NarrowComboWidth);
}

// Options are measured when a width is asked for: every option, wherever
// it stands, also one added after an earlier answer; a print copy answers
// as its source.
TEST_F(ChoiceControls, TheWidestOptionIsMeasuredWhereverAndWheneverItCame) {
    const String Long = L"a much longer option text", Longer = L"an even longer option text than that one";
    const auto WidestOf = [this](const String& Options) {
        Parse(L"<select>" + Options + L"</select>");
        return Control<TOptionsFormControlObj>(0).Longest();
    };
    const int32_t Short = WidestOf(L"<option>i");
    const int32_t Wide = WidestOf(L"<option>" + Long);
    EXPECT_GT(Wide, Short);
    // With the long option in the middle and then at the end, measuring only the first or the last
    // one would give a wrong width.
    EXPECT_EQ(WidestOf(L"<option>i<option>" + Long + L"<option>i"), Wide);
    EXPECT_EQ(WidestOf(L"<option>i<option>i<option>" + Long), Wide);

    auto& Select = Control<TOptionsFormControlObj>(0);
    // Longest has already answered for this control, so an answer kept from before the addition
    // would be too small here.
    Select.AddStr(Longer, false, nullptr, 0);
    const int32_t Widest = Select.Longest();
    EXPECT_GT(Widest, Wide);
    const std::unique_ptr<THtmlNode> Copy = Select.CreateCopy(Select.OwnerCell());
    // The cast to a reference throws if the copy is of another kind.
    EXPECT_EQ(dynamic_cast<TOptionsFormControlObj&>(*Copy).Longest(), Widest);
}

// ---- Radio buttons --------------------------------------------------------------------------

TEST_F(ChoiceControls, TheLastCheckedRadioOfAGroupWinsAndResetChecksItAgain) {
    // The names a and A form one group, as case is ignored. Two of its buttons are marked checked,
    // and the later one, at index 2, wins.
    Parse(L"<input type=radio name=a value=1><input type=radio name=a value=2 checked>"
          L"<input type=radio name=A value=3 checked><input type=radio name=b><input type=radio name=b>");
    const auto Radio = [this](int32_t I) -> TRadioButtonFormControlObj& {
        return Control<TRadioButtonFormControlObj>(I);
    };
    // IsChecked is what a reset goes back to, so it is false for the button at index 1 as well,
    // although its tag says checked.
    const struct {
        bool Checked, TabStop, IsChecked;
    } Expected[] = {{false, false, false}, {false, false, false}, {true, true, true},
                    // Unchecked groups: the first takes the tab stop.
                    {false, true, false}, {false, false, false}};
    for (int32_t I = 0; I < 5; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Radio(I).Checked(), Expected[I].Checked);
        EXPECT_EQ(Radio(I).TabStop(), Expected[I].TabStop);
        EXPECT_EQ(Radio(I).IsChecked, Expected[I].IsChecked);
    }
    // The line carries the name as the checked button spells it, which tells the members of the
    // group apart.
    EXPECT_EQ(Lines(), L"A=3");
    Radio(0).SetChecked(true);
    // Checking one button has to clear the other in its group, or the form would submit two lines.
    EXPECT_FALSE(Radio(2).Checked());
    EXPECT_EQ(Lines(), L"a=1");
    Form().ResetControls();
    EXPECT_TRUE(Radio(2).Checked());
    EXPECT_FALSE(Radio(0).Checked());
    // Saved values compare ignoring case and check by a click.
    Form().SetFormData(*Saved({L"a=2"}));
    EXPECT_EQ(Lines(), L"a=2");
}

TEST_F(ChoiceControls, ACheckedRadioWithoutValueSubmitsItsNameAndAClickIsTold) {
    Parse(L"<input type=radio name=r onclick=clicked><input type=radio name=r value=b>");
    std::vector<String> Clicks;
    Document.ObjectClick = [&Clicks](TObject*, TObject*, const String& Message) { Clicks.push_back(Message); };
    // Checking from code runs the same click as a user's, so the onclick message arrives.
    Control<TRadioButtonFormControlObj>(0).SetChecked(true);
    EXPECT_EQ(Lines(), L"r=");
    EXPECT_EQ(Clicks, std::vector<String>{L"clicked"});
    // Unchecking runs no click.
    Control<TRadioButtonFormControlObj>(0).SetChecked(false);
    EXPECT_EQ(Clicks.size(), 1u);
    Form().SetFormData(*Saved({L"r=B"}));
    EXPECT_EQ(Lines(), L"r=b");
}

TEST_F(ChoiceControls, ArrowKeysOnARadioMoveTheCheckInItsParsedGroup) {
    // Between the two buttons of the group stands one of another group, which the arrow key has to
    // pass over.
    Parse(L"<input type=radio name=g value=1 checked><input type=radio name=h><input type=radio name=G value=2>");
    auto& First = Control<TRadioButtonFormControlObj>(0);
    uint16_t Key = 39;
    Form().AKeyDown(First.TheControl(), Key, {});
    // Key is passed by reference, and 0 tells the caller that the key has been used.
    EXPECT_EQ(Key, 0);
    EXPECT_EQ(Lines(), L"G=2");
}

// ---- Image inputs ---------------------------------------------------------------------------

TEST_F(ChoiceControls, AnImageInputSubmitsThePlaceClickedOnce) {
    // With a name the place goes out as name.x and name.y; without one, as plain x and y.
    const struct {
        const wchar_t* Html;
        const wchar_t* Click;
    } Cases[] = {
        {L"<input type=image name=map src=a.png><input name=q value=w>", L"map.x=17,map.y=4,q=w"},
        {L"<input type=image src=a.png><input name=q value=w>", L"x=17,y=4,q=w"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Html);
        Parse(C.Html);
        auto& Input = Control<TImageFormControlObj>(0);
        // The picture stands in the text for the input; the input is none of
        // the section's form controls.
        ASSERT_NE(Input.MyImage, nullptr);
        EXPECT_EQ(Input.MyImage->MyFormControl, &Input);
        EXPECT_EQ(LastSection(*Body().MyCell).FormControls.Count(), 1);
        // Submitted before any click, the image adds nothing, so only the text input's line
        // appears.
        EXPECT_EQ(Submit(), L"q=w");
        // The place is left in the control's fields first, and ImageClick then submits the form
        // with it.
        Input.XTmp = 17;
        Input.YTmp = 4;
        String Submitted;
        Document.SubmitForm = [&Submitted](TObject*, const String&, const String&, const String&, const String&,
                                           TStringList* Results) {
            const std::unique_ptr<TStringList> Owned(Results);
            Submitted = Owned->CommaText();
        };
        Input.ImageClick(Input.TheControl());
        EXPECT_EQ(Submitted, C.Click);
        // A second submission, by another control, carries no place.
        EXPECT_EQ(Submit(), L"q=w");
    }
}

TEST_F(ChoiceControls, ADisabledImageInputClicksButSubmitsNothing) {
    Parse(L"<input type=image name=map disabled onclick=hit>");
    auto& Input = Control<TImageFormControlObj>(0);
    int32_t Clicks = 0, Submissions = 0;
    Document.ObjectClick = [&Clicks](TObject*, TObject*, const String&) { ++Clicks; };
    Document.SubmitForm = [&Submissions](TObject*, const String&, const String&, const String&, const String&,
                                         TStringList* Results) {
        // This handler owns the list as well and frees it, although no call is expected.
        delete Results;
        ++Submissions;
    };
    // The page hears of the click even though the control is disabled; only the submission is held
    // back.
    Input.ImageClick(Input.TheControl());
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Submissions, 0);
}

}  // namespace

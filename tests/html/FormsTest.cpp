// Forms and the base of their controls, with windows kept as records: the
// form's attributes, submission, saved values, radio groups, the
// attributes and CSS box of a control, its events, tab order, and the
// limit on the windowed controls of a page.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/html/AttributeLists.h"
#include "tests/html/FormDoubles.h"
#include "tests/html/ParserFixture.h"

namespace {

// What one call of the SubmitForm handler was given. Lines holds the submission as comma text,
// such as "c=on,go=Send", because the list itself is freed when the handler returns.
struct TSubmission {
    TObject* Sender;
    String Action, Target, EncType, Method, Lines;
};

// Builds controls straight into the fixture's Document, so most tests need no HTML. The first
// control added without a FORM makes the implicit form, which Form() then returns. Add makes the
// test doubles, which record what happens to them, and AddKind the document layer's real kinds.
// Tests that look at submissions call CatchSubmissions first and read Submitted afterwards.
class Forms : public HtmlParser {
protected:
    template <class TKind>
    TKind* Add(std::initializer_list<std::pair<TAttrSymb, const wchar_t*>> Attributes) {
        // The page keeps the node, so the pointer returned is only borrowed and is dangling once
        // the page or its forms are cleared.
        return CreateNode<TKind>(Document, AttributeList(Attributes).get()).release();
    }
    // A kind of the document layer, its window a record.
    template <class TKind>
    TKind* AddKind(std::initializer_list<std::pair<TAttrSymb, const wchar_t*>> Attributes) {
        return CreateNode<TKind>(&Document, 0, AttributeList(Attributes).get(), nullptr).release();
    }
    // Submissions reach Submitted; the handler owns the lines.
    void CatchSubmissions() {
        Document.SubmitForm = [this](TObject* Sender, const String& Action, const String& Target,
                                     const String& EncType, const String& Method, TStringList* Results) {
            // Ownership is taken at once, so the list is freed on return, and its text has to be
            // copied into Submitted before that.
            const std::unique_ptr<TStringList> Owned(Results);
            Submitted.push_back({Sender, Action, Target, EncType, Method, Owned->CommaText()});
        };
    }
    // There must be a form at that index already: the implicit one exists only after a control has
    // been added.
    THtmlForm& Form(int32_t Index = 0) { return *Document.HtmlFormList[Index]; }

    std::vector<TSubmission> Submitted;
};

// ---- The form ----------------------------------------------------------------------------

TEST_F(Forms, TakeTheirAttributesAsWritten) {
    // Attribute names are matched in any case and the last of two equal ones wins: METHOD=PoSt
    // followed by method=get leaves "get". Values keep their spelling.
    const struct {
        const wchar_t* Html;
        const wchar_t *Method, *Action, *Target, *EncType;
    } Cases[] = {
        // A control outside any FORM makes a form without attributes.
        {L"<input name=q>", L"Get", L"", L"", L""},
        {L"<form method=post action=/send target=_top enctype=text/plain><input></form>", L"post", L"/send", L"_top",
         L"text/plain"},
        {L"<form METHOD=PoSt method=get><input></form>", L"get", L"", L"", L""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Html);
        Parse(C.Html);
        // One form after every case means that each Parse starts with a fresh page.
        ASSERT_EQ(Document.HtmlFormList.Count(), 1);
        EXPECT_EQ(Form().Method, C.Method);
        EXPECT_EQ(Form().Action, C.Action);
        EXPECT_EQ(Form().Target, C.Target);
        EXPECT_EQ(Form().EncType, C.EncType);
        EXPECT_EQ(Form().ControlList.Count(), 1);
    }
}

TEST_F(Forms, EnterInAnEditOfTheImplicitFormSubmitsIt) {
    CatchSubmissions();
    auto* Edit = Add<TEditDouble>({{NameSy, L"q"}, {ValueSy, L"word"}});
    Char Key = L'a';
    // A key other than Enter is left as it was, so the edit can still take it as input.
    Form().ControlKeyPress(Edit->TheControl(), Key);
    EXPECT_EQ(Key, L'a');
    EXPECT_TRUE(Submitted.empty());
    // 13 is Enter. The form sets the key to 0 once it has dealt with it, which keeps the edit from
    // handling it as well.
    Key = 13;
    Form().ControlKeyPress(Edit->TheControl(), Key);
    EXPECT_EQ(Key, 0);
    ASSERT_EQ(Submitted.size(), 1u);
    EXPECT_EQ(Submitted[0].Method, L"Get");
    EXPECT_EQ(Submitted[0].Lines, L"q=word");
    // The handler is told the viewer as the sender, not the form or the edit.
    EXPECT_EQ(Submitted[0].Sender, static_cast<TObject*>(&Viewer));
}

TEST_F(Forms, EnterElsewhereSubmitsNothingAndIsDroppedWithoutAHandler) {
    auto* Edit = Add<TEditDouble>({{NameSy, L"q"}});
    // The memo is only a window record that belongs to no node, so the form has to go by the kind
    // of window.
    const auto Memo = CreateFormWindowRecord(fwMemo);
    CatchSubmissions();
    Char Key = 13;
    Form().ControlKeyPress(Memo.get(), Key);
    // The key is left in place for a memo, where Enter starts a new line.
    EXPECT_EQ(Key, 13);
    EXPECT_TRUE(Submitted.empty());
    Document.SubmitForm = nullptr;
    // Key is still 13 from the memo's turn. For an edit it is used up even when nobody takes the
    // submission.
    Form().ControlKeyPress(Edit->TheControl(), Key);
    EXPECT_EQ(Key, 0);
}

TEST_F(Forms, ASubmissionLeavesOutDisabledControlsAndEndsWithTheButton) {
    CatchSubmissions();
    // The edit has a value but is disabled, and the second check box is not checked: two different
    // reasons for being left out of a submission.
    Add<TEditDouble>({{NameSy, L"t"}, {ValueSy, L"x"}, {DisabledSy, L""}});
    Add<TCheckDouble>({{NameSy, L"c"}, {CheckedSy, L""}});
    Add<TCheckDouble>({{NameSy, L"off"}});
    // The argument is the pressed button's own line. It is added after the controls' lines.
    Form().SubmitTheForm(L"go=Send");
    ASSERT_EQ(Submitted.size(), 1u);
    EXPECT_EQ(Submitted[0].Lines, L"c=on,go=Send");
    // GetFormSubmission keeps the disabled edit's t=x, which SubmitTheForm drops. Both leave out
    // the unchecked box.
    EXPECT_EQ(Form().GetFormSubmission()->CommaText(), L"t=x,c=on");
    // An empty text stands for no button and adds no line.
    Form().SubmitTheForm(L"");
    EXPECT_EQ(Submitted[1].Lines, L"c=on");
}

TEST_F(Forms, SavedLinesReachTheControlsTheyName) {
    // Each line is split at its first "=", so "q=a=b" gives the value "a=b". The number before the
    // colon counts the lines for that name, ignoring case, and not the lines of the list:
    // "other=3" is the second line and still arrives as 0. Lines without "=", without a name or
    // with an unknown name reach no control.
    const struct {
        const wchar_t* Lines;  // CR LF separated
        const wchar_t *Q, *Other;
    } Cases[] = {
        {L"q=a=b", L"init,0:a=b", L"init"},
        {L"Q=1\r\nq=2", L"init,0:1,1:2", L"init"},
        {L"q\r\nother=3\r\nnone=4", L"init", L"init,0:3"},
        {L"=5", L"init", L"init"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Lines);
        // A new page for each case keeps the controls of the case before, which have the same
        // names, out of the form.
        NewPage();
        auto* Q = Add<TEditDouble>({{NameSy, L"q"}});
        auto* Other = Add<TEditDouble>({{NameSy, L"other"}});
        TStringList Lines;
        Lines.SetText(C.Lines);
        Form().SetFormData(Lines);
        const auto Joined = [](const std::vector<String>& V) {
            String S;
            for (const String& Item : V) S += (S.empty() ? L"" : L",") + Item;
            return S;
        };
        EXPECT_EQ(Joined(Q->Restored), C.Q);
        EXPECT_EQ(Joined(Other->Restored), C.Other);
    }
}

TEST_F(Forms, TheDocumentRestoresTheFormsItHasUntilOneFails) {
    auto* First = Add<TEditDouble>({{NameSy, L"a"}});
    // Without a current form the next control starts another one, which gives the document two
    // forms.
    Document.FCurrentForm = nullptr;
    auto* Second = Add<TEditDouble>({{NameSy, L"b"}});
    ASSERT_EQ(Document.HtmlFormList.Count(), 2);
    TFormData Data;
    // One list is added for each form, in the order of the forms.
    Document.GetFormControlData(Data);
    ASSERT_EQ(Data.Count(), 2);
    EXPECT_EQ(Data[0]->CommaText(), L"a=");
    // Three more lists are added and the two just read are deleted, which leaves a=1, b=2 and c=3.
    // The third has no form to go to and must be passed over.
    for (const wchar_t* Lines : {L"a=1", L"b=2", L"c=3"}) {
        Data.Add(std::make_unique<TStringList>());
        Data[Data.Count() - 1]->SetText(Lines);
    }
    Data.Delete(0);
    Data.Delete(0);
    Document.SetFormControlData(Data);
    EXPECT_EQ(First->TheControl()->Text(), L"1");
    EXPECT_EQ(Second->TheControl()->Text(), L"2");

    // The restore fails in the first form. The second then keeps its 2 and does not become 4, and
    // the caller sees no exception.
    Data[0]->SetText(L"a=fail");
    Data[1]->SetText(L"b=4");
    Document.SetFormControlData(Data);
    EXPECT_EQ(Second->TheControl()->Text(), L"2");
}

// ---- Radio groups ------------------------------------------------------------------------

TEST_F(Forms, CheckingARadioButtonUnchecksItsGroupIgnoringCase) {
    // The names "r" and "R" make one group; "s" is another. The checks are made on the document
    // layer's real radio buttons, with records for windows.
    auto* R1 = AddKind<TRadioButtonFormControlObj>({{NameSy, L"r"}});
    auto* R2 = AddKind<TRadioButtonFormControlObj>({{NameSy, L"R"}});
    auto* Other = AddKind<TRadioButtonFormControlObj>({{NameSy, L"s"}});
    auto* Unnamed1 = AddKind<TRadioButtonFormControlObj>({});
    auto* Unnamed2 = AddKind<TRadioButtonFormControlObj>({});
    std::vector<TObject*> Changed;
    Document.ObjectChange = [&Changed](TObject*, TObject* Obj, const String&) { Changed.push_back(Obj); };
    Other->SetChecked(true);
    R1->SetChecked(true);
    // This notes R1 as checked, so losing the check to R2 counts as a change of its contents.
    R1->RememberContents();  // R1 entered while checked
    R2->SetChecked(true);
    EXPECT_FALSE(R1->Checked());
    // An unchecked button of a group also gives up its tab stop.
    EXPECT_FALSE(R1->TabStop());
    // Only the button that lost its check tells of a change; neither R2 nor the button of the
    // other group does.
    EXPECT_EQ(Changed, std::vector<TObject*>{R1});
    EXPECT_TRUE(R2->Checked());
    EXPECT_TRUE(Other->Checked());
    // Buttons without a name form no group.
    Unnamed1->SetChecked(true);
    Unnamed2->SetChecked(true);
    EXPECT_TRUE(Unnamed1->Checked());
}

TEST_F(Forms, ArrowKeysMoveTheCheckWithinAGroupWithoutWrapping) {
    auto* A = AddKind<TRadioButtonFormControlObj>({{NameSy, L"g"}});
    AddKind<TRadioButtonFormControlObj>({{NameSy, L"h"}});
    auto* B = AddKind<TRadioButtonFormControlObj>({{NameSy, L"G"}});
    auto* Check = Add<TCheckDouble>({{NameSy, L"c"}});
    // The keys are the arrows: 37 left, 38 up, 39 right, 40 down. Right and down go to the next
    // button of the group, left and up to the one before. From A they reach B over the "h" button
    // between them. At either end nothing moves, which the rows with nullptr check.
    const struct {
        TRadioButtonFormControlObj* From;
        uint16_t Key;
        TRadioButtonFormControlObj* Checked;  // nullptr: nothing moves
    } Cases[] = {
        {A, 39, B}, {A, 40, B}, {B, 37, A}, {B, 38, A}, {B, 39, nullptr}, {A, 37, nullptr},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Key);
        // Both checks are cleared first, so what is read afterwards is the doing of this key
        // alone.
        A->SetChecked(false);
        B->SetChecked(false);
        uint16_t Key = C.Key;
        Form().AKeyDown(C.From->TheControl(), Key, {});
        // An arrow key on a radio button is used up even when there is no button to move to;
        // otherwise it would go on to the viewer.
        EXPECT_EQ(Key, 0);
        EXPECT_EQ(A->Checked(), C.Checked == A);
        EXPECT_EQ(B->Checked(), C.Checked == B);
    }
    EXPECT_TRUE(Viewer.KeysDown.empty());
    // Other keys, and every key of a check box, go to the viewer.
    for (auto [Window, Key] : {std::pair{A->TheControl(), uint16_t{34}}, std::pair{Check->TheControl(), uint16_t{39}}}) {
        // Key 34 is Page Down, which a radio button has no use for. For a check box even an arrow
        // is not used up, so both keys arrive unchanged at the viewer.
        uint16_t K = Key;
        Form().AKeyDown(Window, K, {});
        EXPECT_EQ(K, Key);
    }
    EXPECT_EQ(Viewer.KeysDown, (std::vector<uint16_t>{34, 39}));
}

// ---- A control's attributes ----------------------------------------------------------------

TEST_F(Forms, DisabledAndReadonlyFollowTheirTexts) {
    // DISABLED is off only for "no", in any case, and "0"; an empty text turns it on, and the last
    // of two counts. READONLY goes by its presence alone, so even "false" sets it.
    const struct {
        std::initializer_list<std::pair<TAttrSymb, const wchar_t*>> Attributes;
        bool Disabled, Readonly;
    } Cases[] = {
        {{{DisabledSy, L""}}, true, false},
        {{{DisabledSy, L"disabled"}}, true, false},
        {{{DisabledSy, L"yes"}}, true, false},
        {{{DisabledSy, L"NO"}}, false, false},
        {{{DisabledSy, L"0"}}, false, false},
        {{{DisabledSy, L"no"}, {DisabledSy, L"1"}}, true, false},
        {{{ReadonlySy, L"false"}}, false, true},
        {{}, false, false},
    };
    for (const auto& C : Cases) {
        auto* Edit = CreateNode<TEditDouble>(Document, AttributeList(C.Attributes).get()).release();
        EXPECT_EQ(Edit->Disabled, C.Disabled);
        // The state must reach the window too and not only the node's own field.
        EXPECT_EQ(Edit->TheControl()->Enabled(), !C.Disabled);
        EXPECT_EQ(Edit->Readonly, C.Readonly);
    }
}

TEST_F(Forms, TabIndexesComeFirstInTheirOrderThenDocumentOrder) {
    auto* Third = Add<TEditDouble>({{TabIndexSy, L"3"}});
    auto* Plain = Add<TEditDouble>({});
    auto* AlsoThird = Add<TEditDouble>({{TabIndexSy, L"3"}});
    auto* First = Add<TEditDouble>({{TabIndexSy, L"1"}});
    auto* Zero = Add<TEditDouble>({{TabIndexSy, L"0"}});
    auto* Word = Add<TEditDouble>({{TabIndexSy, L"x"}});
    // The places are handed out from 0 without gaps, whatever the numbers in the page. TABINDEX 1
    // gets 0, and the two with 3 get 1 and 2 in document order. No TABINDEX, 0 and a word give no
    // place, shown as -1.
    Document.TabOrderList.AssignTabOrders();
    EXPECT_EQ(First->TabOrder(), 0);
    EXPECT_EQ(Third->TabOrder(), 1);
    EXPECT_EQ(AlsoThird->TabOrder(), 2);
    for (TFormControlObj* Unordered : {Plain, Zero, Word}) EXPECT_EQ(Unordered->TabOrder(), -1);
}

TEST_F(Forms, AControlFreedBeforeLayoutLeavesTheTabOrder) {
    Add<TEditDouble>({{TabIndexSy, L"2"}});
    ASSERT_EQ(Document.TabOrderList.Count(), 1);
    // Clearing the forms frees their controls. Each must take itself off the tab order list, or a
    // later AssignTabOrders would go through freed nodes.
    Document.HtmlFormList.Clear();
    EXPECT_EQ(Document.TabOrderList.Count(), 0);
}

// The CSS box of a control: its style given through a parsed INPUT.
TEST_F(Forms, TheCssBoxGivesSpacingBordersAndSizes) {
    // 50% of 400 is 200, but 50% of 16 is 8 and comes out as 10, the least width. 100% of 300 less
    // margins of 5 and 5 is 290. 150% is not taken as a percentage, so the width stays at 77. A
    // height of 30 with borders of 2 leaves 26. The borders also add to the spaces: 1 + 2 = 3
    // above and below. Margins are read in the order top, right, bottom, left.
    const struct {
        const wchar_t* Style;
        int32_t Line;  // the available width
        int32_t Width, FHeight, HSpaceL, HSpaceR, VSpaceT, VSpaceB;
        bool Percent;
    } Cases[] = {
        {L"width:50%", 400, 200, 0, 0, 0, 1, 1, true},
        {L"width:50%", 16, 10, 0, 0, 0, 1, 1, true},
        {L"width:100%;margin:0 5px", 300, 290, 0, 5, 5, 0, 0, true},
        {L"width:150%", 300, 77, 0, 0, 0, 1, 1, false},
        {L"width:80px;height:30px;border:2px solid", 300, 77, 26, 2, 2, 3, 3, false},
        {L"margin:4px 3px 2px 1px", 300, 77, 0, 1, 3, 4, 2, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Style);
        Parse(String(L"<input style=\"") + C.Style + L"\">");
        // The properties come from the control of the parsed page and are applied to a second
        // control, the double. They stay valid only until the next case is parsed.
        const TProperties* Prop = Form().ControlList[0]->Properties();
        ASSERT_NE(Prop, nullptr);
        auto* Edit = Add<TEditDouble>({});
        // 77 is none of the results worked out from a percentage, so a width of 77 afterwards
        // means that the style left it alone.
        Edit->SetClientWidth(77);
        Edit->ProcessProperties(Prop);
        // The percentage can be worked out only here, where the available width is known.
        // ProcessProperties alone just notes it.
        Edit->DrawLogicInline(nullptr, nullptr, C.Line, 100);
        EXPECT_EQ(Edit->PercentWidth, C.Percent);
        EXPECT_EQ(Edit->ClientWidth(), C.Width);
        EXPECT_EQ(Edit->FHeight, C.FHeight);
        EXPECT_EQ(Edit->HSpaceL, C.HSpaceL);
        EXPECT_EQ(Edit->HSpaceR, C.HSpaceR);
        EXPECT_EQ(Edit->VSpaceT, C.VSpaceT);
        EXPECT_EQ(Edit->VSpaceB, C.VSpaceB);
    }
}

// ---- Events ------------------------------------------------------------------------------

TEST_F(Forms, EventsReachTheDocumentsHandlersWhenTheirAttributesAreGiven) {
    std::vector<String> Events;
    // Makes a handler that notes its name and the text of the attribute, such as "focus:f()". The
    // list is captured by reference and must outlive the handlers' use.
    const auto Record = [&](const wchar_t* Name) {
        return [this, &Events, Name](TObject* Sender, TObject*, const String& Attribute) {
            EXPECT_EQ(Sender, static_cast<TObject*>(&Viewer));
            Events.push_back(String(Name) + L":" + Attribute);
        };
    };
    Document.ObjectFocus = Record(L"focus");
    Document.ObjectBlur = Record(L"blur");
    Document.ObjectClick = Record(L"click");
    Document.ObjectChange = Record(L"change");
    TObject* Entered = nullptr;
    Document.ControlEnterEvent = [&](TObject* Sender) { Entered = Sender; };

    auto* Plain = Add<TEditDouble>({});
    auto* Scripted = Add<TEditDouble>(
        {{OnFocusSy, L"f()"}, {OnBlurSy, L"b()"}, {OnChangeSy, L"c()"}, {OnClickSy, L"k()"}});
    for (TEditDouble* Edit : {Plain, Scripted}) {
        // Reset for each edit, so the 2 expected below is one repaint for entering and one for
        // leaving.
        Viewer.Invalidations = 0;
        Edit->EnterEvent(Edit->TheControl());
        EXPECT_TRUE(Edit->Active);
        // The enter event of the document gets the control's node, not its window, and comes
        // without any attribute.
        EXPECT_EQ(Entered, Edit);
        Edit->ExitEvent(Edit->TheControl());
        EXPECT_FALSE(Edit->Active);
        EXPECT_EQ(Viewer.Invalidations, 2);
        Edit->FormControlClick(Edit->TheControl());
        Edit->HandleMouseMove(Edit->TheControl(), {}, 3, 4);
    }
    // The plain edit tells only of its click, with an empty text; focus, change and blur need
    // their attributes. On leaving, the change is told before the blur, so a handler for the blur
    // already knows of it.
    EXPECT_EQ(Events, (std::vector<String>{L"click:", L"focus:f()", L"change:c()", L"blur:b()", L"click:k()"}));
    // The contents are compared only with ONCHANGE.
    EXPECT_EQ(Plain->Remembered + Plain->Notified, 0);
    // Entering remembers the contents and leaving compares them, once each for one visit.
    EXPECT_EQ(Scripted->Remembered, 1);
    EXPECT_EQ(Scripted->Notified, 1);
    // Mouse moves need no attribute: both edits pass theirs to the viewer, with the node as the
    // sender.
    ASSERT_EQ(Viewer.MouseMoves.size(), 2u);
    EXPECT_EQ(Viewer.MouseMoves[1].Sender, Scripted);
    EXPECT_EQ(Viewer.MouseMoves[1].X, 3);
}

TEST_F(Forms, ControlsNotPlacedByTheLastPaintStayReachableOffScreen) {
    auto* Shown = Add<TEditDouble>({});
    auto* Unshown = Add<TEditDouble>({});
    Shown->DrawInline(nullptr, 20, 30, 0, nullptr);
    // ShowIt marks the control as placed by the last paint. The other one lacks it, though it has
    // a position of its own.
    Shown->ShowIt = true;
    Unshown->Hide();
    Unshown->SetLeft(50);
    // A hidden window cannot take the focus, so controls that were not placed are made visible for
    // Tab but moved to -4000, out of sight. The placed one stays at 20, 30.
    Document.FormControlList.ActivateTabbing();
    EXPECT_EQ(Shown->Left(), 20);
    EXPECT_EQ(Shown->Top(), 30);
    EXPECT_TRUE(Unshown->TheControl()->Visible());
    EXPECT_EQ(Unshown->Left(), -4000);
}

// ---- The page's windowed controls --------------------------------------------------------

TEST_F(Forms, APageHoldsAThousandWindowedControlsAndStepsOverTheRest) {
    String Html;
    for (int I = 0; I < 20000; ++I) Html += L"<input name=i>";
    // These come after the limit has been reached. The textarea and the select get no window, and
    // the text inside them must be skipped with them and not turn up as text of the page.
    Html += L"<textarea>dropped</textarea><select><option>gone<option selected value=v>too</select>"
            L"<input type=HIDDEN name=h value=1>after";
    const auto Start = std::chrono::steady_clock::now();
    Parse(Html);
    // Stepping over the surplus controls must stay cheap; the bound leaves ample room for a slow
    // machine.
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(30));
    EXPECT_EQ(Document.WindowedControls.Count(), TWindowedControlCount::MaxWindowedControls);
    // Hidden fields take no window and still join.
    ASSERT_EQ(Document.FormControlList.Count(), TWindowedControlCount::MaxWindowedControls + 1);
    // Indexes run from 0, so this is the entry just after the last windowed control: the hidden
    // field.
    EXPECT_EQ(Document.FormControlList[TWindowedControlCount::MaxWindowedControls]->Name(), L"h");
    const String Text = LastSection(*Body().MyCell).Text();
    EXPECT_NE(Text.find(L"after"), String::npos);
    for (const wchar_t* Dropped : {L"dropped", L"gone", L"too"}) EXPECT_EQ(Text.find(Dropped), String::npos) << Dropped;
    Document.Clear();
    // The count goes back to 0 with the page; otherwise the next page in the same document would
    // start with its allowance used up.
    EXPECT_EQ(Document.WindowedControls.Count(), 0);
}

}  // namespace

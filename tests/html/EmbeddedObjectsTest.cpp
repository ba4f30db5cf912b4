// The objects of PANEL, IFRAME, PROGRESS and METER elements in the layout:
// the attributes they read and the sizes they take in a line, with or
// without windowed controls.
#include <gtest/gtest.h>

#include "tests/html/ParserFixture.h"

namespace {

class EmbeddedObjects : public HtmlParser {
protected:
    // The first object of the page's text, parsed from Html.
    template <class T>
    T& ObjectOf(const String& Html) {
        Parse(Html);
        const TSizeableObjList& Objects = LastSection(*Body().MyCell).Images;
        EXPECT_EQ(Objects.Count(), 1) << Html;
        auto* Object = dynamic_cast<T*>(Objects[0]);
        if (!Object) throw Exception(L"not the object looked for");
        return *Object;
    }
};

TEST_F(EmbeddedObjects, ControlsTakeTheirSizeInALine) {
    const struct {
        const wchar_t* Html;
        int32_t Width, Height;  // the client size for a line 400 wide in a room 300 high
    } Cases[] = {
        // The control's own size, unless pixel sizes are given.
        {L"<panel>", 30, 20},
        {L"<panel width=200 height=50>", 200, 50},
        {L"<progress>", 100, 20},
        // One side given: the other is the bar's own.
        {L"<meter height=10>", 100, 10},
        {L"<meter width=80>", 80, 20},
        // A percentage of the room, the other side in proportion.
        {L"<panel width=50%>", 200, 133},
        {L"<progress width=25% height=50%>", 100, 150},
        // CSS sizes win over the attributes.
        {L"<panel width=10 style=\"width: 60px; height: 70px\">", 60, 70},
    };
    for (const auto& Case : Cases) {
        auto& Object = ObjectOf<TControlObj>(Case.Html);
        Object.DrawLogicInline(nullptr, nullptr, 400, 300);
        EXPECT_EQ(Object.ClientWidth(), Case.Width) << Case.Html;
        EXPECT_EQ(Object.ClientHeight(), Case.Height) << Case.Html;
    }
}

TEST_F(EmbeddedObjects, APercentageSizeFollowsTheRoomAtEveryLayout) {
    auto& Object = ObjectOf<TPanelObj>(L"<panel width=50% height=40>");
    Object.DrawLogicInline(nullptr, nullptr, 400, 300);
    EXPECT_EQ(Object.ClientWidth(), 200);
    Object.DrawLogicInline(nullptr, nullptr, 100, 300);
    EXPECT_EQ(Object.ClientWidth(), 50);
    EXPECT_EQ(Object.ClientHeight(), 40);
}

TEST_F(EmbeddedObjects, APanelReadsItsAttributesAndNeverFloats) {
    const auto& Panel = ObjectOf<TPanelObj>(L"<panel align=left border=15 alt=\"A clip\">");
    EXPECT_EQ(Panel.Floating(), aNone);
    EXPECT_EQ(Panel.VertAlign, aBottom);
    EXPECT_EQ(Panel.BorderWidth, 10);
    EXPECT_FALSE(Panel.NoBorder);
    EXPECT_EQ(Panel.Alt(), L"A clip");
    EXPECT_EQ(Panel.Title, L"A clip");
    EXPECT_EQ(Document.PanelList.Count(), 1);

    const auto& Plain = ObjectOf<TPanelObj>(L"<panel border=0>");
    EXPECT_TRUE(Plain.NoBorder);
    EXPECT_EQ(Plain.BorderWidth, 0);
    EXPECT_EQ(ObjectOf<TPanelObj>(L"<panel border=-3>").BorderWidth, 0);
}

TEST_F(EmbeddedObjects, AFrameReadsItsAttributesAndExpandsItsSource) {
    Viewer.ExpandName = [](const String& Name) { return L"C:\\pages\\" + Name; };
    const auto& Frame = ObjectOf<TFrameObj>(
        L"<iframe src=\"  inner.htm#top \" scrolling=No frameborder=0 marginwidth=7 marginheight=9 alt=x>");
    EXPECT_EQ(Frame.Source(), L"inner.htm#top");
    EXPECT_EQ(Frame.Url(), L"C:\\pages\\inner.htm#top");
    EXPECT_TRUE(Frame.NoScroll);
    EXPECT_TRUE(Frame.NoBorder);
    EXPECT_EQ(Frame.frMarginWidth, 7);
    EXPECT_EQ(Frame.frMarginHeight, 9);
    EXPECT_EQ(Frame.Alt(), L"x");

    // Without a source nothing is expanded; the document's own event wins
    // over the viewer's expansion.
    Viewer.ExpandedNames.clear();
    EXPECT_EQ(ObjectOf<TFrameObj>(L"<iframe scrolling=auto>").Url(), L"");
    EXPECT_FALSE(ObjectOf<TFrameObj>(L"<iframe>").NoScroll);
    EXPECT_TRUE(Viewer.ExpandedNames.empty());
    Document.OnExpandName = [](TObject*, const String& Src, String& Result) { Result = L"event:" + Src; };
    EXPECT_EQ(ObjectOf<TFrameObj>(L"<iframe src=a.htm>").Url(), L"event:a.htm");
}

TEST_F(EmbeddedObjects, PrintCopiesKeepTheSizes) {
    auto& Panel = ObjectOf<TPanelObj>(L"<panel width=50% height=40>");
    Panel.DrawLogicInline(nullptr, nullptr, 400, 300);
    const std::unique_ptr<ThtDocument> Copy = ThtDocument::CreateCopy(Document);
    const TSection& CopiedSection = LastSection(*dynamic_cast<const TBlock&>(*(*Copy)[0]).MyCell);
    const auto& Copied = dynamic_cast<const TPanelObj&>(*CopiedSection.Images[0]);
    EXPECT_EQ(Copied.SetWidth, 30);
    EXPECT_EQ(Copied.SetHeight, 40);
    EXPECT_EQ(Copied.ClientWidth(), 200);
    // A copy is no panel of the page's.
    EXPECT_EQ(Copy->PanelList.Count(), 0);
    EXPECT_EQ(Document.PanelList.Count(), 1);
}

}  // namespace

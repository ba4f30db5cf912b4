// Path data: parsing into sub-paths and segments, flattening, bounds and
// the text written back.
#include <gtest/gtest.h>

#include <string>

#include "svg/Path.h"
#include "tests/graphics/PathExpect.h"
#include "tests/support/ErrorOf.h"

namespace {

// "type:x,y x,y|..." per sub-path: each segment's type and control points,
// a sub-path ending in "Z!" when it is closed.
std::string DumpPath(const TSvgPath& Path) {
    std::string Text;
    for (int32_t I = 0; I < Path.Count(); ++I) {
        TSvgSubPath* Sub = Path.GetPath(I);
        if (I > 0) Text += " | ";
        for (int32_t S = 0; S < Sub->Count(); ++S) {
            const TSvgPathSeg* Seg = Sub->GetSeg(S);
            Text += "[" + std::to_string(int(Seg->SegType())) + " from " + std::to_string(Seg->FirstPt().X) + "," +
                    std::to_string(Seg->FirstPt().Y) + ":";
            for (const TPointD& Pt : Seg->CtrlPts()) Text += " " + std::to_string(Pt.X) + "," + std::to_string(Pt.Y);
            Text += "]";
        }
        if (Sub->isClosed) Text += "Z!";
    }
    return Text;
}

std::string Dumped(const char* Data) {
    TSvgPath Path;
    Path.Parse(Data);
    return DumpPath(Path);
}

TEST(SvgPathParse, CommandsAndImplicitRepeats) {
    struct Case {
        const char* Data;
        const char* SameAs;  // a form that must parse identically
    } Cases[] = {
        {"M0,0L10,10,20,0", "M 0 0 L 10 10 20 0"},
        {"M 0 0 10 10 20 0", "M 0 0 L 10 10 20 0"},
        {"m 1 1 2 2", "M 1 1 L 3 3"},
        {"M 0 0 l 1 1 1 1", "M 0 0 L 1 1 2 2"},
        {"M1.5.5L2-3", "M 1.5 0.5 L 2 -3"},
        {"M 1e1 0 L 2E-1 1", "M 10 0 L 0.2 1"},
        {"M 10 10 h 5 -2 v 5", "M 10 10 H 15 13 V 15"},
        {"M 10 10 c 0 0 10 0 10 10 0 0 1 0 1 1", "M 10 10 C 10 10 20 10 20 20 20 20 21 20 21 21"},
        {"M 10 10 q 1 1 2 0 s 1 1 2 0", "M 10 10 Q 11 11 12 10 S 13 11 14 10"},
        {"M 10 10 t 1 1 1 1", "M 10 10 T 11 11 12 12"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Data);
        EXPECT_EQ(Dumped(C.Data), Dumped(C.SameAs));
    }
}

TEST(SvgPathParse, SubPathsStartAndClose) {
    TSvgPath Path;
    Path.Parse("M 10 20");
    EXPECT_EQ(Path.Count(), 0);

    Path.Parse("M 10 20 Z");
    ASSERT_EQ(Path.Count(), 1);
    TSvgSubPath* Sub = Path.GetPath(0);
    ASSERT_EQ(Sub->Count(), 1);
    EXPECT_TRUE(Sub->isClosed);
    EXPECT_EQ(Sub->GetSeg(0)->SegType(), stClose);
    ExpectPoint(Sub->GetSeg(0)->FirstPt(), {10, 20});
    ExpectPath(Sub->GetSeg(0)->CtrlPts(), {{10, 20}});

    // Path data must begin with a move-to.
    for (const char* Text : {"L 5 5", " l 5 5 M 0 0 L 1 1", "Z", "5 5"}) {
        Path.Parse(Text);
        EXPECT_EQ(Path.Count(), 0) << Text;
    }
    Path.Parse("m 3 4 l 1 0");
    ExpectPoint(Path.GetPath(0)->GetFirstPt(), {3, 4});

    // After Z a new sub-path starts where the closed one began.
    Path.Parse("M 1 1 L 10 0 10 10 Z L 5 5");
    ASSERT_EQ(Path.Count(), 2);
    ExpectPoint(Path.GetPath(1)->GetFirstPt(), {1, 1});
    EXPECT_FALSE(Path.GetPath(1)->isClosed);
}

TEST(SvgPathParse, MalformedTextKeepsWhatWasRead) {
    TSvgPath Path;
    Path.Parse("M 0 0 L +5 5");
    ASSERT_EQ(Path.Count(), 1);
    ASSERT_EQ(Path.GetPath(0)->Count(), 1);
    EXPECT_TRUE(Path.GetPath(0)->GetSeg(0)->CtrlPts().empty());

    // The lone 20 becomes the current x, where the next L starts.
    Path.Parse("M 0 0 L 10 10 20 L 5 5");
    ExpectPath(Path.GetPath(0)->GetFlattenedPath(1), {{0, 0}, {10, 10}, {20, 10}, {5, 5}});

    Path.Parse("M 0 0 L 1 1 X L 9 9");
    EXPECT_EQ(Dumped("M 0 0 L 1 1 X L 9 9"), Dumped("M 0 0 L 1 1"));
}

TEST(SvgPathParse, Arcs) {
    TSvgPath Path;
    // Flags without separators: large-arc 1, sweep 1, end (10, 10) relative.
    Path.Parse("M0 0a5 5 0 1110 10");
    ASSERT_EQ(Path.Count(), 1);
    auto* Arc = static_cast<TSvgASegment*>(Path.GetPath(0)->GetSeg(0));
    ASSERT_EQ(Arc->SegType(), stArc);
    ExpectPoint(Arc->ArcInfo().endPos, {10, 10});
    EXPECT_TRUE(Arc->ArcInfo().sweepClockW);
    EXPECT_EQ(Arc->CtrlPts().size(), 5u);

    // A zero radius adds no arc but moves the current point.
    Path.Parse("M 0 0 A 0 5 0 0 1 10 0 L 10 10");
    ASSERT_EQ(Path.GetPath(0)->Count(), 1);
    ExpectPoint(Path.GetPath(0)->GetSeg(0)->FirstPt(), {10, 0});

    // Radii too small for the end points are enlarged to reach both.
    Path.Parse("M 0 0 A 1 1 0 0 1 10 0");
    Arc = static_cast<TSvgASegment*>(Path.GetPath(0)->GetSeg(0));
    EXPECT_NEAR(Arc->ArcInfo().rec.Width(), 10, 1e-9);
    const TPathD Flat = Path.GetPath(0)->GetFlattenedPath(1);
    ExpectPoint(Flat.front(), {0, 0});
    EXPECT_NEAR(Flat.back().X, 10, 1e-6);
    EXPECT_NEAR(Flat.back().Y, 0, 1e-6);
    // Sweep 1 turns clockwise on screen: over the top of the chord.
    EXPECT_NEAR(PathBoundsD(Flat).Top, -5, 0.2);
    Path.Parse("M 0 0 A 1 1 0 0 0 10 0");
    EXPECT_NEAR(PathBoundsD(Path.GetPath(0)->GetFlattenedPath(1)).Bottom, 5, 0.2);

    // The flags choose among the four arcs through both points.
    struct FlagCase {
        const char* Data;
        double CentreY, Top, Bottom;
    } Flags[] = {
        {"M 0 0 A 10 10 0 0 1 10 0", 8.660254, -1.339746, 0},
        {"M 0 0 A 10 10 0 1 1 10 0", -8.660254, -18.660254, 0},
        {"M 0 0 A 10 10 0 0 0 10 0", -8.660254, 0, 1.339746},
        {"M 0 0 A 10 10 0 1 0 10 0", 8.660254, 0, 18.660254},
    };
    for (const FlagCase& C : Flags) {
        SCOPED_TRACE(C.Data);
        Path.Parse(C.Data);
        Arc = static_cast<TSvgASegment*>(Path.GetPath(0)->GetSeg(0));
        EXPECT_NEAR(Arc->ArcInfo().rec.MidPoint().Y, C.CentreY, 1e-6);
        const TRectD Bounds = PathBoundsD(Path.GetPath(0)->GetFlattenedPath(4));
        EXPECT_NEAR(Bounds.Top, C.Top, 0.05);
        EXPECT_NEAR(Bounds.Bottom, C.Bottom, 0.05);
    }
}

TEST(SvgPathFlatten, SmoothCurvesMirrorThePreviousControlPoint) {
    TSvgPath Path;
    Path.Parse("M0 0 C 0 10 10 10 10 0 S 20 -10 20 0");
    TRectD Bounds = PathBoundsD(Path.GetPath(0)->GetFlattenedPath(1));
    EXPECT_NEAR(Bounds.Bottom, 7.5, 0.05);
    EXPECT_NEAR(Bounds.Top, -7.5, 0.05);

    Path.Parse("M0 0 Q 5 10 10 0 T 20 0");
    Bounds = PathBoundsD(Path.GetPath(0)->GetFlattenedPath(1));
    EXPECT_NEAR(Bounds.Bottom, 5, 0.05);
    EXPECT_NEAR(Bounds.Top, -5, 0.05);

    // Without a curve before it, S mirrors nothing: its first control point
    // is its start.
    Path.Parse("M0 0 L 0 0 S 10 10 10 0");
    EXPECT_NEAR(PathBoundsD(Path.GetPath(0)->GetFlattenedPath(1)).Bottom, 40.0 / 9, 0.05);
}

TEST(SvgPathFlatten, KeepsTheFinestScaleAsked) {
    TSvgPath Path;
    Path.Parse("M 0 0 C 0 50 50 50 50 0");
    TSvgSubPath* Sub = Path.GetPath(0);
    const TPathD Coarse = Sub->GetFlattenedPath(1);
    const TPathD Fine = Sub->GetFlattenedPath(4);
    EXPECT_GT(Fine.size(), Coarse.size());
    ExpectPath(Sub->GetFlattenedPath(1), Fine);
    EXPECT_NEAR(Sub->GetBounds().Bottom, 37.5, 0.05);
}

TEST(SvgPathModel, RangeErrorsAndText) {
    TSvgPath Path;
    Path.Parse("M 1.5 2 L 3 4 Z");
    EXPECT_EQ(ErrorOf([&] { Path.GetPath(-1); }), L"TSvgPath.GetPath range error");
    EXPECT_EQ(ErrorOf([&] { Path.GetPath(1); }), L"TSvgPath.GetPath range error");
    TSvgSubPath* Sub = Path.GetPath(0);
    EXPECT_EQ(ErrorOf([&] { Sub->GetSeg(Sub->Count()); }), L"TSvgSubPath.GetSeg range error");
    EXPECT_EQ(ErrorOf([&] { Sub->AddSeg(stArc, {0, 0}, {}); }), L"TSvgSubPath.AddSeg error");

    TSvgSubPath* Lines = Path.AddPath(1);
    TSvgPathSeg* Seg = Lines->AddSeg(stLine, {0, 0}, {{1.5, 2}, {3, 4}});
    EXPECT_EQ(Seg->GetStringDef(false, 2), "L 1.5,2 3,4 ");
    EXPECT_EQ(Seg->GetStringDef(true, 2), "l 1.5,2 1.5,2 ");
    EXPECT_EQ(Sub->GetSeg(1)->GetStringDef(false, 2), "Z ");
    EXPECT_TRUE(Seg->ExtendSeg({{3, 4}, {5, 5}}));
    ExpectPath(Seg->CtrlPts(), {{1.5, 2}, {3, 4}, {5, 5}});

    // Control bounds of one vertical line are widened to one unit.
    TSvgPath Vertical;
    Vertical.Parse("M 2 0 V 10");
    const TRectD Rec = Vertical.CtrlBounds();
    EXPECT_DOUBLE_EQ(Rec.Left, 1.5);
    EXPECT_DOUBLE_EQ(Rec.Right, 2.5);
}

TEST(SvgPathModel, SimplePathHoldsTheOnPathPoints) {
    TSvgPath Path;
    Path.Parse("M 0 0 C 1 1 2 1 3 0 Q 4 1 5 0 L 6 6");
    ExpectPath(Path.GetPath(0)->GetSimplePath(), {{0, 0}, {3, 0}, {5, 0}, {6, 6}});
}

}  // namespace

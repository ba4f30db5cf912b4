// The document's pictures under Windows: fetching through the address, the
// viewer's hooks, files and resources; late deliveries to every waiting
// element; the cache's counts; animation only of painted GIFs; hover
// frames; the boxes of missing pictures; and the links of image maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "GifFiles.h"
#include "ParserFixture.h"
#include "frame/Forms.h"
#include "frame/PngImage.h"
#include "html/layout/MeasuringCanvas.h"
#include "html/pictures/ImageCache.h"
#include "html/pictures/ImageLoader.h"
#include "tests/support/TempFolder.h"
#include "tests/html/GifClock.h"

namespace {

// A W x H opaque PNG file.
std::string PngFile(int32_t W, int32_t H) {
    // Colour type 2 with 8 bits a channel is PNG truecolour without alpha, so a fetch finds no
    // transparency in these files.
    TPngImage Png;
    Png.CreateBlank(2, 8, W, H);
    for (int32_t Y = 0; Y < H; ++Y)
        for (int32_t X = 0; X < W; ++X) Png.SetPixels(X, Y, clRed);
    TMemoryStream Stream;
    Png.SaveToStream(&Stream);
    // The length is passed explicitly because a PNG holds zero bytes, at which a plain C string
    // would end.
    return std::string(static_cast<const char*>(Stream.Memory()), static_cast<size_t>(Stream.Size()));
}

String Base64(const std::string& Bytes) {
    static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    String Out;
    for (size_t I = 0; I < Bytes.size(); I += 3) {
        uint32_t Group = static_cast<uint8_t>(Bytes[I]) << 16;
        if (I + 1 < Bytes.size()) Group |= static_cast<uint8_t>(Bytes[I + 1]) << 8;
        if (I + 2 < Bytes.size()) Group |= static_cast<uint8_t>(Bytes[I + 2]);
        for (size_t D = 0; D < 4; ++D)
            Out += D <= Bytes.size() - I ? Char(Digits[(Group >> (18 - 6 * D)) & 63]) : L'=';
    }
    return Out;
}

// N frames of a 2 x 1 picture, 100 ms each.
std::string GifFile(int32_t N) {
    TGifWriter Writer(2, 1, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF});
    for (int32_t I = 0; I < N; ++I) {
        TGifFrameContent Frame = FrameOf(0, 0, 2, 1, {static_cast<uint8_t>(I % 4), 1});
        Frame.WithControl = true;
        Frame.Delay = 10;
        Writer.Frame(Frame);
    }
    const TBytes File = Writer.Trailed();
    return std::string(File.begin(), File.end());
}

// Gives the parser's document a cache of its own, switches pictures on and replaces the GIF clock
// with one the tests move by hand. The helpers answer the stream hook from Answers, log hook calls
// in Calls, lay the pictures out and read the cache's use counts.
class DocumentImages : public HtmlParser {
protected:
    DocumentImages() {
        Cache.SetSorted(true);
        Document.ImageCache = &Cache;
        Document.ShowImages = true;
        // GifTickCount is a global, so the old clock is kept and put back in the destructor;
        // otherwise later tests would run on this frozen one. Time stands at 1000 until a test
        // adds to GifNow.
        SavedTicks = GifTickCount;
        GifTickCount = [] { return GifNow; };
        GifNow = 1000;
    }
    // The order matters. The page is cleared while the cache is still attached, so that its
    // pictures can give back their uses. The pointer is then dropped because Cache, a member of
    // this class, is destroyed before the base class that holds Document.
    ~DocumentImages() override {
        Document.Clear();
        Document.ImageCache = nullptr;
        GifTickCount = SavedTicks;
    }

    // A stream hook answering Files[name] (a file's bytes, or a sentinel),
    // recording each call.
    void AnswerStreams() {
        // The name is looked up exactly as the document passes it, blanks and case included. An
        // unknown name leaves Stream as it came, which means this hook has no answer.
        Document.GetImage = [this](TObject*, const String& Src, TStream*& Stream) {
            Calls += L"image(" + Src + L") ";
            const auto It = Answers.find(Src);
            if (It == Answers.end()) return;
            if (It->second.Sentinel) {
                Stream = It->second.Sentinel;
                return;
            }
            // A fresh stream is made for each call and handed to the document. It comes back
            // through GottenImage below, which frees it.
            auto* Memory = new TMemoryStream;
            Memory->WriteBuffer(It->second.Bytes.data(), static_cast<int64_t>(It->second.Bytes.size()));
            Stream = Memory;
        };
        Document.GottenImage = [this](TObject*, const String& Src, TStream*& Stream) {
            Calls += L"gotten(" + Src + L") ";
            // The two sentinels are shared markers and not streams made by GetImage, so deleting
            // one would break the calls that follow.
            if (Stream != DelayImageStream && Stream != NoImageStream) delete Stream;
        };
    }
    // Lays every picture of the page out, as a section's layout does.
    std::vector<TImageObj*> LaidOutPictures() {
        // Looks at the last section of the body alone, so the test pages keep their pictures in
        // one paragraph. The pointers returned belong to that section and die with the page.
        std::vector<TImageObj*> Pictures;
        const TSection& Section = LastSection(*Body().MyCell);
        for (int32_t I = 0; I < Section.Images.Count(); ++I) {
            auto* Picture = dynamic_cast<TImageObj*>(Section.Images[I]);
            Picture->DrawLogicInline(nullptr, nullptr, 600, 400);
            Pictures.push_back(Picture);
        }
        return Pictures;
    }
    // Answers -1 for a name the cache doesn't hold, which keeps it apart from 0, a picture still
    // cached that nobody uses.
    int32_t Uses(const String& Name) const {
        const int32_t I = Cache.IndexOf(Name);
        return I < 0 ? -1 : Cache.CachableAt(I)->UsageCount;
    }

    // A sentinel takes precedence over the bytes. With neither, the hook hands out an empty
    // stream.
    struct TAnswer {
        std::string Bytes;
        TStream* Sentinel = nullptr;
    };
    std::map<String, TAnswer> Answers;
    // Each call adds its name and a trailing blank, so one string comparison checks which hooks
    // ran, with what name and in what order.
    String Calls;
    ThtImageCache Cache;
    TGifTickCount SavedTicks = nullptr;
};

TEST_F(DocumentImages, ADataAddressCarriesItsPictureWithoutAskingAnyHook) {
    AnswerStreams();
    const String Text = Base64(PngFile(3, 2));
    String Broken;
    // An encoded line break after each eight digits; the document has to drop these before
    // decoding, or the picture would be lost.
    for (size_t I = 0; I < Text.size(); I += 8) Broken += Text.substr(I, 8) + L"%0A";
    const struct {
        String Address;
        bool Picture;
    } Cases[] = {
        {L"data:image/png;base64," + Text, true},
        {L"data:image/png;base64," + Broken, true},                  // line breaks written %0A
        {L"data:image/gif;base64," + Text, true},                    // the bytes tell the kind
        {L"data:image/png," + Text, false},                          // no ";base64,"
        {L"data:image/png;base64," + Text.substr(0, 40) + L"!!", false},  // damaged: no picture, no error
        {L"data:image/png;base64,", false},
    };
    for (const auto& C : Cases) {
        // Without this, the count checked below would include the pictures of earlier cases, and a
        // repeated address could be answered from the cache.
        Cache.Clear();
        ThtImageTransparency Transparent = itrNone;
        // Both start as true, so the check below fails if the call leaves either of them unset.
        bool FromCache = true, Delay = true;
        ThtImage* Image = nullptr;
        EXPECT_NO_THROW(Image = Document.GetTheImage(C.Address, Transparent, FromCache, Delay)) << C.Address;
        EXPECT_EQ(Image != nullptr, C.Picture) << C.Address;
        if (Image) {
            EXPECT_EQ(Format(L"%dx%d", Image->Width(), Image->Height()), L"3x2");
        }
        // A data address is complete in itself: even a damaged one is a final failure and not a
        // picture to wait for.
        EXPECT_FALSE(Delay || FromCache) << C.Address;
        EXPECT_EQ(Cache.Count(), C.Picture ? 1 : 0);
    }
    EXPECT_EQ(Calls, L"");
}

TEST_F(DocumentImages, HooksAreAskedInOrderUntilOneAnswers) {
    AnswerStreams();
    TBitmap Given(4, 4);
    enum TBitmapAnswer { baNone, baDelay, baNo, baPlain, baColoured };
    TBitmapAnswer BitmapAnswer = baNone;
    Document.GetBitmap = [&](TObject*, const String& Src, TBitmap*& Bitmap, TColor& Color) {
        Calls += L"bitmap(" + Src + L") ";
        // The hook must find both arguments in their "no answer" state, since leaving them alone
        // is how it declines.
        EXPECT_EQ(Bitmap, nullptr);
        EXPECT_EQ(Color, -1);
        // Indexed by BitmapAnswer, so the entries must stay in the order of the enum. The last two
        // give the same bitmap and differ in whether a colour is set.
        const TBitmap* Answers[] = {nullptr, DelayImageBitmap, NoImageBitmap, &Given, &Given};
        Bitmap = const_cast<TBitmap*>(Answers[BitmapAnswer]);
        // A colour is what makes the result itrIntrinsic in the table below; left at -1, the same
        // bitmap comes back as itrNone.
        if (BitmapAnswer == baColoured) Color = clRed;
    };
    Document.GottenBitmap = [&](TObject*, const String& Src, TBitmap*&, TColor&) { Calls += L"gotbitmap(" + Src + L") "; };
    // Files are the last source tried. The folder doesn't exist, so a search that gets this far
    // ends without a picture.
    Viewer.ExpandName = [&](const String& Name) {
        Calls += L"expand(" + Name + L") ";
        return String(L"Z:\\no\\such\\folder\\") + Name;
    };
    // A delay sentinel ends the search with Delay set, and its hook gets no "gotten" call. A "no
    // image" sentinel passes the question on: from the bitmap hook to the stream hook, and from
    // the stream hook to the file. A real answer stops the search and is returned through the
    // matching "gotten" hook.
    const struct {
        TBitmapAnswer Bitmap;
        TStream* Stream;  // nullptr: the PNG's bytes
        const wchar_t* Calls;
        bool Picture, Delay;
        ThtImageTransparency Transparent;
    } Cases[] = {
        {baDelay, nullptr, L"bitmap( p.png ) ", false, true, itrNone},
        {baPlain, nullptr, L"bitmap( p.png ) gotbitmap( p.png ) ", true, false, itrNone},
        {baColoured, nullptr, L"bitmap( p.png ) gotbitmap( p.png ) ", true, false, itrIntrinsic},
        {baNo, nullptr, L"bitmap( p.png ) image( p.png ) gotten( p.png ) ", true, false, itrNone},
        {baNone, DelayImageStream, L"bitmap( p.png ) image( p.png ) ", false, true, itrNone},
        {baNone, NoImageStream, L"bitmap( p.png ) image( p.png ) expand( p.png ) ", false, false, itrNone},
    };
    for (const auto& C : Cases) {
        Cache.Clear();
        Calls.clear();
        BitmapAnswer = C.Bitmap;
        // The key has the blanks because the hooks receive the name untrimmed, while the cache
        // files the picture under the trimmed one.
        Answers[L" p.png "] = {PngFile(2, 2), C.Stream};
        ThtImageTransparency Transparent = itrNone;
        bool FromCache, Delay;
        ThtImage* Image = Document.GetTheImage(L" p.png ", Transparent, FromCache, Delay);
        EXPECT_EQ(Calls, C.Calls);
        EXPECT_EQ(Image != nullptr, C.Picture) << C.Calls;
        EXPECT_EQ(Delay, C.Delay) << C.Calls;
        EXPECT_EQ(Transparent, C.Transparent) << C.Calls;
        // Cached under the trimmed name: asked again, no hook is called.
        if (!Image) continue;
        Calls.clear();
        EXPECT_EQ(Document.GetTheImage(L"p.png", Transparent, FromCache, Delay), Image);
        EXPECT_TRUE(FromCache);
        EXPECT_EQ(Calls, L"");
        // Each of the two requests counts as a use, the one that fetched the picture and the one
        // served from the cache.
        EXPECT_EQ(Uses(L"p.png"), 2);
    }
}

TEST_F(DocumentImages, FilesAndResourcesAreReadWhenNoHookIsSet) {
    TTempFolder Folder;
    {
        // The surrounding block closes the file before the document tries to open it.
        TFileStream File(Folder.Path(L"pic.png"), fmCreate);
        const std::string Bytes = PngFile(5, 4);
        File.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    }
    Viewer.ExpandName = [&](const String& Name) {
        // As the viewer does: a network name is refused.
        return Name.rfind(L"//", 0) == 0 ? String() : Name.rfind(L"res:", 0) == 0 ? Name : Folder.Path(Name);
    };
    const struct {
        const wchar_t* Name;
        bool Picture;
    } Cases[] = {
        {L"pic.png", true},
        {L"res:logo.png.png", true},  // the resource "LOGO.PNG" of type "PNG"
        {L"res:logo.png", false},
        {L"missing.png", false},
        {L"//host/pic.png", false},
    };
    for (const auto& C : Cases) {
        // Emptied for each case, so that the check below shows the name was expanded exactly once
        // and passed on unchanged.
        Viewer.ExpandedNames.clear();
        ThtImageTransparency Transparent = itrNone;
        bool FromCache, Delay;
        EXPECT_EQ(Document.GetTheImage(C.Name, Transparent, FromCache, Delay) != nullptr, C.Picture) << C.Name;
        EXPECT_FALSE(Delay);
        EXPECT_EQ(Viewer.ExpandedNames, std::vector<String>{C.Name});
    }
}

TEST_F(DocumentImages, OneDeliveryServesEveryElementWaitingForTheName) {
    AnswerStreams();
    // The delay sentinel makes the document remember the element instead of giving up on the
    // picture.
    Answers[L"late.png"] = {"", DelayImageStream};
    Answers[L"bad.png"] = {"", DelayImageStream};
    Parse(L"<img src=late.png><img src=' late.png '><img src=bad.png>");
    const std::vector<TImageObj*> Pictures = LaidOutPictures();
    for (TImageObj* Picture : Pictures) {
        // Until the delivery the element shows the shared pending picture and stays marked as
        // missing.
        EXPECT_EQ(Picture->Image(), PendingImage());
        EXPECT_TRUE(Picture->Missing);
    }
    EXPECT_EQ(Calls, L"image(late.png) image(bad.png) ");  // the second waits without asking
    // The list has an entry for each element, not for each name, so late.png is in it twice.
    ASSERT_EQ(Document.MissingImages.Count(), 3);

    // Starts as true to prove that a delivery nobody waits for sets it to false.
    bool Reformat = true;
    TMemoryStream Nobody;
    Document.InsertImage(L"other.png", &Nobody, Reformat);  // nobody waits: nothing happens
    EXPECT_FALSE(Reformat);
    EXPECT_EQ(Cache.Count(), 0);

    const std::string Bytes = PngFile(6, 3);
    TMemoryStream Delivered;
    Delivered.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    // The name is given with blanks and still matches. The stream is a local of this test, so
    // InsertImage must leave it to the caller.
    Document.InsertImage(L" late.png ", &Delivered, Reformat);
    // The elements had no size of their own, so going from the placeholder to a 6 x 3 picture
    // calls for a new layout.
    EXPECT_TRUE(Reformat);
    ASSERT_NE(Pictures[0]->Image(), PendingImage());
    EXPECT_EQ(Pictures[0]->Image(), Pictures[1]->Image());
    EXPECT_EQ(Pictures[0]->Image()->Width(), 6);
    EXPECT_FALSE(Pictures[0]->Missing || Pictures[1]->Missing);
    // One cached picture with a use for each of the two elements; clearing the page has to give
    // both back.
    EXPECT_EQ(Uses(L"late.png"), 2);
    ASSERT_EQ(Document.MissingImages.Count(), 1);

    TMemoryStream Damaged;
    // Four bytes are too few even for the GIF signature, so decoding fails. The element then shows
    // the error picture and stops waiting, rather than staying in the list for good.
    Damaged.WriteBuffer("GIF8", 4);
    Document.InsertImage(L"bad.png", &Damaged, Reformat);
    EXPECT_EQ(Pictures[2]->Image(), ErrorImage());
    EXPECT_EQ(Document.MissingImages.Count(), 0);
}

TEST_F(DocumentImages, ClearingThePageGivesBackEveryUse) {
    AnswerStreams();
    Answers[L"Pic.PNG"] = {PngFile(2, 2)};
    // The three spellings differ in case alone. The cache treats them as one name, so the hook is
    // asked once, with the first spelling.
    Parse(L"<img src=Pic.PNG><img src=pic.png><img src=PIC.png>");
    LaidOutPictures();
    EXPECT_EQ(Uses(L"pic.png"), 3);
    EXPECT_EQ(Calls, L"image(Pic.PNG) gotten(Pic.PNG) ");
    NewPage();
    // The use count is 0 and not -1: the picture stays in the cache for the next page.
    EXPECT_EQ(Uses(L"pic.png"), 0);
}

TEST_F(DocumentImages, ALateBackgroundIsFetchedAgainWhenItArrives) {
    AnswerStreams();
    Answers[L" bg.gif "] = {"", DelayImageStream};  // the hook sees the expanded name as it is
    // Expansion adds blanks, which makes the expanded name visibly different from the one the page
    // gave.
    Document.OnExpandName = [](TObject*, const String& Src, String& Result) { Result = L" " + Src + L" "; };
    Document.SetBackgroundImage(L"bg.gif", {});
    Document.GetBackgroundImage();
    EXPECT_EQ(Document.BackgroundImage, nullptr);
    ASSERT_EQ(Document.MissingImages.Count(), 1);
    // The waiting list keeps the name before expansion, and the delivery below has to use that
    // same name.
    EXPECT_EQ(Document.MissingImages.Strings(0), L"bg.gif");
    // The document itself stands in the entry, where a waiting picture element would stand for an
    // <img>. That tells InsertImage to set the background.
    EXPECT_EQ(Document.MissingImages.Objects(0), &Document);

    const std::string Bytes = GifFile(3);
    TMemoryStream Delivered;
    Delivered.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    bool Reformat = true;
    Document.InsertImage(L"bg.gif", &Delivered, Reformat);
    ASSERT_NE(Document.BackgroundImage, nullptr);
    // A background of three frames is animated, so it must be listed for the timer, and listed
    // once.
    EXPECT_EQ(Document.AniList, std::vector<ThtImage*>{Document.BackgroundImage});
    EXPECT_TRUE(Document.BackgroundImage->Animate());
    EXPECT_EQ(Document.MissingImages.Count(), 0);
    EXPECT_EQ(Uses(L"bg.gif"), 1);
    NewPage();
    EXPECT_EQ(Uses(L"bg.gif"), 0);
}

TEST_F(DocumentImages, MissingPicturesShowABoxForTheirAltText) {
    Viewer.ExpandName = [](const String&) { return String(L"Z:\\no\\such\\picture.png"); };
    // Measures the text through GDI independently of the layout, in 8 point Arial. At 96 dots an
    // inch, MulDiv(8, 96, 72) gives 11, and the minus sign asks for that as character height
    // rather than cell height.
    const auto Measured = [](const String& Text) {
        HDC DC = CreateCompatibleDC(nullptr);
        HFONT Font = CreateFontW(-MulDiv(8, GetDeviceCaps(DC, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                                 DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
        HGDIOBJ Old = SelectObject(DC, Font);
        RECT R{0, 0, 0, 0};
        DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &R, DT_CALCRECT);
        // A font can't be deleted while it is selected into a device context, so the old one goes
        // back first.
        SelectObject(DC, Old);
        DeleteObject(Font);
        DeleteDC(DC);
        return TSize{R.right, R.bottom};
    };
    const TSize Alt = Measured(L"No picture here\r\n");
    // The alt text's box is its measured width plus 26 and at least 24 high. With one side given,
    // the other follows the square placeholder, so width 50 gives height 50. Pictures that are
    // switched off show the pending placeholder, not the error one.
    const struct {
        const wchar_t* Html;
        bool ShowImages;
        ThtImage* Image;
        int32_t Width, Height;
    } Cases[] = {
        {L"<img src=a.png alt='No picture here'>", true, ErrorImage(), Alt.cx + 26, std::max<int32_t>(Alt.cy, 24)},
        {L"<img src=a.png>", true, ErrorImage(), 24, 24},  // the 16 x 16 picture's box grows to 24
        {L"<img src=a.png width=50 height=40>", true, ErrorImage(), 50, 40},
        {L"<img src=a.png width=50>", true, ErrorImage(), 50, 50},  // the placeholder's proportions
        {L"<img src=a.png>", false, PendingImage(), 24, 24},
    };
    for (const auto& C : Cases) {
        Parse(C.Html);
        // Setting this after the parse is early enough, because the picture is fetched during the
        // layout in the next line.
        Document.ShowImages = C.ShowImages;
        // The vector is a temporary, but the picture belongs to the page, so the reference holds
        // until the next Parse.
        TImageObj& Picture = *LaidOutPictures()[0];
        EXPECT_EQ(Picture.Image(), C.Image) << C.Html;
        EXPECT_EQ(Format(L"%d %d %d %d", Picture.AltWidth, Picture.AltHeight, Picture.ClientWidth(),
                         Picture.ClientHeight()),
                  Format(L"%d %d %d %d", C.Width, C.Height, C.Width, C.Height))
            << C.Html;
        // Checked for the boxes 24 wide, whose size comes from the placeholder alone: such a size
        // must not count as the picture's own.
        EXPECT_FALSE(Picture.ClientSizeKnown && C.Width == 24) << C.Html;
    }
}

TEST_F(DocumentImages, AHoverGifShowsAFrameForEachStateOfTheMouse) {
    AnswerStreams();
    Answers[L"two.gif"] = {GifFile(2)};
    Answers[L"three.gif"] = {GifFile(3)};
    Answers[L"four.gif"] = {GifFile(4)};
    Parse(L"<img src=three.gif active><img src=two.gif active><img src=four.gif active><img src=three.gif>");
    const std::vector<TImageObj*> Pictures = LaidOutPictures();
    // Frames count from 1.
    const auto Frame = [&](size_t I) { return dynamic_cast<ThtGifImage&>(*Pictures[I]->Image()).Gif()->CurrentFrame(); };
    const auto Running = [&](size_t I) { return dynamic_cast<ThtGifImage&>(*Pictures[I]->Image()).Gif()->Animate(); };
    // The second element of a cached animation draws a clone of its own.
    EXPECT_NE(Pictures[0]->Image(), Pictures[3]->Image());
    EXPECT_FALSE(Running(0) || Running(1) || Running(2));
    EXPECT_TRUE(Running(3));
    // With three frames the mouse picks one each: 1 when away, 2 when over, 3 when pressed. With
    // two, over and pressed share frame 2. A GIF of four frames runs while the mouse is over it
    // and stops when it leaves.
    const struct {
        ThtHover State;
        int32_t Three, Two;
        bool FourRuns;
    } Steps[] = {
        {hvOverUp, 2, 2, true},
        {hvOverDown, 3, 2, true},
        {hvOverUp, 2, 2, true},
        {hvOff, 1, 1, false},
    };
    for (const auto& S : Steps) {
        for (size_t I = 0; I < Pictures.size(); ++I) Pictures[I]->SetHover(S.State);
        EXPECT_EQ(Frame(0), S.Three) << S.State;
        EXPECT_EQ(Frame(1), S.Two) << S.State;
        EXPECT_EQ(Running(2), S.FourRuns) << S.State;
        // Counting to exactly 1 also catches a second entry: three steps in a row keep the GIF
        // running, and each must leave a single one in the list.
        const bool Listed = std::ranges::count(Document.AniList, Pictures[2]->Image()) == 1;
        EXPECT_EQ(Listed, S.FourRuns) << S.State;
        EXPECT_EQ(Frame(3), 1) << S.State;  // without ACTIVE the mouse changes nothing
        EXPECT_EQ(Pictures[3]->Hover(), hvOff);
    }
}

TEST_F(DocumentImages, OnlyGifsPaintedSinceTheLastLayoutMoveOn) {
    AnswerStreams();
    Answers[L"a.gif"] = {GifFile(2)};
    TForm Panel(nullptr);  // what a moving frame repaints
    Viewer.Panel = &Panel;
    Parse(L"<img src=a.gif>");
    const auto Canvas = CreateMeasuringCanvas();
    int32_t ScrollWidth = 0, Curs = 0;
    // Lays out the whole document, since the test is about what DoLogic does to the timer and to
    // the GIF's ShowIt flag.
    const auto Layout = [&] { Document.DoLogic(Canvas.get(), 0, 400, 300, 0, ScrollWidth, Curs); };
    Layout();
    ASSERT_EQ(Document.AniList.size(), 1u);
    auto& Gif = *dynamic_cast<ThtGifImage&>(*Document.AniList[0]).Gif();
    ASSERT_TRUE(Gif.Animate());
    ASSERT_TRUE(Document.Timer);
    EXPECT_EQ(Document.Timer->Interval(), 50u);
    // Stands in for a painting, so that the next layout has a flag to clear.
    Gif.ShowIt = true;  // painted before this layout
    Layout();
    EXPECT_FALSE(Gif.ShowIt);
    // Twice the 100 ms of a frame, so the next frame is long due; it stays at 1 below because
    // nothing has painted the GIF since the layout.
    GifNow += 200;
    Document.CheckGIFList(nullptr);
    EXPECT_EQ(Gif.CurrentFrame(), 1);
    EXPECT_EQ(Document.Timer->Interval(), 40u);
    TBitmap Target(20, 20);
    // Drawing marks the GIF as shown. The clock isn't moved again, so the painting alone makes the
    // difference in the check that follows.
    dynamic_cast<ThtGifImage&>(*Document.AniList[0]).Draw(Target.Canvas(), 0, 0, 2, 1);
    Document.CheckGIFList(nullptr);
    // One check moves the GIF a single frame, although two delays have passed; two steps in a GIF
    // of two frames would have ended at 1 again.
    EXPECT_EQ(Gif.CurrentFrame(), 2);
}

TEST_F(DocumentImages, MapAreasAnswerTheLinkOfTheFirstAreaHoldingThePoint) {
    Parse(L"<map name=nav>"
          L"<area shape=circle coords='10,10,5' href=circle title=Round target=_top>"
          L"<area shape=rect coords='0 0 9 9' href=square>"
          L"<area shape=rect coords='30,0,39,9' nohref>"
          L"<area shape=rect coords='30,0,49,9' href=hidden>"
          L"<area shape=poly coords='60,0,70,0,70,10' href=triangle>"
          L"<area shape=rect coords='0,100,2147483647,2147483647' href=everything>"
          L"</map>");
    ASSERT_EQ(Document.MapList.Count(), 1);
    const TMapItem& Map = *Document.MapList[0];
    // Rectangles include their right and bottom edges: x = 9 is in the square, x = 10 is not. At
    // 35,5 the nohref area comes first and hides the link behind it, while 45,5 is past its edge.
    // In the triangle a point is inside when Y < X - 60, so 69,5 is in and 61,8 is out. The last
    // area's edges are the largest int32_t, where adding one would overflow.
    const struct {
        int32_t X, Y;
        const wchar_t* Link;  // nullptr: none
    } Cases[] = {
        {6, 10, L"circle"},   {14, 10, L"circle"},  {17, 10, nullptr},      {9, 0, L"square"},
        {0, 9, L"square"},    {10, 0, nullptr},     {0, 10, nullptr},       {10, 10, L"circle"},
        {35, 5, nullptr},     {45, 5, L"hidden"},   {69, 5, L"triangle"},   {61, 8, nullptr},
        {0, 99, nullptr},     {500000, 900000, L"everything"},
    };
    for (const auto& C : Cases) {
        // GetURL allocates the target on a hit and the caller owns it. On a miss it stays null,
        // and the delete at the end does nothing.
        TUrlTarget* Target = nullptr;
        String Title = L"unchanged";
        const bool Found = Map.GetURL(C.X, C.Y, Target, Title);
        const String Expected = C.Link ? C.Link : L"";
        EXPECT_EQ(Found, C.Link != nullptr) << C.X << "," << C.Y;
        EXPECT_EQ(Target ? Target->URL : String(), Expected) << C.X << "," << C.Y;
        if (Expected == L"circle") {
            EXPECT_EQ(Target->Target + L" " + Title, L"_top Round");
        }
        delete Target;
    }
}

}  // namespace

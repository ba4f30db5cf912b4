// A viewer on a form driven by mouse messages to its drawing panel, with
// the pages it reads written to a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/html/ViewerOnAForm.h"
#include "tests/support/Gui.h"
#include "tests/support/TempFolder.h"

class ViewerMouse : public ViewerOnAForm {
protected:
    // The viewer goes before the folder of the files it read.
    void TearDown() override { Form.reset(); }

    // Writes Bytes as the file Name of the test folder; answers its full name.
    String Write(const String& Name, const std::string& Bytes) {
        TFileStream File(Folder.Path(Name), fmCreate);
        File.Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
        return Folder.Path(Name);
    }

    // A panel point inside the first character of Text's first occurrence,
    // on the page as the panel last drew it.
    TPoint PointOf(const String& Text) {
        TBitmap Shown;
        PaintClient(*Viewer->PaintPanel(), Shown);
        const int32_t Pos = Viewer->SectionList()->FindString(0, Text, true);
        EXPECT_GE(Pos, 0) << "no text " << UTF8Encode(Text);
        int32_t X = 0, Y = 0;
        EXPECT_TRUE(Viewer->DisplayPosToXy(Pos, X, Y));
        return TPoint{X + 2, Y + 5 - Viewer->SectionList()->YOff};
    }

    LRESULT Send(UINT Msg, WPARAM Keys, TPoint P) {
        return SendMessageW(Viewer->PaintPanel()->Handle(), Msg, Keys, MAKELPARAM(P.x, P.y));
    }
    void Move(TPoint P, WPARAM Keys = 0) { Send(WM_MOUSEMOVE, Keys, P); }
    // A left click: the move there, the press and the release.
    void Click(TPoint P, WPARAM Keys = 0) {
        Move(P, Keys);
        Send(WM_LBUTTONDOWN, Keys | MK_LBUTTON, P);
        Send(WM_LBUTTONUP, Keys, P);
    }
    // A press at From, a move to To with the button down, a release there.
    void Drag(TPoint From, TPoint To) {
        Move(From);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, From);
        Move(To, MK_LBUTTON);
        Send(WM_LBUTTONUP, 0, To);
    }

    TTempFolder Folder;
};

/*
 * Drives one TIndentManager through a sequence of operations read from the input, each chosen by a
 * byte modulo 10 with its arguments read after it. Floats are checked as they are placed, and
 * indents are kept on the stack Open so that a later operation can free them by index. Whatever
 * starts the manager anew must also empty that stack.
 */
#include "IndentFuzz.h"

#include <algorithm>
#include <vector>

#include "html/layout/IndentManager.h"
#include "tests/support/FuzzReader.h"

namespace {

// An indent set for a block, freed again in the reverse order of setting.
struct TOpenIndent {
    bool Left;
    int32_t Index;
    TObject* SavedID;
};

}  // namespace

String FuzzIndentManager(const uint8_t* Data, size_t Size) {
    TFuzzReader In(Data, Size);
    TIndentManager M;
    M.Init(0, 640);
    TObject Blocks[3];
    std::vector<TOpenIndent> Open;
    while (!In.AtEnd()) {
        switch (In.Byte() % 10) {
        case 0: {
            // Read in a statement of its own, as the order in which call arguments are evaluated
            // is unspecified and an input must replay as the same operations.
            const int32_t Lf = In.Int();
            M.Init(Lf, In.Int());
            // Indices handed out before Init must not reach the free calls of case 6.
            Open.clear();
            break;
        }
        case 1: {
            const int32_t YT = In.Int(), YB = In.Int();
            M.AddLeft(YT, YB, In.Int());
            break;
        }
        case 2: {
            const int32_t YT = In.Int(), YB = In.Int();
            M.AddRight(YT, YB, In.Int());
            break;
        }
        case 3:
        case 4: {
            const bool Left = In.Byte() % 2 == 0;
            const int32_t Asked = In.Int(), W = In.Int();
            // Taken before the float is aligned, so that the check uses the limit as it stood
            // beforehand.
            const int32_t TopMin = Left ? M.LTopMin : M.RTopMin;
            int32_t Y = Asked;
            if (Left)
                M.AlignLeft(Y, W);
            else
                M.AlignRight(Y, W);
            if (Y < Asked) return L"a float was placed above the row asked for";
            if (Y < TopMin) return L"a float was placed above the last float of its side";
            const int32_t Height = In.Int();
            // A height that is not positive, or would carry the bottom past INT32_MAX, gives an
            // empty float: Y 100 ends at 120 with Height 20, but at 100 with Height -5.
            const int32_t Bottom = Height > 0 && Y <= INT32_MAX - Height ? Y + Height : Y;
            if (Left)
                M.AddLeft(Y, Bottom, W);
            else
                M.AddRight(Y, Bottom, W);
            break;
        }
        case 5: {
            TObject* Saved = M.CurrentID;
            M.CurrentID = &Blocks[In.Byte() % 3];
            const int32_t X = In.Int(), Y = In.Int();
            const bool Left = In.Byte() % 2 == 0;
            Open.push_back({Left, Left ? M.SetLeftIndent(X, Y) : M.SetRightIndent(X, Y), Saved});
            break;
        }
        case 6:
            if (!Open.empty()) {
                // The newest indent goes first, which brings back the CurrentID that was in force
                // when it was set.
                const TOpenIndent Indent = Open.back();
                Open.pop_back();
                Indent.Left ? M.FreeLeftIndentRec(Indent.Index) : M.FreeRightIndentRec(Indent.Index);
                M.CurrentID = Indent.SavedID;
            }
            break;
        case 7: {
            const int32_t FirstLeft = In.Byte() % 8, FirstRight = In.Byte() % 8, Y = In.Int();
            M.AdjustY(FirstLeft, FirstRight, Y, In.Int());
            break;
        }
        case 8: {
            const int32_t Y = In.Int();
            int32_t CL, CR;
            // The answers of these four calls are not compared; they just have to return.
            M.LeftIndent(Y);
            M.RightSide(Y);
            M.GetClearY(CL, CR);
            M.ImageBottom();
            if (M.GetNextWiderY(Y) < Y) return L"the next wider row is above the row asked for";
            break;
        }
        default:
            // A draw pass forgets the block; the indents stay open.
            M.Reset(In.Int());
            Open.clear();
            break;
        }
    }
    return L"";
}

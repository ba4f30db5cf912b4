// The read-only stream over a block of OLE data: reading and seeking in
// place, and no way to change the block.
#include <gtest/gtest.h>

#include <string>

#include "vtree/TreeStream.h"

namespace {

TEST(VTreeOLEMemoryStream, ReadsAndSeeksOverTheBlock) {
    const std::string Block = "abcdef";
    TOLEMemoryStream Stream(Block.data(), static_cast<int64_t>(Block.size()));
    EXPECT_EQ(Stream.Size(), 6);
    char Buffer[8] = {};
    EXPECT_EQ(Stream.Read(Buffer, 4), 4);
    EXPECT_EQ(std::string(Buffer, 4), "abcd");
    EXPECT_EQ(Stream.Read(Buffer, 8), 2) << "only what is left";
    EXPECT_EQ(std::string(Buffer, 2), "ef");
    EXPECT_EQ(Stream.Read(Buffer, 8), 0);

    // The rows share one stream and run in order, so soCurrent counts from where the row before
    // stopped: 1 plus 2 bytes read is 3, and 1 more gives 4. Seeking past the end or before the
    // start is allowed and reported as it is (10, -3); reading there then gives 0 bytes.
    const struct {
        int64_t Offset;
        TSeekOrigin Origin;
        int64_t Position;
        int32_t Read;  // of up to 2 bytes there
        const char* Bytes;
    } Seeks[] = {
        {1, soBeginning, 1, 2, "bc"}, {1, soCurrent, 4, 2, "ef"}, {-1, soEnd, 5, 1, "f"},
        {10, soBeginning, 10, 0, ""}, {-3, soBeginning, -3, 0, ""},
    };
    for (const auto& Seek : Seeks) {
        EXPECT_EQ(Stream.Seek(Seek.Offset, Seek.Origin), Seek.Position) << Seek.Offset;
        EXPECT_EQ(Stream.Read(Buffer, 2), Seek.Read) << Seek.Offset;
        // With Read at 0 the string is empty, so bytes left in Buffer by earlier rows do not
        // count.
        EXPECT_EQ(std::string(Buffer, static_cast<size_t>(Seek.Read)), Seek.Bytes) << Seek.Offset;
    }
    // Position 4 leaves 2 bytes. Read would return a count of 2, while ReadBuffer asks for exactly
    // 3 and throws.
    Stream.SetPosition(4);
    EXPECT_THROW(Stream.ReadBuffer(Buffer, 3), EReadError);
}

TEST(VTreeOLEMemoryStream, RefusesToChangeTheBlock) {
    std::string Block = "abc";
    TOLEMemoryStream Stream(Block.data(), static_cast<int64_t>(Block.size()));
    try {
        Stream.Write("x", 1);
        ADD_FAILURE() << "written";
    } catch (const EStreamError& E) {
        EXPECT_EQ(E.Message, L"Can't write to a read-only resource stream");
    }
    EXPECT_THROW(Stream.WriteBuffer("xy", 2), EStreamError);
    EXPECT_THROW(Stream.SetSize(1), EStreamError);
    EXPECT_EQ(Block, "abc");
    EXPECT_EQ(Stream.Size(), 3);
}

}  // namespace

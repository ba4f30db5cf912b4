#include "html/pictures/Gif.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "frame/SysUtils.h"

namespace {

const wchar_t* const GifErrorTexts[] = {
    L"no error",
    L"Invalid GIF Signature Code",
    L"No Local or Global Color Table for Image",
    L"Unknown Graphics Extension Type",
    L"Unknown Graphics Operation Code",
    L"Invalid Extension Block Size",
    L"[special message]",
    L"Invalid Extension Block Terminator",
    L"Invalid Integer Size",
    L"No GIF Terminator Found",
    L"Extension Block Out-Of-Order With Image Data",
    L"Invalid Image Descriptor Index",
    L"Invalid LZW Code Size",
    L"Invalid LZW Data Format",
    L"LZW Code Overflow",
    L"Value Out Of Range",
    L"NIL Pointer assigned",
    L"Invalid Color Table Size",
    L"No Image Description",
    L"Invalid Bitmap Image",
    L"Invalid Color Table Index",
    L"Invalid Interlace Pass",
    L"Invalid Bitmap",
    L"Too Many Colors In Bitmap",
    L"Unexpected end of file",
    L"Animated GIF too large",
    L"Zero width or height",
    L"next message",
};

enum TGifError {
    geSignature = 1,
    geOperationCode = 4,
    geExtensionSize = 5,
    geExtensionTerminator = 7,
    geIntegerSize = 8,
    geDescriptorIndex = 11,
    geCodeSize = 12,
    geDataFormat = 13,
    geOutOfRange = 15,
    geNoImage = 18,
    geInterlacePass = 21,
    geEndOfFile = 24,
    geTooLarge = 25,
    geZeroSize = 26,
};

[[noreturn]] void RaiseGifMessage(const String& Text) { throw EInvalidGraphicOperation(Format(L"TGif: %s", Text)); }

[[noreturn]] void RaiseGifError(TGifError Error) { RaiseGifMessage(GifErrorTexts[Error]); }

constexpr int32_t MaxCodes = 4096;
constexpr int32_t MaxCodeSize = 12;
constexpr int32_t HeadBytes = 8;
constexpr int64_t BmpHeaderSize = 54;

// A frame's codes, read from its data sub-blocks where they lie in the
// file (their chain already followed to its terminator).
struct TCodeReader {
    const uint8_t* Data;
    size_t Pos;  // the next byte: a block's size byte when BlockLeft is 0
    size_t End;  // just past the chain
    int32_t BlockLeft = 0;
    uint32_t BitString = 0;
    int32_t Bits = 0;
    bool Exhausted = false;  // a code was read past the end of the data

    // At the terminator, or at the end of a file that has none, the data is
    // used up and stays so: it reads as 0.
    uint32_t NextByte() {
        if (BlockLeft == 0) {
            BlockLeft = Pos < End ? Data[Pos] : 0;
            if (BlockLeft == 0) {
                Exhausted = true;
                return 0;
            }
            ++Pos;
        }
        --BlockLeft;
        return Data[Pos++];
    }

    int32_t NextCode(int32_t Size) {
        if (Size < 0 || Size > MaxCodeSize) RaiseGifError(geCodeSize);
        // Fewer than 12 bits are held: two bytes of the block fit beside them.
        if (Bits < Size && BlockLeft >= 2) {
            BitString |= (Data[Pos] | uint32_t{Data[Pos + 1]} << 8) << Bits;
            Bits += 16;
            Pos += 2;
            BlockLeft -= 2;
        }
        while (Bits < Size) {
            BitString |= NextByte() << Bits;
            Bits += 8;
        }
        const int32_t Code = static_cast<int32_t>(BitString & ((1u << Size) - 1));
        BitString >>= Size;
        Bits -= Size;
        return Code;
    }
};

}  // namespace

TGif::TGif() { fSignature.fill('-'); }

TGif::~TGif() { FreeImage(); }

void TGif::FreeImage() {
    fIOData = nullptr;
    fIOSize = 0;
    fIOCopy.reset();
    fIOPos = 0;
    fDataStart = fDataEnd = 0;
    fExtension.reset();
    fImageDescriptorList.clear();
    fColorTableList.clear();
    fZipData.reset();
    fPixelBytes = 0;
    fSignature.fill('-');
    fScreenDescriptor = TGifScreenDescriptor{};
}

// ---- Reading -------------------------------------------------------------

// Past the end of the data every byte reads as 0.
uint8_t TGif::ReadByte() { return fIOPos < fIOSize ? fIOData[fIOPos++] : 0; }

void TGif::ReadBytes(uint8_t* Buffer, int32_t Count) {
    for (int32_t I = 0; I < Count; ++I) Buffer[I] = ReadByte();
}

int32_t TGif::ReadLittleEndian(int32_t Size) {
    if (Size == 1) return ReadByte();
    if (Size != 2) RaiseGifError(geIntegerSize);
    const int32_t Low = ReadByte();
    return Low | (ReadByte() << 8);
}

void TGif::LoadFromStream(TStream* Source) {
    FreeImage();
    fIOSize = static_cast<size_t>(std::max<int64_t>(Source->Size(), 0));
    // A memory stream's bytes are read where they lie; another stream's are
    // copied once, into a buffer that is not cleared first.
    if (auto* Memory = dynamic_cast<TMemoryStream*>(Source)) {
        fIOData = static_cast<const uint8_t*>(Memory->Memory());
        Source->Seek(0, soEnd);
    } else {
        fIOCopy.reset(new uint8_t[fIOSize]);
        fIOData = fIOCopy.get();
        Source->SetPosition(0);
        if (fIOSize > 0) Source->ReadBuffer(fIOCopy.get(), static_cast<int64_t>(fIOSize));
    }

    // The file (a memory stream's bytes are its own) and the decoder state
    // are let go however the reading ends.
    const TFinally ReleaseFile([this] {
        fIOData = nullptr;
        fIOSize = 0;
        fIOCopy.reset();
        fExtension.reset();
        fZipData.reset();
    });
    CheckSignature();
    LoadScreenInfo();
    for (bool Done = false; !Done;) {
        try {
            switch (ReadByte()) {
            case 0x00:
            case 0x3B:
                Done = true;
                break;
            case 0x2C:
                LoadFrameDescriptor();
                break;
            case 0x21:
                LoadExtensionBlock();
                break;
            default:
                RaiseGifError(geOperationCode);
            }
        } catch (const Exception&) {
            fZipData.reset();
            if (fImageDescriptorList.empty()) throw;
            Done = true;
        }
    }
    if (fImageDescriptorList.empty()) RaiseGifError(geNoImage);
}

void TGif::CheckSignature() {
    ReadBytes(reinterpret_cast<uint8_t*>(fSignature.data()), 6);
    std::string Upper(fSignature.begin(), fSignature.end());
    for (char& C : Upper) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    if (Upper != "GIF87A" && Upper != "GIF89A") RaiseGifError(geSignature);
}

void TGif::LoadScreenInfo() {
    TGifScreenDescriptor& S = fScreenDescriptor;
    S.rWidth = ReadLittleEndian(2);
    S.rHeight = ReadLittleEndian(2);
    const int32_t Packed = ReadLittleEndian(1);
    S.rGlobalColorValid = (Packed & 0x80) != 0;
    S.rColorResolution = ((Packed >> 4) & 7) + 1;
    S.rSorted = (Packed & 0x08) != 0;
    S.rGlobalColorSize = 1 << ((Packed & 7) + 1);
    S.rBackgroundIndex = ReadLittleEndian(1);
    S.rAspectRatio = ReadLittleEndian(1);
    S.rGlobalColorTable = -1;
    if (S.rGlobalColorValid) S.rGlobalColorTable = LoadPalette(S.rGlobalColorSize);
}

int32_t TGif::LoadPalette(int32_t Count) {
    if (Count <= 0) return -1;
    auto Table = std::make_unique<TGifColorTable>();
    Table->rSize = Count;
    for (int32_t I = 0; I < Count; ++I) {
        uint8_t RGB[3];
        ReadBytes(RGB, 3);
        Table->rColors[I] = RGB[0] | (RGB[1] << 8) | (RGB[2] << 16);
    }
    fColorTableList.push_back(std::move(Table));
    return ColorTableCount() - 1;
}

int32_t TGif::DefaultPalette(int32_t LZWSize) {
    auto Table = std::make_unique<TGifColorTable>();
    Table->rSize = 1 << std::clamp(LZWSize, 1, 8);
    for (int32_t I = 0; I < Table->rSize; ++I)
        Table->rColors[static_cast<size_t>(I)] = I * 255 / (Table->rSize - 1) * 0x010101;
    fColorTableList.push_back(std::move(Table));
    return ColorTableCount() - 1;
}

namespace {

// How many rows of image ID, from its top, DataBytes of its data can reach
// at most: a few bytes cannot fill a frame the file says is huge, and the
// rows beyond them are not kept. The i-th code of a run decodes to at most
// i pixels (each code adds one entry a pixel longer than the string before
// it), and no string is longer than the table; an interlaced image's n-th
// row is its row 8n at most.
int64_t RowsReachable(const TGifImageDescriptor& ID, size_t DataBytes) {
    const int64_t Codes = (int64_t{8} * static_cast<int64_t>(DataBytes)) / (ID.rLZWSize + 1) + 1;
    const int64_t Longest = MaxCodes;
    const int64_t Pixels =
        Codes <= Longest ? Codes * (Codes + 1) / 2 : Longest * (Longest + 1) / 2 + (Codes - Longest) * Longest;
    const int64_t Rows = Pixels / ID.rWidth + 1;
    return ID.rInterlaced ? 8 * Rows : Rows;
}

}  // namespace

void TGif::LoadFrameDescriptor() {
    fImageDescriptorList.push_back(std::make_unique<TGifImageDescriptor>());
    TGifImageDescriptor& ID = *fImageDescriptorList.back();
    ID.rExtensionList = std::move(fExtension);
    ID.rLeft = ReadLittleEndian(2);
    ID.rTop = ReadLittleEndian(2);
    ID.rWidth = ReadLittleEndian(2);
    ID.rHeight = ReadLittleEndian(2);
    const int32_t Packed = ReadLittleEndian(1);
    ID.rLocalColorValid = (Packed & 0x80) != 0;
    ID.rInterlaced = (Packed & 0x40) != 0;
    ID.rSorted = (Packed & 0x20) != 0;
    ID.rLocalColorSize = 1 << ((Packed & 7) + 1);
    ID.rLocalColorTable = ID.rLocalColorValid ? LoadPalette(ID.rLocalColorSize) : fScreenDescriptor.rGlobalColorTable;
    ID.rLZWSize = ReadLittleEndian(1);
    if (ID.rLocalColorTable < 0) ID.rLocalColorTable = DefaultPalette(ID.rLZWSize);

    // The image's data is decoded where it lies in the file; its chain of
    // sub-blocks is followed first. A cut block ends the data before it:
    // what came before is decoded, and the file ends with this image.
    fDataStart = fIOPos;
    bool Cut = false;
    for (int32_t Count = ReadByte(); Count != 0; Count = ReadByte()) {
        if (fIOSize - fIOPos < static_cast<size_t>(Count)) {
            Cut = true;
            fIOPos -= 1;  // back to the cut block's size byte
            break;
        }
        fIOPos += static_cast<size_t>(Count);
    }
    fDataEnd = fIOPos;

    ID.rPixelCount = int64_t{ID.rWidth} * ID.rHeight;
    if (ID.rPixelCount == 0) RaiseGifError(geZeroSize);
    // Pixels off the screen never show in the strip: keep only the rest, so
    // a huge frame over a small screen costs no more than the screen.
    const int32_t VisibleWidth = std::clamp(fScreenDescriptor.rWidth - ID.rLeft, 0, ID.rWidth);
    const int32_t VisibleHeight = std::clamp(fScreenDescriptor.rHeight - ID.rTop, 0, ID.rHeight);
    const int32_t KeptHeight = std::min<int64_t>(VisibleHeight, RowsReachable(ID, fDataEnd - fDataStart));
    const int64_t Bytes = int64_t{VisibleWidth} * KeptHeight;
    if (fPixelBytes + Bytes > StripLimit) RaiseGifError(geTooLarge);
    fPixelBytes += Bytes;
    ID.rVisibleWidth = VisibleWidth;
    ID.rVisibleHeight = VisibleHeight;
    ID.rKeptHeight = KeptHeight;
    ID.rPixelList.assign(static_cast<size_t>(Bytes), 0);
    DecompressFrame(&ID);
    if (Cut) RaiseGifError(geEndOfFile);
}

void TGif::LoadExtensionBlock() {
    if (!fExtension) fExtension = std::make_unique<TGifExtensionList>();
    fExtension->emplace_back();
    TGifExtension& E = fExtension->back();
    E.eLabel = ReadByte();
    switch (E.eLabel) {
    case 0xF9: {
        E.gcBlockSize = ReadByte();
        if (E.gcBlockSize != 4) RaiseGifError(geExtensionSize);
        const uint8_t Packed = ReadByte();
        E.gcDisposal = (Packed >> 2) & 7;
        E.gcUserInput = (Packed & 2) != 0;
        E.gcTransparent = (Packed & 1) != 0;
        E.gcDelay = ReadLittleEndian(2);
        E.gcTransparentIndex = ReadByte();
        if (ReadByte() != 0) RaiseGifError(geExtensionTerminator);
        break;
    }
    case 0xFE:
        ReadDataBlocks(E.eData);
        break;
    case 0x01:
        E.ptBlockSize = ReadByte();
        if (E.ptBlockSize != 12) RaiseGifError(geExtensionSize);
        E.ptGridLeft = ReadLittleEndian(2);
        E.ptGridTop = ReadLittleEndian(2);
        E.ptGridWidth = ReadLittleEndian(2);
        E.ptGridHeight = ReadLittleEndian(2);
        E.ptCellWidth = ReadByte();
        E.ptCellHeight = ReadByte();
        E.ptForegroundIndex = ReadByte();
        E.ptBackgroundIndex = ReadByte();
        ReadDataBlocks(E.eData);
        break;
    case 0xFF:
        E.apBlockSize = ReadByte();
        if (E.apBlockSize == 11) {
            ReadBytes(reinterpret_cast<uint8_t*>(E.apIdentifier.data()), 8);
            ReadBytes(E.apAuthentication.data(), 3);
            ReadDataBlocks(E.eData);
            if (std::memcmp(E.apIdentifier.data(), "NETSCAPE", 8) == 0 && !E.eData.empty() && E.eData[0].rSize == 3)
                FLoopCount = E.eData[0].rData[1] | (E.eData[0].rData[2] << 8);
        } else {
            fIOPos = std::min(fIOPos + E.apBlockSize, fIOSize);
            ReadDataBlocks(E.eData);
        }
        break;
    default:
        // An extension of another label is passed over, its sub-blocks kept.
        ReadDataBlocks(E.eData);
    }
}

void TGif::ReadDataBlocks(TGifDataBlockList& List) {
    for (uint8_t Count = ReadByte(); Count != 0; Count = ReadByte()) {
        List.emplace_back();
        TGifDataBlock& Block = List.back();
        Block.rSize = Count;
        const size_t Available = std::min<size_t>(Count, fIOSize - fIOPos);
        if (Available > 0) std::memcpy(Block.rData.data(), fIOData + fIOPos, Available);
        fIOPos += Available;
        if (Available < size_t{Count}) RaiseGifError(geEndOfFile);
    }
}

// ---- LZW decoding ----------------------------------------------------------

void TGif::AdvanceRow(int32_t Pixels) {
    TGifZip& Z = *fZipData;
    const TGifImageDescriptor& ID = *Z.rID;
    Z.rCurX += Pixels;
    if (Z.rCurX < ID.rWidth) return;
    Z.rCurX = 0;
    if (!ID.rInterlaced) {
        ++Z.rCurY;
        return;
    }
    static constexpr int32_t Step[] = {8, 8, 4, 2};
    static constexpr int32_t Start[] = {0, 4, 2, 1};
    if (Z.rCurPass < 1 || Z.rCurPass > 4) RaiseGifError(geInterlacePass);
    Z.rCurY += Step[Z.rCurPass - 1];
    // Passes with no row in a short image are passed over; pass 1 starts
    // at row 0, so this ends.
    while (Z.rCurY >= ID.rHeight) {
        Z.rCurPass = Z.rCurPass % 4 + 1;
        Z.rCurY = Start[Z.rCurPass - 1];
        // Back at pass 1 every row has been written: further data writes
        // over them.
        if (Z.rCurPass == 1) Z.rRewriting = true;
    }
}

void TGif::DecompressFrame(TGifImageDescriptor* ID) {
    if (!ID) RaiseGifError(geDescriptorIndex);
    // A minimum size above 11 makes codes wider than 12 bits; refuse it
    // before the clear code is worked out from it.
    if (ID->rLZWSize < 0 || ID->rLZWSize > MaxCodeSize - 1) RaiseGifError(geCodeSize);
    // One state serves every frame. Its tables need no clearing: a slot is
    // read only below rCurSlot, which counts the slots written since the
    // last clear code of this frame.
    if (!fZipData) fZipData = std::make_unique<TGifZip>();
    TGifZip& Z = *fZipData;
    Z.rID = ID;
    Z.rCT = fColorTableList[static_cast<size_t>(ID->rLocalColorTable)].get();
    Z.rSP = 0;
    Z.rCurSlot = Z.rTopSlot = 0;
    Z.rCurX = Z.rCurY = 0;
    Z.rCurPass = 1;
    Z.rRewriting = false;
    // However decoding ends, the frame knows how far its data reached.
    const TFinally RecordEnd([&Z, ID] {
        ID->rWhole = Z.rRewriting || (!ID->rInterlaced && Z.rCurY >= ID->rHeight);
        ID->rEndPass = Z.rCurPass;
        ID->rEndY = Z.rCurY;
        ID->rEndX = Z.rCurX;
    });
    TCodeReader Reader{fIOData, fDataStart, fDataEnd};
    Z.rCurSize = ID->rLZWSize + 1;
    Z.rClearCode = 1 << ID->rLZWSize;
    Z.rEndCode = Z.rClearCode + 1;
    Z.rHighCode = Z.rClearCode - 1;

    auto Push = [&Z](int32_t Byte) {
        // A chain of prefixes longer than the table loops: the data is bad.
        if (Z.rSP >= MaxCodes) RaiseGifError(geDataFormat);
        Z.rCodeStack[static_cast<size_t>(Z.rSP++)] = static_cast<uint8_t>(Byte);
    };
    auto Unpack = [&Z, &Push](int32_t Code) {
        while (Code > Z.rHighCode) {
            Push(Z.rSuffix[static_cast<size_t>(Code)]);
            Code = Z.rPrefix[static_cast<size_t>(Code)];
        }
        Push(Code);
        return Code;
    };
    auto LengthOf = [&Z](int32_t Code) {
        return Code > Z.rHighCode ? int32_t{Z.rLength[static_cast<size_t>(Code)]} : 1;
    };
    auto AddEntry = [&Z, &LengthOf](int32_t Prefix, int32_t First) {
        if (Z.rCurSlot > Z.rTopSlot || Z.rCurSlot >= MaxCodes) return;
        const auto Slot = static_cast<size_t>(Z.rCurSlot);
        Z.rPrefix[Slot] = static_cast<uint16_t>(Prefix);
        Z.rSuffix[Slot] = static_cast<uint8_t>(First);
        const int32_t PrefixLength = LengthOf(Prefix);
        Z.rLength[Slot] = static_cast<uint16_t>(PrefixLength + 1);
        // A short string keeps its bytes, 0 after its end.
        if (PrefixLength < HeadBytes) {
            auto& Head = Z.rHead[Slot];
            if (Prefix > Z.rHighCode) {
                Head = Z.rHead[static_cast<size_t>(Prefix)];
            } else {
                Head.fill(0);
                Head[0] = static_cast<uint8_t>(Prefix);
            }
            Head[static_cast<size_t>(PrefixLength)] = static_cast<uint8_t>(First);
        }
        ++Z.rCurSlot;
    };
    auto CheckWidth = [&Z] {
        if (Z.rCurSlot >= Z.rTopSlot && Z.rCurSize < MaxCodeSize) {
            Z.rTopSlot *= 2;
            ++Z.rCurSize;
        }
    };

    std::vector<uint8_t>& Pixels = ID->rPixelList;
    // The string of Code goes out; answers its first byte.
    auto Output = [&](int32_t Code) {
        const int32_t Length = LengthOf(Code);
        // Landing whole within a kept row, the string is written in place.
        if (Z.rCurY < ID->rKeptHeight && Z.rCurX + Length <= ID->rVisibleWidth) {
            uint8_t* Out = Pixels.data() + static_cast<size_t>(int64_t{Z.rCurY} * ID->rVisibleWidth) + Z.rCurX;
            int32_t First = Code;
            if (Length == 1) {
                *Out = static_cast<uint8_t>(Code);
            } else if (Length <= HeadBytes && Z.rCurX + HeadBytes <= ID->rVisibleWidth && !Z.rRewriting) {
                // A short string goes out as its kept bytes: the zeros after
                // it land on pixels still unwritten (and 0), until rows are
                // written over.
                const auto& Head = Z.rHead[static_cast<size_t>(Code)];
                std::memcpy(Out, Head.data(), HeadBytes);
                First = Head[0];
            } else {
                // Otherwise from its last byte back along its prefixes.
                for (int32_t I = Length - 1; I > 0; --I) {
                    Out[I] = Z.rSuffix[static_cast<size_t>(First)];
                    First = Z.rPrefix[static_cast<size_t>(First)];
                }
                Out[0] = static_cast<uint8_t>(First);
            }
            // Within the row only the column moves.
            Z.rCurX += Length;
            if (Z.rCurX >= ID->rWidth) AdvanceRow(0);
            return First;
        }
        const int32_t First = Unpack(Code);
        // Rows only grow in a plain image: past its kept part nothing more
        // shows, however long the data goes on.
        if (Pixels.empty() || (!ID->rInterlaced && Z.rCurY >= ID->rKeptHeight)) Z.rSP = 0;
        // The stack's top is the first pixel; it goes out a row's run at a time.
        while (Z.rSP > 0) {
            const int32_t Run = std::min(Z.rSP, ID->rWidth - Z.rCurX);
            if (Z.rCurY < ID->rKeptHeight) {
                const int32_t Shown = std::clamp(ID->rVisibleWidth - Z.rCurX, 0, Run);
                uint8_t* Out = &Pixels[static_cast<size_t>(int64_t{Z.rCurY} * ID->rVisibleWidth)] + Z.rCurX;
                const uint8_t* Top = &Z.rCodeStack[static_cast<size_t>(Z.rSP - 1)];
                for (int32_t I = 0; I < Shown; ++I) Out[I] = *(Top - I);
            }
            Z.rSP -= Run;
            AdvanceRow(Run);
        }
        return First;
    };

    auto ClearTable = [&Z, ID] {
        Z.rCurSize = ID->rLZWSize + 1;
        Z.rCurSlot = Z.rEndCode + 1;
        Z.rTopSlot = 1 << Z.rCurSize;
    };
    // The first code after a clear code is a string of its own; one past
    // the roots is taken as 0.
    auto StartString = [&Z, &Output](int32_t Code) {
        if (Code >= Z.rCurSlot) Code = 0;
        Output(Code);
        return Code;
    };

    // The table starts as a clear code leaves it, whether or not the data
    // begins with one.
    ClearTable();
    int32_t Code = Reader.NextCode(Z.rCurSize);
    int32_t OldCode = Code;
    if (Code != Z.rClearCode && Code != Z.rEndCode) {
        OldCode = StartString(Code);
        if (Reader.Exhausted) return;
        Code = Reader.NextCode(Z.rCurSize);
    }
    while (Code != Z.rEndCode) {
        if (Code == Z.rClearCode) {
            ClearTable();
            while (Code == Z.rClearCode) Code = Reader.NextCode(Z.rCurSize);
            if (Code == Z.rEndCode) RaiseGifError(geDataFormat);
            OldCode = StartString(Code);
        } else if (Code < Z.rCurSlot) {
            AddEntry(OldCode, Output(Code));
            OldCode = Code;
            CheckWidth();
        } else {
            if (Code != Z.rCurSlot) RaiseGifError(geDataFormat);
            int32_t First = OldCode;
            for (int32_t Steps = 0; First > Z.rHighCode && Steps < MaxCodes; ++Steps)
                First = Z.rPrefix[static_cast<size_t>(First)];
            AddEntry(OldCode, First);
            CheckWidth();
            Output(Code);
            OldCode = Code;
        }
        // Codes still held in the bit buffer after the last byte are read;
        // a code that had to be made up of missing bytes is the last.
        if (Reader.Exhausted) break;
        Code = Reader.NextCode(Z.rCurSize);
    }
}

// ---- Frame properties --------------------------------------------------------

const TGifImageDescriptor& TGif::GetImageDescriptor(int32_t Image) const {
    if (Image < 0 || Image >= ImageCount()) RaiseGifError(geOutOfRange);
    return *fImageDescriptorList[static_cast<size_t>(Image)];
}

const TGifExtension* TGif::GetGraphicControl(int32_t Image) const {
    const TGifImageDescriptor& ID = GetImageDescriptor(Image);
    if (!ID.rExtensionList) return nullptr;
    for (const TGifExtension& E : *ID.rExtensionList)
        if (E.eLabel == 0xF9) return &E;
    return nullptr;
}

int32_t TGif::GetImageDelay(int32_t Image) const {
    const TGifExtension* GC = GetGraphicControl(Image);
    return GC && GC->gcDelay > 0 ? GC->gcDelay : 1;
}

int32_t TGif::GetImageDisposal(int32_t Image) const {
    const TGifExtension* GC = GetGraphicControl(Image);
    if (!GC) return 0;
    // Methods 4 to 7 are undefined: the frame is left in place.
    return GC->gcDisposal <= 3 ? GC->gcDisposal : 1;
}

int32_t TGif::GetTransparentIndex(int32_t Image) const {
    const TGifExtension* GC = GetGraphicControl(Image);
    return GC && GC->gcTransparent ? GC->gcTransparentIndex : -1;
}

bool TGif::Transparent() const {
    for (int32_t I = 0; I < ImageCount(); ++I)
        if (GetTransparentIndex(I) >= 0) return true;
    return false;
}

// ---- The strip ---------------------------------------------------------------

namespace {

// The pass (1 to 4) that writes row Y of an interlaced image.
int32_t InterlacePassOf(int32_t Y) {
    if (Y % 8 == 0) return 1;
    if (Y % 8 == 4) return 2;
    return Y % 4 == 2 ? 3 : 4;
}

}  // namespace

int32_t TGifImageDescriptor::DecodedColumns(int32_t Y) const {
    if (rWhole) return rWidth;
    // Rows are written in order, of their pass when interlaced.
    const int32_t Pass = rInterlaced ? InterlacePassOf(Y) : 1;
    if (Pass < rEndPass || (Pass == rEndPass && Y < rEndY)) return rWidth;
    return Pass == rEndPass && Y == rEndY ? rEndX : 0;
}

bool TGif::NeedsMask() const {
    if (Transparent()) return true;
    // The screen starts transparent: the first frame must cover it whole,
    // and no frame before the last may clear its area or restore the one
    // before it.
    const TGifImageDescriptor& First = *fImageDescriptorList.front();
    if (First.rLeft != 0 || First.rTop != 0 || First.rVisibleWidth < fScreenDescriptor.rWidth ||
        First.rVisibleHeight < fScreenDescriptor.rHeight || !First.rWhole || First.rPixelList.empty())
        return true;
    for (int32_t I = 0; I + 1 < ImageCount(); ++I)
        if (GetImageDisposal(I) >= 2) return true;
    return false;
}

TGifStrip TGif::GetStripBytes() const {
    const int64_t W = fScreenDescriptor.rWidth, H = fScreenDescriptor.rHeight, N = ImageCount();
    const bool HasMask = NeedsMask();
    // Sized as the bitmap file the strip becomes: rows padded to 4 bytes.
    const int64_t RowBytes = (3 * W * N + 3) / 4 * 4;
    if (BmpHeaderSize + RowBytes * H > (HasMask ? StripLimit / 2 : StripLimit)) RaiseGifError(geTooLarge);

    TGifStrip Strip;
    Strip.Width = static_cast<int32_t>(W * N);
    Strip.Height = static_cast<int32_t>(H);
    const size_t Row = static_cast<size_t>(W * N), Cell = static_cast<size_t>(W);
    // Transparent black until a frame draws.
    Strip.Picture.assign(Row * 3 * static_cast<size_t>(H), 0);
    if (HasMask) Strip.Mask.assign(Row * static_cast<size_t>(H), 0xFF);
    // A screen without width or height gives a strip without pixels.
    if (Strip.Picture.empty()) return Strip;

    // The frame's area of cell I on the screen, from its top left pixel, row
    // by row; nothing for a frame beside the screen.
    const auto ForEachAreaRow = [&Strip, Row, Cell, HasMask](const TGifImageDescriptor& ID, size_t I, auto&& Visit) {
        if (ID.rVisibleWidth == 0) return;
        for (int32_t Y = 0; Y < ID.rVisibleHeight; ++Y) {
            const size_t Pixel = static_cast<size_t>(ID.rTop + Y) * Row + Cell * I + static_cast<size_t>(ID.rLeft);
            Visit(Y, &Strip.Picture[Pixel * 3], HasMask ? &Strip.Mask[Pixel] : nullptr);
        }
    };
    std::vector<uint8_t> Under;  // what a frame disposed of by restoring was drawn over
    for (int32_t I = 0; I < N; ++I) {
        const TGifImageDescriptor& ID = *fImageDescriptorList[static_cast<size_t>(I)];
        const auto Index = static_cast<size_t>(I);
        const size_t Width = static_cast<size_t>(ID.rVisibleWidth);
        const int32_t Disposal = I + 1 < N ? GetImageDisposal(I) : 0;
        if (Disposal == 3) {
            Under.clear();
            ForEachAreaRow(ID, Index, [&](int32_t, uint8_t* Picture, uint8_t* Mask) {
                Under.insert(Under.end(), Picture, Picture + Width * 3);
                if (Mask) Under.insert(Under.end(), Mask, Mask + Width);
            });
        }
        const int32_t T = GetTransparentIndex(I);
        // Pixels the data did not reach, and transparent ones, leave what
        // is under them; an image whose reading stopped before its pixels
        // has none.
        if (!ID.rPixelList.empty()) {
            const TGifColorTable& CT = *fColorTableList[static_cast<size_t>(ID.rLocalColorTable)];
            ForEachAreaRow(ID, Index, [&](int32_t Y, uint8_t* Picture, uint8_t* Mask) {
                if (Y >= ID.rKeptHeight) return;  // no data reached it
                const uint8_t* Src = &ID.rPixelList[static_cast<size_t>(Y) * Width];
                const int32_t Columns = std::min(ID.DecodedColumns(Y), ID.rVisibleWidth);
                for (int32_t X = 0; X < Columns; ++X, Picture += 3) {
                    const int32_t P = Src[X];
                    if (P == T) continue;
                    const int32_t Color = CT.rColors[static_cast<size_t>(P)];
                    Picture[0] = static_cast<uint8_t>(Color >> 16);
                    Picture[1] = static_cast<uint8_t>(Color >> 8);
                    Picture[2] = static_cast<uint8_t>(Color);
                    if (Mask) Mask[X] = 0x00;
                }
            });
        }
        if (I == N - 1) break;
        for (size_t Y = 0; Y < static_cast<size_t>(H); ++Y) {
            uint8_t* PictureRow = &Strip.Picture[Y * Row * 3];
            std::memcpy(PictureRow + (Cell * Index + Cell) * 3, PictureRow + Cell * Index * 3, Cell * 3);
            if (HasMask) {
                uint8_t* MaskRow = &Strip.Mask[Y * Row];
                std::memcpy(MaskRow + Cell * Index + Cell, MaskRow + Cell * Index, Cell);
            }
        }
        // Disposal in the next cell: 2 clears the frame's area to
        // transparent, 3 puts back what was under it.
        const uint8_t* Restore = Under.data();
        if (Disposal == 2 || Disposal == 3)
            ForEachAreaRow(ID, Index + 1, [&](int32_t, uint8_t* Picture, uint8_t* Mask) {
                if (Disposal == 2) {
                    std::memset(Picture, 0, Width * 3);
                    if (Mask) std::memset(Mask, 0xFF, Width);
                    return;
                }
                std::memcpy(Picture, Restore, Width * 3);
                Restore += Width * 3;
                if (Mask) {
                    std::memcpy(Mask, Restore, Width);
                    Restore += Width;
                }
            });
    }
    return Strip;
}

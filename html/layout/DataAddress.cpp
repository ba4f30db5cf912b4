/*
 * Recognises pictures embedded in their own address and turns their Base64 text into bytes.
 * DecodeDataImageAddress looks for the marker but does not compare the prefix, so
 * IsDataImageAddress is the test to make first.
 */
#include "html/layout/DataAddress.h"

namespace {

constexpr size_t DataPrefixLength = 11;  // "data:image/"

int32_t Base64Digit(Char C) {
    if (C >= L'A' && C <= L'Z') return C - L'A';
    if (C >= L'a' && C <= L'z') return C - L'a' + 26;
    if (C >= L'0' && C <= L'9') return C - L'0' + 52;
    if (C == L'+') return 62;
    if (C == L'/') return 63;
    return -1;
}

}  // namespace

bool IsDataImageAddress(const String& Name) { return Name.compare(0, DataPrefixLength, L"data:image/") == 0; }

bool DecodeDataImageAddress(const String& Name, std::string& Bytes) {
    static const String Marker = L";base64,";
    const size_t P = Name.find(Marker);
    if (P == String::npos || P < DataPrefixLength - 1) return false;
    // A "%0A" is a line break, which Base64 skips.
    String Text = Name.substr(P + Marker.size());
    for (size_t At = Text.find(L"%0A"); At != String::npos; At = Text.find(L"%0A", At + 1))
        Text.replace(At, 3, L"\n");
    Bytes = DecodeBase64Lenient(Text);
    return true;
}

std::string DecodeBase64Lenient(const String& Text) {
    std::string Bytes;
    Bytes.reserve(Text.size() / 4 * 3);
    uint32_t Bits = 0;
    int32_t Count = 0;
    for (const Char C : Text) {
        if (C == L'=') break;
        const int32_t Digit = Base64Digit(C);
        if (Digit < 0) continue;
        Bits = (Bits << 6) | static_cast<uint32_t>(Digit);
        Count += 6;
        // A byte leaves as soon as eight bits are waiting. For "TW" the digits 19 and 22 make 1238
        // with 12 bits; shifted right by 4 that is 77, "M", and 4 bits stay. Older bits remain in
        // Bits, hence the mask.
        if (Count >= 8) {
            Count -= 8;
            Bytes.push_back(static_cast<char>((Bits >> Count) & 0xFF));
        }
    }
    return Bytes;
}

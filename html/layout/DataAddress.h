// Pictures carried in their own address: "data:image/...;base64,...".
#pragma once

#include <string>

#include "frame/System.h"

// Whether Name starts with "data:image/" (letter case counts).
bool IsDataImageAddress(const String& Name);
// The bytes of a data address: the Base64 text after ";base64," (which
// must stand after the "data:image/" prefix), each "%0A" taken as a line
// break. False, and nothing decoded, without ";base64,".
bool DecodeDataImageAddress(const String& Name, std::string& Bytes);
// Base64 decoded leniently: characters outside the alphabet are skipped,
// the first "=" ends the data and a last incomplete group gives the whole
// bytes it holds, so damaged text gives damaged bytes, never an error.
std::string DecodeBase64Lenient(const String& Text);

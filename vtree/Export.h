// The string tree's content as clipboard data: tab-separated text, CSV, an
// HTML table and an RTF table, and the growing buffers they are written to.
#pragma once

#include <string>

#include "vtree/StringTree.h"

// A UTF-16 text that grows in blocks of 4096 characters.
class TBufferedString : public TObject {
public:
    TBufferedString() = default;
    TBufferedString(const TBufferedString&) = delete;
    TBufferedString& operator=(const TBufferedString&) = delete;
    ~TBufferedString() override { delete[] FStart; }

    void Add(const String& S);
    void AddNewLine();
    String AsString() const { return String(FStart, FPosition); }

private:
    void Grow(size_t Characters);

    wchar_t* FStart = nullptr;
    wchar_t* FPosition = nullptr;
    wchar_t* FEnd = nullptr;
};

// The same for 8-bit text.
class TBufferedRawByteString : public TObject {
public:
    TBufferedRawByteString() = default;
    TBufferedRawByteString(const TBufferedRawByteString&) = delete;
    TBufferedRawByteString& operator=(const TBufferedRawByteString&) = delete;
    ~TBufferedRawByteString() override { delete[] FStart; }

    void Add(const std::string& S);
    void AddNewLine();
    std::string AsString() const { return std::string(FStart, FPosition); }

private:
    void Grow(size_t Bytes);

    char* FStart = nullptr;
    char* FPosition = nullptr;
    char* FEnd = nullptr;
};

// The tree's content in the clipboard format Format (plain or Unicode text,
// CSV, RTF or HTML) as movable global memory; 0 for any other format.
HGLOBAL RenderClipboardContent(TCustomVirtualStringTree* Tree, WORD Format, TVSTTextSourceType Source);
String ExportContentToHTML(TCustomVirtualStringTree* Tree, TVSTTextSourceType Source, const String& Caption = {});
std::string ExportContentToRTF(TCustomVirtualStringTree* Tree, TVSTTextSourceType Source);
String ExportContentToText(TCustomVirtualStringTree* Tree, TVSTTextSourceType Source, const String& Separator);
// Replaces the UTF-8 fragment Html by the whole "HTML Format" clipboard text.
void WrapHtmlClipboardFragment(std::string& Html);

// The ids of the string tree's registered clipboard formats.
extern WORD CF_HTML;
extern WORD CF_VRTFNOOBJS;
extern WORD CF_VRTF;
extern WORD CF_CSV;

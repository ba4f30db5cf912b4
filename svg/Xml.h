// The SVG document parser: a forgiving single-pass scanner that reads an
// optional XML declaration and DOCTYPE (with its ENTITY declarations), skips
// everything else up to the root svg element, and parses that element into a
// tree of XML nodes. Type, class, style and id rules are applied while each
// start tag is read, so every element holds one flat list of name/value
// pairs in the order in which they must be applied.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/Classes.h"
#include "svg/Core.h"

// One attribute or style declaration (or, in a DOCTYPE, one entity).
struct TSvgAttrib {
    uint32_t hash = 0;  // LowerNameHash of name
    UTF8String name;    // as written
    UTF8String value;
    bool important = false;  // a style declaration marked !important
};
using PSvgAttrib = TSvgAttrib*;

class TSvgParser;

class TXmlEl {
public:
    explicit TXmlEl(TSvgParser* Owner) : owner(Owner) {}
    virtual ~TXmlEl() = default;
    TXmlEl(const TXmlEl&) = delete;
    TXmlEl& operator=(const TXmlEl&) = delete;

    // Frees every attribute record and child node.
    virtual void Clear();
    // The start tag, the cursor just after "<".
    virtual bool ParseHeader(const char*& C, const char* End);
    // The content after the start tag: true only when this element's own end
    // tag was read.
    virtual bool ParseContent(const char*& C, const char* End);
    virtual bool ParseAttributes(const char*& C, const char* End);

    bool ParseAttribName(const char*& C, const char* End, PSvgAttrib Attrib);
    // The "=" and the quoted value; false, the cursor at the end, otherwise.
    bool ParseAttribValue(const char*& C, const char* End, PSvgAttrib Attrib);
    bool ParseAttribNameAndValue(const char*& C, const char* End, PSvgAttrib Attrib);
    // Appends one record per declaration of a style attribute or rule.
    void ParseStyleAttribute(std::string_view Style);
    // After the whole document is read: appends to the attributes the
    // declarations of the rules that match (type, then class, then id) and
    // then those of the style attribute, here and in every child element.
    void ApplyStyles();
    // Raises EListError for an index out of range.
    PSvgAttrib GetAttrib(int32_t Index) const;
    int32_t AttribCount() const { return int32_t(attribs.size()); }

    std::vector<std::unique_ptr<TSvgAttrib>> attribs;
    std::vector<std::unique_ptr<TXmlEl>> childs;
    UTF8String name;  // lowered (A-Z only)
    TSvgParser* owner;
    uint32_t hash = 0;  // set for svg elements only
    UTF8String text;
    bool selfClosed = true;

protected:
    // A run of non-blank bytes and the byte after it.
    static void SkipWord(const char*& C, const char* End);

private:
    bool ParseEndTag(const char*& C, const char* End);
    void ReadText(const char* ContentStart, const char*& C, const char* End);
    void ApplyRule(const UTF8String& Rule);
};

// The DOCTYPE: its attribute list holds the entity declarations.
class TDocTypeEl : public TXmlEl {
public:
    using TXmlEl::TXmlEl;
    bool ParseAttributes(const char*& C, const char* End) override;

private:
    // The internal subset, the cursor on "["; leaves the cursor one byte
    // past where it stopped.
    void ParseEntities(const char*& C, const char* End);
};

class TSvgXmlEl : public TXmlEl {
public:
    explicit TSvgXmlEl(TSvgParser* Owner) : TXmlEl(Owner) { selfClosed = false; }
    bool ParseHeader(const char*& C, const char* End) override;
};

struct TClassStyleListItem {
    uint32_t Hash;
    int32_t Next;  // the next item of the bucket, -1 ends
    UTF8String Name;
    UTF8String Style;
};

// Selector -> declarations, filled by style elements. Names are found by
// LowerNameHash and compared without ASCII case.
class TClassStylesList {
public:
    // Appends Style to an existing selector's declarations (joined by ";").
    void AddAppendStyle(const UTF8String& Name, const UTF8String& Style);
    // Empty when there is no such selector.
    UTF8String GetStyle(std::string_view Name);
    void Preallocate(int32_t AdditionalItemCount);
    void Clear();
    bool IsEmpty() const { return FCount == 0; }

private:
    int32_t FindItemIndex(std::string_view Name);
    // A negative capacity grows the list.
    void Resize(int32_t NewCapacity);
    int32_t Capacity() const { return int32_t(FItems.size()); }

    std::vector<TClassStyleListItem> FItems;
    std::vector<int32_t> FBuckets;  // -1: empty
    int32_t FCount = 0;
    int32_t FMod = 0;
    uint32_t FNameHash = 0;  // of the last name looked up
};

// Reads a style element's text into List, adding to the rules it holds.
void ParseCssText(std::string_view Text, TClassStylesList& List);

// Character references and the named ones of SVG texts decoded to UTF-8;
// anything unknown stays as written.
UTF8String DecodeXmlEntities(std::string_view Text);

class TSvgParser {
public:
    TSvgParser();
    TSvgParser(const TSvgParser&) = delete;
    TSvgParser& operator=(const TSvgParser&) = delete;

    void Clear();
    // False for any failure while reading; true does not mean a root was
    // found (see svgTree).
    bool LoadFromStream(TStream* Stream);
    bool LoadFromString(const String& Text);
    PSvgAttrib FindEntity(uint32_t Hash) const;
    // "&name;" of a declared entity at C: steps over it.
    bool ReadEntityRef(const char*& C, const char* End, PSvgAttrib& Entity) const;
    // An attribute value with its references decoded: declared entities
    // (their own references decoded in turn), character references and the
    // named ones of DecodeXmlEntities; anything else stays as written.
    UTF8String DecodeAttribValue(const UTF8String& Text);
    // An element name without its prefix when the prefix is bound to the
    // SVG namespace where the element stands; otherwise as written.
    UTF8String LocalSvgName(const UTF8String& Name) const;

    std::unique_ptr<TMemoryStream> svgStream;  // UTF-8 (converted from UTF-16)
    std::unique_ptr<TClassStylesList> classStyles;
    std::unique_ptr<TXmlEl> xmlHeader;
    std::unique_ptr<TDocTypeEl> docType;
    std::unique_ptr<TSvgXmlEl> svgTree;  // the root, or nullptr

private:
    friend class TXmlEl;
    friend class TSvgXmlEl;

    void Parse();
    // Bounds on what one document may ask of the parser (nesting, and the
    // text that entities expand to); beyond them the document is refused.
    void EnterElement();
    void LeaveElement() { --FElementDepth; }
    void EnterEntity(const TSvgAttrib& Entity);
    void LeaveEntity() { --FEntityDepth; }
    void CountAppliedRule(const UTF8String& Rule);
    void AppendDecoded(std::string_view Text, UTF8String& Out);

    // The namespace prefixes declared by the open elements: prefix, URI.
    std::vector<std::pair<UTF8String, UTF8String>> FNamespaces;
    int32_t FElementDepth = 0;
    int32_t FEntityDepth = 0;
    int64_t FExpandedBytes = 0;
    int64_t FAppliedRuleBytes = 0;
    std::unordered_map<uint32_t, PSvgAttrib> FEntityIndex;  // of docType's declarations
};

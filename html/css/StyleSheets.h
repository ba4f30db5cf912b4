// The two CSS readers: a whole style sheet (a STYLE element's content or a
// linked file) into the document's style list, keyed by selector, and one
// style attribute into an element's properties.
#pragma once

#include <vector>

#include "html/css/CssParser.h"
#include "html/css/StyleList.h"

class THtmlStyleTagParser : public THtmlStyleParser {
public:
    explicit THtmlStyleTagParser(bool AUseQuirksMode) : THtmlStyleParser(AUseQuirksMode) {}

    // Reads the sheet in ADoc into AStyles when AMedia (empty: all media)
    // matches; C gets the character the sheet ended on, a "<" where the
    // element's end tag starts. APath is the folder or URL the sheet came
    // from; FromLink: a "<" means nothing in it.
    void DoStyle(TStyleList* AStyles, Char& C, TBuffer* ADoc, const String& APath, const String& AMedia,
                 bool FromLink);

    ThtMediaQueryEvent OnMatchMediaQuery;

protected:
    void AddDeclaration(const String& PropName, const String& PropValue, bool IsImportant) override;

private:
    void SkipOpeningMarker();
    void ReadRules(bool FromLink);
    void ReadRule();
    void ReadRuleSet();
    void ReadAtRule();
    void ReadMediaRule();
    void ReadImportRule();
    void SkipBlock(int32_t Level);
    // Characters up to 0 or one of Stops, collected.
    String CollectUntil(const wchar_t* Stops);
    // The style-list key of a trimmed, lower-cased selector.
    String NormaliseSelector(String Text, bool Sort);

    // A key of the rule being read, with its style-list entry once the
    // rule's first declaration has found or made it.
    struct TRuleKey {
        String Key;
        TStyleEntry* Entry = nullptr;
    };
    std::vector<TRuleKey> Selectors;  // of the rule being read
    TStyleList* Styles = nullptr;
};

class THtmlStyleAttrParser : public THtmlStyleParser {
public:
    using THtmlStyleParser::THtmlStyleParser;

    // Reads every declaration of AText into APropty.
    void ParseProperties(std::wstring_view AText, TProperties* APropty);

protected:
    void AddDeclaration(const String& PropName, const String& PropValue, bool IsImportant) override;

private:
    TProperties* Propty = nullptr;
};

void ParseStyleAttributeText(const String& Text, TProperties* Propty);

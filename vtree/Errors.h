// The errors the tree raises for its callers; portable, as the tree
// stream's reader raises them too.
#pragma once

#include "frame/SysUtils.h"

// Errors meant for the tree's callers; HelpContext tells them apart.
class EVirtualTreeError : public Exception {
public:
    EVirtualTreeError(String Msg, int32_t AHelpContext) : Exception(std::move(Msg)), HelpContext(AHelpContext) {}

    int32_t HelpContext;
};

// The errors the tree raises, each message with its help context.
struct TVTError {
    const wchar_t* Message;
    int32_t HelpContext;
};
inline constexpr TVTError MoveBelowItselfError{L"Target node cannot be a child node of the node to be moved.", 2001};
inline constexpr TVTError StreamFormatError{L"Unable to load tree structure, the format is wrong.", 2002};
inline constexpr TVTError StreamVersionError{L"Unable to load tree structure, the version is unknown.", 2003};
inline constexpr TVTError StreamTooShortError{L"Unable to load tree structure, not enough data available.", 2004};
inline constexpr TVTError MissingAnchorChunkError{L"Stream data corrupt. A node's anchor chunk is missing.", 2005};
inline constexpr TVTError DataAfterNodeEndError{L"Stream data corrupt. Unexpected data after node's end position.",
                                                2006};
inline constexpr TVTError ClipboardFailedError{L"Clipboard operation failed.", 2007};
inline constexpr TVTError UnknownOffsetIndexError{L"Unknown index in TBaseVirtualTree.IsStored_BackgroundOffsetXY", 0};

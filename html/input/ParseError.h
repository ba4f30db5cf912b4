// The exception of the HTML and CSS readers: input they cannot read on
// from, such as a comment left open at the end of the text.
#pragma once

#include "frame/SysUtils.h"

class EParseError : public Exception {
public:
    using Exception::Exception;
};

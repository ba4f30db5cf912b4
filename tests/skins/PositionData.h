// Stored toolbar layouts for the tests: values read back through the
// reader's callback (missing keys give the default), and what a writer wrote.
#pragma once

#include <map>

#include "toolbar/Dock.h"

inline TTBReadPositionData StoredLayout(const std::map<String, int32_t>& Values) {
    TTBReadPositionData Data;
    Data.ReadIntProc = [Values](const String&, const String& Key, int32_t Default, void*) {
        const auto It = Values.find(Key);
        return It == Values.end() ? Default : It->second;
    };
    return Data;
}

inline TTBWritePositionData LayoutWriter(std::map<String, int32_t>& Written) {
    TTBWritePositionData Data;
    Data.WriteIntProc = [&Written](const String&, const String& Key, int32_t Value, void*) { Written[Key] = Value; };
    return Data;
}

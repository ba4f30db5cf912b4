// A fresh folder under the system's temporary folder, removed with all its
// content when the object goes.
#pragma once

#include <filesystem>
#include <random>

#include "frame/SysUtils.h"

class TTempFolder {
public:
    TTempFolder() {
        std::random_device Random;
        do {
            FPath = std::filesystem::temp_directory_path() /
                    ("norvane-frame-" + std::to_string(Random()) + "-" + std::to_string(Random()));
        } while (!std::filesystem::create_directory(FPath));
    }
    ~TTempFolder() {
        std::error_code Error;
        std::filesystem::remove_all(FPath, Error);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& NativePath() const { return FPath; }

    // The full name of Name inside the folder.
    String Path(const String& Name = String()) const {
#ifdef _WIN32
        const String Folder = FPath.wstring();
#else
        const String Folder = UTF8Decode(FPath.string());
#endif
        return IncludeTrailingPathDelimiter(Folder) + Name;
    }

private:
    std::filesystem::path FPath;
};

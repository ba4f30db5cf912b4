// The icon sizes of the shell's system image lists, as the shell gives them
// to this process.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <commoncontrols.h>
#include <shellapi.h>

#include <vector>

inline std::vector<int> ShellIconListSizes() {
    std::vector<int> Sizes;
    for (int Which : {SHIL_SMALL, SHIL_SYSSMALL, SHIL_LARGE, SHIL_EXTRALARGE, SHIL_JUMBO}) {
        IImageList* List = nullptr;
        if (FAILED(SHGetImageList(Which, __uuidof(IImageList), reinterpret_cast<void**>(&List)))) continue;
        int Width = 0, Height = 0;
        if (ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(List), &Width, &Height)) Sizes.push_back(Width);
        List->Release();
    }
    return Sizes;
}

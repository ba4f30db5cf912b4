// An image list bound to the shell's system image list or to the common
// controls' standard toolbar bitmaps, and the system image index of a path.
#pragma once

#include <shtypes.h>

#include <optional>

#include "frame/ImgList.h"

enum TIconSet { isSystem, isToolbar };
enum TIconSize { isSmallIcons, isLargeIcons };

class TSysImageList : public TCustomImageList {
public:
    explicit TSysImageList(TComponent* AOwner);
    ~TSysImageList() override;

    TIconSet IconSet() const { return fIconSet; }
    void SetIconSet(TIconSet Value);
    TIconSize IconSize() const { return fIconSize; }
    void SetIconSize(TIconSize Value);
    // The icons' size in pixels for a screen's density: the system list of
    // the shell's lists that holds icons of that size; 0 (or a size the
    // shell has no list of) for the list IconSize names.
    int32_t IconPixels() const { return fIconPixels; }
    void SetIconPixels(int32_t Value);
    void Loaded() override;

    // The system image index of a path, a shell parsing name
    // ("shell:::{clsid}"), a special folder or a file of a known extension
    // (asked by extension first, then with a temporary probe file); 0 when
    // nothing better is found. OpenIcon asks for the open variant.
    int32_t ImageIndexOf(const String& Path, bool OpenIcon = false);

protected:
    // The system image index of an item; -1 when the shell gives none.
    virtual int32_t IconOfItem(PCIDLIST_ABSOLUTE Item, UINT Flags);
    // Binds the list the properties name: the shell then makes its lists of
    // every size, megabytes that an idle program need not hold.
    void BindImages() override;

private:
    // The shell's system list of icons IconPixels wide; none when it has none.
    HIMAGELIST SystemListOfIconPixels() const;
    // The icon of a path or shell name that parses (0 when the shell has
    // none); nothing when it does not parse.
    std::optional<int32_t> ParsedIcon(const String& Name, UINT Flags);

    TIconSet fIconSet = isSystem;
    TIconSize fIconSize = isSmallIcons;
    int32_t fIconPixels = 0;
    HWND hToolbar = nullptr;
};

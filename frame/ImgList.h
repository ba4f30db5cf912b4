// Image lists over the common controls' image lists (version 6, as the
// manifest asks for: 32-bit images with alpha).
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "Graphics.h"

enum TColorDepth { cdDeviceDependent, cd4Bit, cd8Bit, cd16Bit, cd24Bit, cd32Bit };
enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
// An overlay number, 0..14; image-list styles carry it plus one in bits 8..11.
using TOverlay = Byte;

class TCustomImageList;

// ---- Change links ----------------------------------------------------------

// One of several listeners to an image list's changes: registered with
// RegisterChanges, it hears every Change through OnChange (Sender: the list).
class TChangeLink : public TObject {
public:
    ~TChangeLink() override;

    TCustomImageList* Sender() const { return FSender; }
    void SetSender(TCustomImageList* Value) { FSender = Value; }
    virtual void Change();

    TNotifyEvent OnChange;

private:
    TCustomImageList* FSender = nullptr;
};

// Images of one size behind a native image list handle, made on first use.
// The operations that change the images are virtual, so that a list that
// keeps its images in another form as well keeps both in step.
class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* AOwner);
    ~TCustomImageList() override;

    HIMAGELIST Handle();
    // Takes Value as the list's images (of its size); the old handle is
    // destroyed unless ShareImages is set.
    void SetHandle(HIMAGELIST Value);
    bool HandleAllocated() const { return FHandle != nullptr; }
    // The images are bound at the next use of the handle or size.
    bool BindingPending() const { return FBindingPending; }
    int32_t Count();

    int32_t Width() const {
        BindPendingImages();
        return FWidth;
    }
    int32_t Height() const {
        BindPendingImages();
        return FHeight;
    }
    // A new size empties the native list.
    virtual void SetWidth(int32_t Value);
    virtual void SetHeight(int32_t Value);
    TColorDepth ColorDepth() const { return FColorDepth; }
    void SetColorDepth(TColorDepth Value);
    bool Masked() const { return FMasked; }
    void SetMasked(bool Value);
    int32_t AllocBy() const { return FAllocBy; }
    void SetAllocBy(int32_t Value) { FAllocBy = Value; }
    // Shared images belong to someone else: the list never destroys them.
    bool ShareImages() const { return FShareImages; }
    void SetShareImages(bool Value) { FShareImages = Value; }
    TColor BkColor() const { return FBkColor; }
    void SetBkColor(TColor Value);
    TColor BlendColor() const { return FBlendColor; }
    void SetBlendColor(TColor Value) { FBlendColor = Value; }
    TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TDrawingStyle Value) { FDrawingStyle = Value; }

    // Index of the new image (AddImage: the count after the addition).
    virtual int32_t Add(TBitmap* Image, TBitmap* Mask);
    virtual int32_t AddIcon(TIcon* Image);
    virtual int32_t AddImage(TCustomImageList* Value, int32_t Index);
    virtual void AddImages(TCustomImageList* Value);
    virtual int32_t AddMasked(TBitmap* Image, TColor MaskColor);
    virtual void Clear();
    virtual void Delete(int32_t Index);
    virtual void Insert(int32_t Index, TBitmap* Image, TBitmap* Mask);
    virtual void InsertIcon(int32_t Index, TIcon* Image);
    virtual void InsertMasked(int32_t Index, TBitmap* Image, TColor MaskColor);
    virtual void Move(int32_t CurIndex, int32_t NewIndex);
    virtual void Replace(int32_t Index, TBitmap* Image, TBitmap* Mask);
    virtual void ReplaceIcon(int32_t Index, TIcon* Image);
    virtual void ReplaceMasked(int32_t Index, TBitmap* NewImage, TColor MaskColor);
    // Makes image ImageIndex the overlay number Overlay; true when it exists.
    virtual bool Overlay(int32_t ImageIndex, TOverlay Overlay);

    // Image Index as an icon; false when there is none.
    bool GetIcon(int32_t Index, TIcon* Image);
    void Draw(TCanvas* Canvas, int32_t X, int32_t Y, int32_t Index, bool Enabled = true);
    // Image Index with the image of overlay number Overlay over it.
    void DrawOverlay(TCanvas* Canvas, int32_t X, int32_t Y, int32_t Index, TOverlay Overlay, bool Enabled = true);
    // From another image list: its properties, then its images.
    void Assign(TPersistent* Source) override;

    TNotifyEvent OnChange;

    // Change links hear every change until they unregister (or are freed).
    void RegisterChanges(TChangeLink* Value);
    void UnRegisterChanges(TChangeLink* Value);

    // Lists that name their images map names and indices; the base has no
    // names. CheckIndexAndName makes a stale index or name follow the other.
    virtual bool IsImageNameAvailable() const { return false; }
    virtual String GetNameByIndex(int32_t) const { return {}; }
    virtual int32_t GetIndexByName(const String&) const { return -1; }
    virtual void CheckIndexAndName(int32_t&, String&) {}

protected:
    // A list whose images are kept elsewhere (the shell's, say) binds them
    // when its handle or size is first asked for, not when it is made or
    // told where they are: binding may cost the images' whole memory.
    // PendBinding has BindImages run at that first use.
    void PendBinding() { FBindingPending = true; }
    virtual void BindImages() {}

    // Style: ILD_ flags, with the overlay in bits 8..11.
    virtual void DoDraw(int32_t Index, TCanvas* Canvas, int32_t X, int32_t Y, UINT Style, bool Enabled);
    virtual void Change();
    // Takes Source's size and drawing properties, with a new empty native list.
    void AssignProperties(TCustomImageList* Source);
    // A new empty native list of the current size and depth.
    void CreateNativeList();
    // Moves native image CurIndex to NewIndex, shifting those between.
    void MoveNative(int32_t CurIndex, int32_t NewIndex);

private:
    // Binding is lazy state: even a reader of the size alone sees the list
    // as bound.
    void BindPendingImages() const;
    void FreeHandle();
    // A changed value that only a new (empty) native list can apply.
    template <class T>
    void Recreate(T& Field, T Value) {
        if (Field == Value) return;
        Field = Value;
        CreateNativeList();
        Change();
    }

    HIMAGELIST FHandle = nullptr;
    bool FBindingPending = false;
    int32_t FWidth = 16, FHeight = 16;
    TColorDepth FColorDepth = cdDeviceDependent;
    bool FMasked = true;
    int32_t FAllocBy = 4;
    bool FShareImages = false;
    TColor FBkColor = clNone;
    TColor FBlendColor = clNone;
    TDrawingStyle FDrawingStyle = dsNormal;
    std::vector<TChangeLink*> FChanges;
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
};

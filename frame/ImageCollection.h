// Image collections, which hold named images at no fixed size, and the
// image list that draws its images from one.
#pragma once

#include <memory>

#include "ImgList.h"
#include "Messaging.h"

// Named images that image lists draw from at whatever size they need.
class TCustomImageCollection : public TComponent {
public:
    using TComponent::TComponent;

    virtual int32_t Count() const = 0;
    virtual bool IsIndexAvailable(int32_t AIndex) const = 0;
    // Empty for an index out of range.
    virtual String GetNameByIndex(int32_t AIndex) const = 0;
    // -1 when no image has the name.
    virtual int32_t GetIndexByName(const String& AName) const = 0;
    // A new AWidth x AHeight bitmap of image AIndex; nullptr for an index out
    // of range.
    virtual std::unique_ptr<TBitmap> GetBitmap(int32_t AIndex, int32_t AWidth, int32_t AHeight) = 0;
    // Blends image AIndex into ARect of the canvas, keeping its proportions
    // when AProportional.
    virtual void Draw(TCanvas* ACanvas, const TRect& ARect, int32_t AIndex, bool AProportional) = 0;

protected:
    // Tells the image lists that every image may have changed.
    void Change();
};

// Sent through the default message manager when a collection's images
// change: Index -1 for the whole collection, else the changed image with its
// old and new names.
class TImageCollectionChangedMessage : public TMessageBase {
public:
    TImageCollectionChangedMessage(TCustomImageCollection* ACollection, int32_t AIndex, String AName, String ANewName)
        : Collection(ACollection), Index(AIndex), Name(std::move(AName)), NewName(std::move(ANewName)) {}

    TCustomImageCollection* Collection;
    int32_t Index;
    String Name;
    String NewName;
};

// An image list whose images are images of a collection, looked up by name
// and drawn at the list's size; rebuilt whenever the collection changes.
class TVirtualImageList : public TCustomImageList {
public:
    explicit TVirtualImageList(TComponent* AOwner);
    ~TVirtualImageList() override;

    TCustomImageCollection* ImageCollection() const { return FImageCollection; }
    void SetImageCollection(TCustomImageCollection* Value);
    // Appends the collection's image CollectionName, named Name in this list
    // (the collection's name when Name is empty); its index.
    using TCustomImageList::Add;
    int32_t Add(const String& Name, const String& CollectionName);
    void SetWidth(int32_t Value) override;
    void SetHeight(int32_t Value) override;

    bool IsImageNameAvailable() const override { return true; }
    String GetNameByIndex(int32_t Index) const override;
    int32_t GetIndexByName(const String& Name) const override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    struct TImageItem {
        String Name;
        String CollectionName;
    };
    void RebuildImages();
    void AddNativeImage(const TImageItem& Item);

    TCustomImageCollection* FImageCollection = nullptr;
    std::vector<TImageItem> FImages;
    int32_t FSubscription;
};

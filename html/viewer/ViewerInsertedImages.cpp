// Pictures handed to the viewer after their page was parsed: a queue the
// viewer's timer drains into the document.
#include "html/viewer/HtmlViewer.h"

void THtmlViewer::InsertedImagesTimer(TObject*) {
    if (InProcessing()) return;  // the timer stays on: a later tick drains
    // Off while the queue drains, so no tick starts a second drain inside the first. Pictures
    // queued meanwhile switch it on again.
    FImagesInserted->SetEnabled(false);
    DrainInsertedImages();
    if (FInsertedImages->Count() > 0) FImagesInserted->SetEnabled(true);
}

void THtmlViewer::DrainInsertedImages() {
    SwitchProcessing(true);
    try {
        bool Reformat = FImagesReformat;
        // Cleared before the loop, so a request made during the drain is kept for the next one.
        FImagesReformat = false;
        while (FInsertedImages->Count() > 0) {
            const String Name = FInsertedImages->Strings(0);
            // Takes the object over before its list entry goes, so it is freed even when
            // InsertImage throws.
            const std::unique_ptr<TObject> Entry(FInsertedImages->Objects(0));
            FInsertedImages->Delete(0);
            bool NeedsLayout = false;
            if (const auto* Bitmap = dynamic_cast<const ThtBitmapToInsert*>(Entry.get()))
                FSectionList->InsertImage(Name, Bitmap->Bitmap, Bitmap->Color, Bitmap->Transparent,
                                          Bitmap->OwnsBitmap, NeedsLayout);
            else
                FSectionList->InsertImage(Name, dynamic_cast<TStream*>(Entry.get()), NeedsLayout);
            Reformat = Reformat || NeedsLayout;
        }
        FSectionList->GetBackgroundImage();
        // One layout serves the whole queue: three pictures that each need it cost one pass. The
        // scroll position is put back afterwards.
        if (Reformat && FSectionList->Count() > 0) {
            const int32_t OldPosition = Position();
            LayoutDocument();
            SetPosition(OldPosition);
        }
        Invalidate();
    } catch (...) {
        SwitchProcessing(false);
        throw;
    }
    SwitchProcessing(false);
}

void THtmlViewer::FreeInsertedImages() {
    // The list holds bare pointers, so the objects are deleted before it is cleared.
    for (int32_t I = 0; I < FInsertedImages->Count(); ++I) delete FInsertedImages->Objects(I);
    FInsertedImages->Clear();
}

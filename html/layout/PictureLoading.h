// How the document turns a fetched stream into a picture, and the two
// pictures it shows in place of one still to come or one that failed.
#pragma once

#include <memory>

#include "frame/Classes.h"
#include "html/viewer/Images.h"

// The picture in Stream, its kind told by its first bytes (read from the
// start); nullptr for a kind not known or damaged data. Never raises.
std::unique_ptr<ThtImage> LoadDocumentPicture(TStream* Stream, ThtImageTransparency Transparent);
// 16 x 16 pictures shared by the whole process, compared by identity.
ThtImage* DocumentPendingImage();
ThtImage* DocumentErrorImage();

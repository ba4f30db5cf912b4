// A shown form standing for a viewer's paint panel, and a document whose
// form controls make their windows on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "frame/Forms.h"
#include "html/layout/Document.h"
#include "tests/html/RecordingViewer.h"

class TFormWindowPage : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Form->Show();
        Viewer.Panel = Form.get();
        Document.TheOwner = &Viewer;
    }

    std::unique_ptr<TForm> Form;
    TRecordingViewer Viewer;
    ThtDocument Document;
};

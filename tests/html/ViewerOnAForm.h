// A viewer of 300 x 200 pixels on a form of 400 x 300, made afresh for each
// test; TViewer may open the viewer's protected operations to the tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "frame/Forms.h"
#include "html/viewer/HtmlViewer.h"

template <class TViewer>
class ViewerOnAFormOf : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Viewer = new TViewer(Form.get());
        Viewer->SetParent(Form.get());
        Viewer->SetBounds(0, 0, 300, 200);
    }
    // The viewer shows its page alone: no border round it, no margins round the page.
    void ShowPageAlone() {
        Viewer->SetBorderStyle(htNone);
        Viewer->SetMarginWidth(0);
        Viewer->SetMarginHeight(0);
    }

    std::unique_ptr<TForm> Form;
    TViewer* Viewer = nullptr;  // owned by the form
};

using ViewerOnAForm = ViewerOnAFormOf<THtmlViewer>;

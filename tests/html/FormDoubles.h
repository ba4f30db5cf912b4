// Small kinds of form control for the forms' tests, each with the window
// its document gives it (a record without a paint panel): an edit whose
// line is name=its text and a check box whose line is name=value while
// checked.
#pragma once

#include <vector>

#include "html/layout/Document.h"

class TEditDouble : public TFormControlObj {
public:
    TEditDouble(ThtDocument& Document, const TAttributeList* L) : TFormControlObj(&Document, 0, L, nullptr) {
        CreateControlWindow(fwEdit)->SetText(FValue);
        TheControl()->SetEvents({.OnEnter = [this](IFormControlWindow* S) { EnterEvent(S); },
                                 .OnExit = [this](IFormControlWindow* S) { ExitEvent(S); },
                                 .OnClick = [this](IFormControlWindow* S) { FormControlClick(S); },
                                 .OnMouseMove = [this](IFormControlWindow* S, TShiftState Shift, int32_t X,
                                                       int32_t Y) { HandleMouseMove(S, Shift, X, Y); },
                                 .OnKeyPress = [this](IFormControlWindow* S, Char& K) { MyForm->ControlKeyPress(S, K); },
                                 .OnKeyDown = nullptr});
    }
    bool GetSubmission(int32_t Index, String& S) override {
        if (Index > 0) return false;
        S = FName + L"=" + TheControl()->Text();
        return true;
    }
    void SetDataInit() override { Restored.push_back(L"init"); }
    // The value "fail" stands for one the control cannot take.
    void SetData(int32_t Index, const String& V) override {
        if (V == L"fail") throw Exception(L"cannot take " + V);
        Restored.push_back(IntToStr(Index) + L":" + V);
        TheControl()->SetText(V);
    }
    void RememberContents() override { ++Remembered; }
    void NotifyIfChanged() override {
        ++Notified;
        DoObjectChange();
    }

    std::vector<String> Restored;  // "init", then "index:value" per SetData
    int32_t Remembered = 0, Notified = 0;
};

class TCheckDouble : public TFormControlObj {
public:
    TCheckDouble(ThtDocument& Document, const TAttributeList* L) : TFormControlObj(&Document, 0, L, nullptr) {
        if (FValue.empty()) FValue = L"on";
        TAttribute* Checked;
        CreateControlWindow(fwCheckBox)->SetChecked(L && L->Find(CheckedSy, Checked));
    }
    bool GetSubmission(int32_t Index, String& S) override {
        S = TheControl()->Checked() ? FName + L"=" + FValue : String();
        return Index == 0;
    }
};

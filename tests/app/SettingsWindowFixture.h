// The settings window made in process as the program makes it.
#pragma once

#include <gtest/gtest.h>

#include "app/DM.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "tests/support/TempFolder.h"

// fMain, the application's main form, on a temporary settings file.
class SettingsWindow : public testing::Test {
protected:
    void SetUp() override {
        DM = &Module;
        SettingsFile = Folder.Path(L"settings.json");
        Application->CreateForm(fMain);
    }
    void TearDown() override {
        FreeAndNil(fMain);
        SettingsFile.clear();
        DM = nullptr;
    }

    TDM Module{nullptr};
    TTempFolder Folder;
};

#pragma once
// The set-up tool's main window shown offscreen for tests of its commands: the program with its
// windows, the system it shows, and the navigation tree's nodes found and clicked by caption.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MSystem.h"
#include "setup/FormSetupMain.h"
#include "setup/FrameTreeSystemView.h"
#include "setup/SetupProgram.h"

namespace wyx::test {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        program_ = std::make_unique<TSetupProgram>(std::vector<std::string>{"wyxpc"});
        form().resize(1000, 700);
        form().show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (TMSystem* system = form().GetSystem())
            system->ResetModified();
        program_.reset();
    }

    TSetupMainForm& form() const { return program_->MainForm(); }
    TMSystem& system() const { return *form().GetSystem(); }
    QTreeWidget* tree() const { return form().TreeView()->Tree(); }

    // The node with the caption among the top level or a node's children; a failure when none.
    QTreeWidgetItem* Node(const QString& caption, QTreeWidgetItem* parent = nullptr) const
    {
        const int count = parent ? parent->childCount() : tree()->topLevelItemCount();
        for (int i = 0; i < count; ++i) {
            QTreeWidgetItem* item = parent ? parent->child(i) : tree()->topLevelItem(i);
            if (item->text(0) == caption)
                return item;
        }
        ADD_FAILURE() << "no node " << caption.toStdString();
        return nullptr;
    }
    void Click(QTreeWidgetItem* node)
    {
        tree()->setCurrentItem(node);
        QApplication::processEvents();
    }

    // The application comes before the program's windows.
    bool app_ = (App(), true);
    TScriptedDialogs dialogs_;
    std::unique_ptr<TSetupProgram> program_;
};

}  // namespace wyx::test

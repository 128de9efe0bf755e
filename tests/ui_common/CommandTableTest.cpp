// The command table: rules evaluated when code starts a command, errors shown once, and
// commands refused while another runs or a nested event loop runs.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <stdexcept>

#include "foundation/ScriptedDialogs.h"
#include "ui_common/CommandTable.h"
#include "ui_common/NestedLoop.h"

using namespace wyx;

namespace {

void EnsureApp()
{
    static int argc = 1;
    static char name[] = "ui_common_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

struct Commands {
    Commands()
    {
        EnsureApp();
        save = Make("FileSaveSystem");
        open = Make("FileOpen");
        table.Add(save, [this] { ++saves; }, [this] { return modified; });
        table.Add(open, [this] {
            ++opens;
            if (inner)
                inner();
        });
    }
    QAction* Make(const char* name)
    {
        auto* action = new QAction(QString::fromLatin1(name), &owner);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    }
    QObject owner;
    TCommandTable table;
    QAction* save;
    QAction* open;
    bool modified = false;
    int saves = 0;
    int opens = 0;
    std::function<void()> inner;
};

}  // namespace

TEST(CommandTable, CodeStartsACommandByItsRuleNotByTheStateItsActionShows)
{
    Commands c;
    c.table.UpdateActions();
    EXPECT_FALSE(c.save->isEnabled());
    c.modified = true;
    c.save->trigger();  // the stale, disabled action does nothing
    EXPECT_EQ(c.saves, 0);
    EXPECT_TRUE(c.table.Execute("FileSaveSystem"));
    EXPECT_EQ(c.saves, 1);
    EXPECT_TRUE(c.save->isEnabled());
    c.modified = false;
    EXPECT_FALSE(c.table.Execute("FileSaveSystem"));
    EXPECT_FALSE(c.table.Execute("NoSuchCommand"));
    EXPECT_EQ(c.saves, 1);
}

TEST(CommandTable, WhatAHandlerRaisesIsShownOnceAndTheTableGoesOn)
{
    TScriptedDialogs dialogs;
    Commands c;
    c.inner = [] { throw std::runtime_error("Cannot open the port"); };
    c.open->trigger();
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Last().text, "Cannot open the port");
    EXPECT_EQ(dialogs.Last().type, TMsgDlgType::mtError);
    // A failure the person was told about already ends the command without a second box.
    c.inner = [] { throw EAlreadyReported("File loading botched."); };
    c.open->trigger();
    EXPECT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(c.table.RunningCommands(), 0);
    c.inner = nullptr;
    c.open->trigger();
    EXPECT_EQ(c.opens, 3);
}

TEST(CommandTable, ThePersonCannotStartACommandWhileAnotherOneOrANestedLoopRuns)
{
    Commands c;
    c.modified = true;
    c.table.UpdateActions();
    // Inside a running command: a triggered action (what a nested loop would deliver) is
    // refused, a command the handler starts in code runs.
    c.inner = [&] {
        c.save->trigger();
        EXPECT_EQ(c.saves, 0);
        EXPECT_TRUE(c.table.Execute("FileSaveSystem"));
        EXPECT_EQ(c.saves, 1);
    };
    c.open->trigger();
    EXPECT_EQ(c.opens, 1);
    EXPECT_EQ(c.table.RefusedCount(), 1);
    c.inner = nullptr;

    {
        TNestedLoopScope loop;
        EXPECT_TRUE(c.table.IsBusy());
        c.open->trigger();
        EXPECT_FALSE(c.table.Execute("FileOpen"));
    }
    EXPECT_EQ(c.opens, 1);
    EXPECT_EQ(c.table.RefusedCount(), 3);

    EXPECT_FALSE(c.table.IsBusy());
    c.open->trigger();
    EXPECT_EQ(c.opens, 2);
}

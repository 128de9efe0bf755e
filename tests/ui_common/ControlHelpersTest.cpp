// Enabling a group reaches its direct children only.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

#include "ui_common/ControlHelpers.h"

using namespace wyx;

TEST(ControlHelpers, SetControlsEnabledReachesDirectChildrenOnly)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // Widgets can only be built once an application object exists, so one is created here unless
    // qApp already points to one.
    QApplication* app = qApp ? nullptr : new QApplication(argc, argv);

    QGroupBox group;
    auto* edit = new QLineEdit(&group);
    auto* inner = new QGroupBox(&group);
    auto* grandchild = new QCheckBox(inner);
    // An explicit disable is stored in the checkbox itself, so enabling its parent again does not
    // lift it. Only a call that descended into inner could make the last check fail.
    grandchild->setEnabled(false);

    SetControlsEnabled(&group, false);
    EXPECT_FALSE(group.isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(inner->isEnabled());

    SetControlsEnabled(&group, true);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(inner->isEnabled());
    // The grandchild's own flag was never touched.
    EXPECT_FALSE(grandchild->isEnabled());
    // A null group must be accepted and ignored.
    SetControlsEnabled(nullptr, true);
    delete app;
}

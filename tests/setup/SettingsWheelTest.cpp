// The mouse wheel in the set-up tool's main window: over a drop-down or number box that has not
// the keyboard focus it changes no setting and scrolls the page instead, on the network settings
// page, a modem's and the default modem's basic settings, the monitoring pages and every other
// window of the program; a control that has the focus still takes it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowSupport.h"
#include "Screenshots.h"
#include "UiTestSupport.h"
#include "WheelSupport.h"
#include "files/MXMLHandler.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MProperty.h"
#include "model/MSystem.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/FrameMonitoringSystemView.h"
#include "setup/FrameToDoView.h"
#include "ui_common/QtText.h"

using namespace wyx;
using test::ControlName;
using test::ShownValue;
using test::TurnWheel;
using test::WheelControls;

namespace {

// A page of the main window: the tree node that opens it (captions from the top level down),
// the view frame, the tab of the frame shown (none for a frame without tabs: then every tab of
// it in turn), and how many drop-downs and number boxes it shows at least.
struct TPage {
    const char* name;
    std::vector<QString> path;
    const char* view;
    const char* tab;
    int atLeast;
};

const TPage kPages[] = {
    {"network settings", {"North Plant", "Settings"}, "MPropertyNetworkView1", nullptr, 3},
    {"modem basic settings", {"North Plant", "Modems", "Hilltop"}, "MModemView1", "TabSheetBasic", 12},
    {"default modem basic settings", {"North Plant", "Settings", "Default modem"}, "MModemView1", "TabSheetBasic", 8},
    {"modem advanced settings", {"North Plant", "Modems", "Quarry"}, "MModemView1", "TabSheetAdvanced", 2},
    {"monitoring", {"Monitoring"}, "MMonitoringSystemView1", nullptr, 0},
    {"design", {"North Plant", "Design"}, "MGraphicalNetworkView1", nullptr, 0},
};

class SettingsWheel : public test::MainWindowTest {
protected:
    // North Plant of the model with the most settings groups, its master a model with the extra
    // serial settings and data on port 1; South Yard for the redundancy choice.
    void SetUp() override
    {
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        MainWindowTest::SetUp();
        north_ = system().AddNetwork();
        north_->SetName("North Plant");
        for (const char* name : {"Hilltop", "Quarry", "Ridge"}) {
            TMModem* modem = north_->AddModem(std::make_unique<TMModem>(north_));
            modem->SetName(name);
        }
        TMModem* hilltop = north_->GetModem(0);
        north_->SetMasterQuiet(hilltop);
        hilltop->SetRole(roleMasterStation);
        hilltop->SetModel("ZORVAMAX VQ");
        hilltop->GetProperty(kIdFirmware)->SetReceivedValue("4.0.13.32");
        for (uint16_t i = 0; i < north_->GetModemCount(); ++i) {
            TMModem* modem = north_->GetModem(i);
            modem->SetAddress(static_cast<uint16_t>(i + 1));
            // Port 1 carries data, so that the data port boxes are filled and enabled.
            modem->GetProperty(kIdPort1Function)->SetReceivedValue("Data");
        }
        north_->Notify();
        TMNetwork* south = system().AddNetwork();
        south->SetName("South Yard");
        south->Notify();
        form().TreeView()->RefreshView();
        system().ResetModified();
    }
    void Open(const TPage& page)
    {
        QTreeWidgetItem* node = nullptr;
        for (const QString& caption : page.path) {
            if (node)
                node->setExpanded(true);
            node = Node(caption, node);
            ASSERT_NE(node, nullptr) << caption.toStdString();
        }
        Click(node);
        ASSERT_TRUE(test::WaitUntil([&] { return View(page.view) && View(page.view)->isVisible(); })) << page.view;
    }
    QWidget* View(const char* name) const { return form().findChild<QWidget*>(QString::fromLatin1(name)); }
    // The pages of the view to go through: the tab named, or every tab of its tab control.
    std::vector<QWidget*> Tabs(const TPage& page) const
    {
        QWidget* view = View(page.view);
        auto* tabs = view->findChild<QTabWidget*>();
        if (!tabs)
            return {view};
        if (page.tab) {
            QWidget* tab = view->findChild<QWidget*>(QString::fromLatin1(page.tab));
            tabs->setCurrentWidget(tab);
            return {tab};
        }
        std::vector<QWidget*> all;
        for (int i = 0; i < tabs->count(); ++i)
            all.push_back(tabs->widget(i));
        return all;
    }
    // The keyboard focus on the navigation tree, away from every setting.
    void FocusTree()
    {
        form().activateWindow();
        tree()->setFocus();
        ASSERT_TRUE(test::WaitUntil([&] { return QApplication::focusWidget() == tree(); }));
    }
    // The system as a save writes it, without the line that holds the time of the save: any
    // setting a wheel changed shows here.
    std::string Saved()
    {
        std::string text = MXMLHandler::saveSystem(system(), nullptr);
        const size_t info = text.find("<fileInfo ");
        if (info != std::string::npos)
            text.erase(info, text.find('\n', info) - info);
        return text;
    }
    // The to-do list after a check asked for now has run.
    QStringList ToDoAfterACheck()
    {
        const int before = system().CheckThread->CheckCount();
        system().RequestNetworkCheck();
        EXPECT_TRUE(test::WaitUntil([&] { return system().CheckThread->CheckCount() > before; }));
        QStringList captions;
        for (int i = 0; i < form().ToDoView()->ButtonCount(); ++i)
            captions << form().ToDoView()->Button(i)->text();
        return captions;
    }

    TMNetwork* north_ = nullptr;
};

}  // namespace

TEST_F(SettingsWheel, TheWheelOverASettingWithoutFocusChangesNothingOnAnyPage)
{
    for (const TPage& page : kPages) {
        SCOPED_TRACE(page.name);
        Open(page);
        for (QWidget* tab : Tabs(page)) {
            if (auto* tabs = qobject_cast<QTabWidget*>(tab->parentWidget() ? tab->parentWidget()->parentWidget() : nullptr))
                tabs->setCurrentWidget(tab);
            QApplication::processEvents();
            const QList<QWidget*> controls = WheelControls(tab, true);
            if (page.tab || Tabs(page).size() == 1) {
                EXPECT_GE(controls.size(), page.atLeast);
            }
            FocusTree();
            const QStringList todo = ToDoAfterACheck();
            const std::string saved = Saved();
            for (QWidget* control : controls) {
                SCOPED_TRACE(ControlName(control).toStdString());
                EXPECT_NE(control->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus);
                const QString shown = ShownValue(control);
                for (int notches : {-1, 1, 1, -1}) {
                    TurnWheel(control, notches);
                    EXPECT_EQ(ShownValue(control), shown) << notches;
                }
                EXPECT_FALSE(system().IsModified());
                EXPECT_EQ(Saved(), saved);
            }
            EXPECT_EQ(ToDoAfterACheck(), todo);
        }
    }
}

TEST_F(SettingsWheel, EveryDropDownAndNumberBoxOfTheProgramKeepsItsValueUnderAWheelWithoutFocus)
{
    // The windows of the main window: its pages, the dialogs it made at start-up and those the
    // monitoring page makes on first use.
    Open(kPages[1]);
    auto* monitoring = form().findChild<TMMonitoringSystemView*>("MMonitoringSystemView1");
    ASSERT_NE(monitoring, nullptr);
    monitoring->PollItemForm();
    monitoring->TriggerForm();
    monitoring->ActionForm();
    FocusTree();
    QList<QWidget*> controls;
    for (QWidget* widget : QApplication::allWidgets()) {
        bool ours = false;
        for (QWidget* up = widget; up && !ours; up = up->parentWidget())
            ours = up == &form();
        if (ours && test::IsWheelControl(widget) && !(widget->parentWidget() && test::IsWheelControl(widget->parentWidget())))
            controls << widget;
    }
    EXPECT_GE(controls.size(), 35);
    const std::string saved = Saved();
    for (QWidget* control : controls) {
        SCOPED_TRACE(ControlName(control).toStdString() + " in window " + FromQString(control->window()->objectName()));
        // As the control is once its window shows.
        control->ensurePolished();
        EXPECT_NE(control->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus);
        const QString shown = ShownValue(control);
        for (int notches : {-1, 1}) {
            TurnWheel(control, notches);
            EXPECT_EQ(ShownValue(control), shown) << notches;
        }
    }
    EXPECT_EQ(Saved(), saved);
    EXPECT_FALSE(system().IsModified());
}

TEST_F(SettingsWheel, ASettingWithTheFocusStillTakesTheWheel)
{
    struct Case {
        const TPage& page;
        const char* control;
        std::function<bool()> changed;
    } cases[] = {
        {kPages[0], "ComboBoxNetworkIDLevel", [&] { return north_->IsNetIDImproved(); }},
        {kPages[1], "ComboBoxConnection", [&] { return north_->GetModem(0)->Connection.ConnectionMode == cmOwn; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        Open(c.page);
        Tabs(c.page);  // shows the tab
        auto* box = View(c.page.view)->findChild<QComboBox*>(QString::fromLatin1(c.control));
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->currentIndex(), 0);
        ASSERT_FALSE(c.changed());
        form().activateWindow();
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::WaitUntil([&] { return box->hasFocus(); }));
        TurnWheel(box, -1);
        EXPECT_EQ(box->currentIndex(), 1);
        EXPECT_TRUE(c.changed());
    }
}

TEST_F(SettingsWheel, TheWheelOverASettingWithoutFocusScrollsThePage)
{
    // Low enough that the pages scroll.
    form().resize(1000, 420);
    struct Case {
        const TPage& page;
        const char* scrollBox;
    } cases[] = {{kPages[0], "ScrollBox1"}, {kPages[1], "ScrollBoxBasic"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.name);
        Open(c.page);
        Tabs(c.page);  // shows the tab
        auto* scroll = View(c.page.view)->findChild<QScrollArea*>(QString::fromLatin1(c.scrollBox));
        ASSERT_NE(scroll, nullptr);
        QScrollBar* bar = scroll->verticalScrollBar();
        ASSERT_TRUE(test::WaitUntil([&] { return bar->maximum() > 0; })) << "the page does not scroll";
        FocusTree();
        // The first drop-down of the page, brought on the screen at the page's top.
        const QList<QWidget*> controls = WheelControls(scroll->widget(), true);
        ASSERT_FALSE(controls.isEmpty());
        QWidget* control = controls.front();
        bar->setValue(0);
        scroll->ensureWidgetVisible(control);
        const int top = bar->value();
        ASSERT_LT(top, bar->maximum());
        const QString shown = ShownValue(control);
        TurnWheel(control, -1);
        EXPECT_GT(bar->value(), top) << ControlName(control).toStdString();
        EXPECT_EQ(ShownValue(control), shown);
        const int down = bar->value();
        TurnWheel(control, 1);
        EXPECT_LT(bar->value(), down);
        EXPECT_EQ(ShownValue(control), shown);
        test::Screenshot(&form(), QStringLiteral("wyxpc_wheel_scrolls_%1").arg(QString::fromLatin1(c.scrollBox)));
    }
    EXPECT_FALSE(system().IsModified());
}

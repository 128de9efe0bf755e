// The system views on their own: view switching before the views are known, attachment to the
// current system, and the to-do view's numbered buttons.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <mutex>

#include "Screenshots.h"
#include "UiTestSupport.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MServices.h"
#include "model/MSystem.h"
#include "platform/Exception.h"
#include "setup/FrameToDoView.h"
#include "setup/FrameTreeSystemView.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::App;

namespace {

// A main window that holds a system and nothing else.
class SystemHolder : public IMainWindow {
public:
    TMSystem* GetCurrentSystem() override { return &system; }
    void ExecuteAction(const std::string& name) override { actions.push_back(name); }
    void SelectInTree(const std::string&, const std::string&) override {}
    ITerminalAddressDialog* GetTerminalAddressDialog() override { return nullptr; }
    void ShowModemViewFirstPage() override {}
    void SelectModemInDesignView(const std::string&) override {}

    TMSystem system;
    std::vector<std::string> actions;
};

class RecordingItem : public TMTodoItem {
public:
    RecordingItem(std::string text, std::vector<std::string>& log)
        : TMTodoItem({}), text_(std::move(text)), log_(log)
    {
    }
    void Execute() override { log_.push_back(text_); }
    std::string GetText() override { return text_; }

private:
    std::string text_;
    std::vector<std::string>& log_;
};

// An item whose text cannot be made, as when its modem's lookup fails.
class FailingItem : public TMTodoItem {
public:
    FailingItem() : TMTodoItem({}) {}
    void Execute() override {}
    std::string GetText() override { throw Exception("no text"); }
};

class SystemViews : public ::testing::Test {
protected:
    void SetUp() override { App(); }
    SystemHolder holder_;
    TScopedServices services_{TMServices{&holder_, nullptr}};
};

}  // namespace

TEST_F(SystemViews, ShowViewDoesNothingBeforeTheViewsAreKnown)
{
    TMTreeSystemView tree;
    tree.ShowView("MModemView1", "TYPE0x");
    EXPECT_EQ(tree.GetActiveView(), nullptr);
}

TEST_F(SystemViews, ASystemViewAttachesToTheCurrentSystemOnceWhateverTheSubjectText)
{
    TMToDoView view;
    view.SetSubject("anything");
    view.SetSubject(holder_.system.ObjectId);
    EXPECT_EQ(view.GetSystem(), &holder_.system);
    EXPECT_EQ(view.GetSubject(), "");
    const auto& frames = holder_.system.GetFrames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), static_cast<TMViewFrame*>(&view)), 1);
    view.SetSystem(nullptr);
    EXPECT_TRUE(holder_.system.GetFrames().empty());
}

TEST_F(SystemViews, TheToDoViewNumbersTheNetworksItemsThenTheSystemsAndRunsTheClickedOne)
{
    std::vector<std::string> ran;
    holder_.system.SetName("Plant");
    TMNetwork* north = holder_.system.AddNetwork(false);
    north->SetName("North");
    {
        std::scoped_lock lock(north->GetTopology()->TodoLock);
        for (const char* text : {"Choose the network ID", "Add a modem", "Calculate routes"})
            north->GetTopology()->AddTodo(std::make_unique<RecordingItem>(text, ran));
    }
    {
        std::scoped_lock lock(holder_.system.TodoLock);
        for (const char* text : {"Name the system", "Save the system"})
            holder_.system.TodoList.push_back(std::make_unique<RecordingItem>(text, ran));
    }
    TMToDoView view;
    view.resize(220, 200);
    view.show();
    std::string active;
    view.ActiveNetworkId = [&] { return active; };

    // No network selected: the system's items alone, numbered from 1.
    view.RefreshView();
    EXPECT_EQ(view.findChild<QLabel*>("Label1")->text(), "To-do list of Plant");
    ASSERT_EQ(view.ButtonCount(), 2);
    EXPECT_EQ(view.Button(0)->text(), "1 Name the system");

    active = north->ObjectId;
    view.RefreshView();
    EXPECT_EQ(view.findChild<QLabel*>("Label1")->text(), "To-do list of North");
    QStringList captions, hints;
    for (int i = 0; i < view.ButtonCount(); ++i) {
        captions << view.Button(i)->text();
        hints << view.Button(i)->toolTip();
        EXPECT_TRUE(view.Button(i)->isVisible()) << i;
    }
    EXPECT_EQ(captions, (QStringList{"1 Choose the network ID", "2 Add a modem", "3 Calculate routes",
                                     "4 Name the system", "5 Save the system"}));
    EXPECT_EQ(hints, (QStringList{"Choose the network ID", "Add a modem", "Calculate routes", "", ""}));
    wyx::test::Screenshot(&view, "wyxpc_todo_view");

    view.Button(3)->click();
    view.Button(1)->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"Name the system", "Add a modem"}));
    // The lists shrank since the buttons were made: a click beyond them does nothing.
    holder_.system.ClearTodoList();
    view.ButtonGroup1Click(4);
    EXPECT_EQ(ran.size(), 2u);

    // A rebuild with fewer items hides the buttons left over; a later one shows one of them
    // again with its new caption, and its click runs the new item.
    view.RefreshView();
    ASSERT_EQ(view.ButtonCount(), 3);
    const QList<QPushButton*> made = view.findChildren<QPushButton*>();
    const auto shown = [](const QPushButton* button) { return button->isVisible(); };
    EXPECT_EQ(std::count_if(made.begin(), made.end(), shown), 3);
    {
        std::scoped_lock lock(holder_.system.TodoLock);
        holder_.system.TodoList.push_back(std::make_unique<RecordingItem>("Choose the settings", ran));
    }
    view.RefreshView();
    ASSERT_EQ(view.ButtonCount(), 4);
    EXPECT_EQ(view.Button(3)->text(), "4 Choose the settings");
    EXPECT_EQ(view.Button(3)->toolTip(), "");
    EXPECT_TRUE(view.Button(3)->isVisible());
    EXPECT_FALSE(view.findChild<QPushButton*>("ButtonToDo5")->isVisible());
    view.Button(3)->click();
    EXPECT_EQ(ran.back(), "Choose the settings");

    // Hidden, the view is not rebuilt.
    view.hide();
    active.clear();
    view.RefreshView();
    EXPECT_EQ(view.findChild<QLabel*>("Label1")->text(), "To-do list of North");
    view.SetSystem(nullptr);
}

TEST_F(SystemViews, AToDoRebuildThatFailsPartWayLeavesNoButtonShownThatTheNextOneDoesNotNeed)
{
    std::vector<std::string> ran;
    // The system's items: one per text, a failing one for an empty text.
    const auto setItems = [&](const std::vector<std::string>& texts) {
        std::scoped_lock lock(holder_.system.TodoLock);
        holder_.system.TodoList.clear();
        for (const std::string& text : texts) {
            if (text.empty())
                holder_.system.TodoList.push_back(std::make_unique<FailingItem>());
            else
                holder_.system.TodoList.push_back(std::make_unique<RecordingItem>(text, ran));
        }
    };
    TMToDoView view;
    view.resize(220, 200);
    view.show();
    setItems({"Name the system"});
    view.RefreshView();
    ASSERT_EQ(view.ButtonCount(), 1);
    setItems({"Name the system", "Save the system", ""});
    EXPECT_THROW(view.RefreshView(), Exception);
    setItems({"Name the system"});
    view.RefreshView();
    ASSERT_EQ(view.ButtonCount(), 1);
    const QList<QPushButton*> made = view.findChildren<QPushButton*>();
    const auto shown = [](const QPushButton* button) { return button->isVisible(); };
    EXPECT_EQ(std::count_if(made.begin(), made.end(), shown), 1);
    view.SetSystem(nullptr);
}

TEST_F(SystemViews, AToDoListOfThousandsHasARowForEachItemAndAButtonForEachRowThatComesOnTheScreen)
{
    constexpr int kItems = 3000;
    std::vector<std::string> ran;
    {
        std::scoped_lock lock(holder_.system.TodoLock);
        for (int i = 1; i <= kItems; ++i)
            holder_.system.TodoList.push_back(std::make_unique<RecordingItem>("Item " + std::to_string(i), ran));
    }
    TMToDoView view;
    view.resize(220, 200);
    view.show();
    view.RefreshView();
    ASSERT_EQ(view.ButtonCount(), kItems);
    auto* scroll = view.findChild<QScrollArea*>("ScrollBoxToDo");
    auto* group = view.findChild<QWidget*>("ButtonGroup1");
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(group, nullptr);
    // The group is as high as all the rows, so the scroll bar reaches the last one.
    const int row = view.Button(1)->y() - view.Button(0)->y();
    EXPECT_GE(row, view.Button(0)->height());
    EXPECT_GE(group->height(), kItems * row);
    EXPECT_LT(view.findChildren<QPushButton*>().size(), 200);

    // Scrolled to the bottom: the last rows have their buttons, at their places, and a click runs
    // the item of its row.
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
    auto* last = group->findChild<QPushButton*>(QStringLiteral("ButtonToDo%1").arg(kItems));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text(), QStringLiteral("%1 Item %1").arg(kItems));
    EXPECT_TRUE(last->isVisible());
    // The scroll bar takes its room: the buttons narrow with the group.
    EXPECT_TRUE(test::WaitUntil([&] { return bar->isVisible() && last->width() == group->width(); }));
    const QRect shown(QPoint(0, bar->value()), scroll->viewport()->size());
    EXPECT_TRUE(shown.contains(last->geometry())) << last->y() << " not in " << shown.top() << "-" << shown.bottom();
    wyx::test::Screenshot(&view, "wyxpc_todo_view_scrolled");
    last->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"Item 3000"}));

    // Tab goes from row to row, however the rows came to have their buttons: the middle one made
    // after the last ones.
    QPushButton* middle = view.Button(kItems / 2);
    EXPECT_EQ(view.Button(kItems / 2 - 1)->nextInFocusChain(), middle);
    int previous = kItems / 2 - 1;
    for (QWidget* button = middle; button != last; button = button->nextInFocusChain()) {
        const int number = button->objectName().mid(QStringLiteral("ButtonToDo").size()).toInt();
        ASSERT_GT(number, previous) << button->objectName().toStdString();
        previous = number;
    }

    // A rebuild with a short list goes back to the top and hides the buttons beyond it.
    {
        std::scoped_lock lock(holder_.system.TodoLock);
        holder_.system.TodoList.resize(2);
    }
    view.RefreshView();
    EXPECT_EQ(bar->value(), 0);
    const QList<QPushButton*> made = view.findChildren<QPushButton*>();
    EXPECT_EQ(std::count_if(made.begin(), made.end(), [](const QPushButton* b) { return b->isVisible(); }), 2);
    EXPECT_TRUE(test::WaitUntil([&] { return group->height() < 3 * row + scroll->viewport()->height(); }))
        << group->height();
    view.SetSystem(nullptr);
}

// Layouts of the main window at its design size: the monitoring configuration view beside the
// navigation tree with headings that can be read, and the terminal address dialog with each byte
// under its own heading.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <functional>
#include <string>

#include "ChainNetwork.h"
#include "MainWindowSupport.h"
#include "ModalDialogSupport.h"
#include "Screenshots.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "setup/FormAddTerminalAddress.h"

using namespace wyx;

namespace {

// The window's size in its design.
constexpr int kDesignWidth = 843;
constexpr int kDesignHeight = 716;

class ViewLayout : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        system().SetName("Plant");
        test::AddChainNetwork(system(), "North", {"Hilltop"});
        system().ResetModified();
        form().TreeView()->RefreshView();
        form().resize(kDesignWidth, kDesignHeight);
        QApplication::processEvents();
    }
    QWidget* TreePane() const { return form().findChild<QWidget*>("PanelTreeView"); }
};

}  // namespace

TEST_F(ViewLayout, TheMonitoringViewFitsBesideTheTreeAtTheDesignSize)
{
    Click(Node("North"));
    const int treeWidth = TreePane()->width();
    ASSERT_GE(treeWidth, 150);

    form().ExecuteAction("SystemMonitoringSettings");
    QApplication::processEvents();
    auto* view = form().findChild<QWidget*>("MMonitoringSystemView1");
    ASSERT_TRUE(view && view->isVisible());
    EXPECT_EQ(TreePane()->width(), treeWidth);
    EXPECT_LE(form().PageControl()->geometry().right(), form().width());
    test::Screenshot(&form(), "monitoring_view_beside_tree_design_size");

    // Whatever of the view does not fit the pane can be scrolled to and then is seen whole, in the
    // width the pane gives it.
    QScrollArea* scroll = nullptr;
    for (QWidget* w = view->parentWidget(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea*>(w);
    QWidget* shownIn = scroll ? scroll->viewport() : form().PageControl();
    EXPECT_LE(view->width(), shownIn->width());
    for (const char* name : {"Button1", "ButtonImport", "ButtonUpdate", "RadioGroupOnlineItem2",
                             "ButtonLogFile", "EditDataCacheSize", "CheckBoxAppendPrefix"}) {
        auto* control = view->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        QApplication::processEvents();
        if (scroll) {
            // The whole control, not only an edit's cursor that ensureWidgetVisible looks at.
            const QPoint middle = control->mapTo(view, control->rect().center());
            scroll->ensureVisible(middle.x(), middle.y(), control->width() / 2 + 1,
                                  control->height() / 2 + 1);
        }
        QApplication::processEvents();
        const QRect shown(control->mapTo(shownIn, QPoint(0, 0)), control->size());
        EXPECT_TRUE(shownIn->rect().contains(shown)) << name;
    }

    // With room enough the polling settings and the log files stand side by side.
    form().resize(1400, kDesignHeight);
    QApplication::processEvents();
    auto* polling = view->findChild<QWidget*>("GroupBoxEasyPolling");
    auto* logFiles = view->findChild<QWidget*>("GroupBoxLogFiles");
    EXPECT_GT(logFiles->mapTo(view, QPoint(0, 0)).x(),
              polling->mapTo(view, QPoint(0, 0)).x() + polling->width());
    form().resize(kDesignWidth, kDesignHeight);
    QApplication::processEvents();
    EXPECT_EQ(TreePane()->width(), treeWidth);
    EXPECT_LE(view->width(), shownIn->width());

    // The poll list's headings can be read whole.
    auto* parameters = view->findChild<QListWidget*>("CheckListBoxParameters");
    ASSERT_TRUE(parameters && parameters->count() > 1);
    parameters->item(1)->setCheckState(Qt::Checked);  // one item per modem
    auto* pages = view->findChild<QTabWidget*>("PageControl1");
    auto* pollList = view->findChild<QWidget*>("TabSheet4");
    ASSERT_TRUE(pages && pollList);
    pages->setCurrentWidget(pollList);
    if (scroll)
        scroll->ensureVisible(0, 0);
    QApplication::processEvents();
    auto* grid = view->findChild<QTableWidget*>("DrawGrid1");
    ASSERT_NE(grid, nullptr);
    for (int column = 0; column < grid->columnCount(); ++column)
        EXPECT_GE(grid->columnWidth(column), grid->horizontalHeader()->sectionSizeHint(column))
            << grid->horizontalHeaderItem(column)->text().toStdString();
    test::Screenshot(&form(), "monitoring_view_poll_list_design_size");

    // Another page: the tree keeps its width.
    Click(Node("Modems", Node("North")));
    QApplication::processEvents();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(TreePane()->width(), treeWidth);
}

TEST_F(ViewLayout, TheTerminalAddressDialogPutsEachByteUnderItsOwnHeading)
{
    Click(Node("Hilltop", Node("Modems", Node("North"))));
    auto* add = form().findChild<QPushButton*>("AddTerminalsButton");
    ASSERT_TRUE(add && add->isVisible());

    // Bytes (most significant first) of 258 with its heading above each, as seen in the panel.
    QStringList bytes;
    QStringList headings;
    test::WhenModal<TAddTerminalAddressForm>([&](TAddTerminalAddressForm& dialog) {
        dialog.findChild<QLineEdit*>("EditValue")->setText("258");
        QApplication::processEvents();
        auto* panel = dialog.findChild<QWidget*>("PanelAddress");
        for (const char* name : {"Addr4", "Addr3", "Addr2", "Addr1"}) {
            auto* byte = panel->findChild<QLabel*>(name);
            bytes << byte->text();
            // The label above the byte's middle.
            QString above;
            for (QLabel* label : panel->findChildren<QLabel*>()) {
                const QRect r = label->geometry();
                const int middle = byte->geometry().center().x();
                if (label != byte && r.bottom() <= byte->geometry().top() && r.left() <= middle &&
                    r.right() >= middle)
                    above = label->text();
            }
            headings << above.trimmed();
        }
        test::Screenshot(&dialog, "terminal_address_dialog");
        dialog.findChild<QPushButton*>("ButtonCancel")->click();
    });
    add->click();
    EXPECT_EQ(bytes, (QStringList{"0x00", "0x00", "0x01", "0x02"}));
    EXPECT_EQ(headings, (QStringList{"Addr4", "Addr3", "Addr2", "Addr1"}));
    EXPECT_TRUE(system().GetNetwork(0)->GetMaster()->Terminals.empty());
}

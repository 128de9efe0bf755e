// A system file opened through the main window and its real open dialog: the to-do list is
// built at once, what the reader refused is told, the poll list's time-outs of a long chain stay
// in range, and looking at the network creates no property in its modems.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <map>
#include <string>

#include "../filter/TestSupport.h"
#include "ChainNetwork.h"
#include "ModalDialogSupport.h"
#include "MainWindowSupport.h"
#include "devices/MDeviceModel.h"
#include "files/MXMLHandler.h"
#include "files/XMLUtility.h"
#include "foundation/WellKnownIds.h"
#include "foundation/XMLFile.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MSystem.h"
#include "protocol/WYXCommModule.h"
#include "setup/FramePropertyNetworkView.h"
#include "setup/FrameToDoView.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::TempFolder;
using wyx::test::WaitUntil;

namespace {

class OpenedSystem : public test::MainWindowTest {
protected:
    // The system that build makes, written as a file of the kind its extension names.
    std::string WriteSystem(const std::string& name, const std::function<void(TMSystem&)>& build)
    {
        TMSystem source;
        build(source);
        const std::string path = dir_.File(name);
        if (name.size() > 4 && name.substr(name.size() - 4) == ".wqx") {
            TXMLFile file;
            source.SaveToWQX(file);
            XMLUtility::writeProtectedFile(path, file.SaveToText());
        } else {
            XMLUtility::writeProtectedFile(path, MXMLHandler::saveSystem(source, nullptr));
        }
        return path;
    }
    void Open(const std::string& path)
    {
        test::ChooseInNextFileDialog(ToQString(path));
        form().ExecuteAction("FileOpen");
    }
    QStringList ToDoCaptions() const
    {
        QStringList captions;
        for (int i = 0; i < form().ToDoView()->ButtonCount(); ++i)
            captions << form().ToDoView()->Button(i)->text();
        return captions;
    }

    TempFolder dir_;
};

}  // namespace

TEST_F(OpenedSystem, TheToDoListIsBuiltAfterTheOpenAsAfterAnEdit)
{
    for (const char* name : {"plant.wqxd", "plant.wqx"}) {
        const std::string path = WriteSystem(name, [&](TMSystem& source) {
            source.SetName(name);
            TMNetwork* network = source.AddNetwork(false);
            network->SetName("North");
            for (const char* modem : {"Hilltop", "Quarry", "Harbour"})
                network->CreateModem(false)->SetName(modem);
        });
        Open(path);
        ASSERT_EQ(system().GetName(), name);
        ASSERT_TRUE(WaitUntil([&] { return form().ToDoView()->ButtonCount() > 0; })) << name;
        const QStringList opened = ToDoCaptions();

        // An edit asks for the same check; the list it gives is the one the open gave.
        const int checks = system().CheckThread->CheckCount();
        system().RequestNetworkCheck();
        ASSERT_TRUE(WaitUntil([&] { return system().CheckThread->CheckCount() > checks; }));
        QApplication::processEvents();
        EXPECT_EQ(ToDoCaptions(), opened) << name;
    }
}

TEST_F(OpenedSystem, WhatTheReaderRefusedIsToldAfterTheOpen)
{
    for (const char* name : {"refused.wqxd", "refused.wqx"}) {
        const std::string path = WriteSystem(name, [&](TMSystem& source) {
            source.SetName(name);
            source.AddNetwork(false)->SetName("North");
            source.GetMonitoringSettings()->SetLogDir("/var/log/../../etc/");
            source.GetMonitoringSettings()->ActionPrefix = "../escape";
        });
        const size_t shown = dialogs_.Count();
        Open(path);
        ASSERT_EQ(system().GetName(), name);
        ASSERT_EQ(dialogs_.Count(), shown + 1) << name;
        EXPECT_EQ(dialogs_.Last().type, TMsgDlgType::mtWarning) << name;
        const std::string& told = dialogs_.Last().text;
        EXPECT_NE(told.find("The log folder \"/var/log/../../etc/\""), std::string::npos) << told;
        EXPECT_NE(told.find("The log file prefix \"../escape\""), std::string::npos) << told;
        EXPECT_NE(system().GetMonitoringSettings()->LogDir, "/var/log/../../etc/");
        EXPECT_NE(system().GetMonitoringSettings()->ActionPrefix, "../escape");
    }

    // A file with nothing refused is opened without a word.
    const std::string clean = WriteSystem("clean.wqxd", [](TMSystem& source) { source.AddNetwork(false); });
    const size_t shown = dialogs_.Count();
    Open(clean);
    ASSERT_EQ(system().GetFileName(), clean);
    EXPECT_EQ(dialogs_.Count(), shown);
}

TEST_F(OpenedSystem, APollItemBehindALongChainWaitsAtMostTheLongestTimeOut)
{
    // Three hops of a time-out near the type's limit: the product does not fit.
    const std::string path = WriteSystem("chain.wqxd", [](TMSystem& source) {
        test::AddChainNetwork(source, "North", {"Hilltop", "Quarry", "Harbour", "Pier"})->GetComm()->Timeout = 2000000000;
    });
    Open(path);
    ASSERT_EQ(system().GetFileName(), path);
    form().ExecuteAction("SystemMonitoringSettings");
    auto* parameters = form().findChild<QListWidget*>("CheckListBoxParameters");
    auto* grid = form().findChild<QTableWidget*>("DrawGrid1");
    ASSERT_TRUE(parameters && grid);
    ASSERT_GT(parameters->count(), 0);
    parameters->item(0)->setCheckState(Qt::Checked);

    std::map<QString, QString> timeouts;  // target modem -> time-out cell
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 2) && !grid->item(row, 2)->text().isEmpty())
            timeouts[grid->item(row, 2)->text()] = grid->item(row, 7)->text();
    ASSERT_EQ(timeouts.count("Pier"), 1u);
    EXPECT_EQ(timeouts["Quarry"], "2000000000");
    EXPECT_EQ(timeouts["Harbour"], "2147483647");
    EXPECT_EQ(timeouts["Pier"], "2147483647");
}

TEST_F(OpenedSystem, LookingAtTheNetworkCreatesNoPropertyInItsMaster)
{
    // A model whose settings page shows the master's encryption too.
    const std::string path = WriteSystem("browse.wqxd", [](TMSystem& source) {
        test::AddChainNetwork(source, "North", {"Hilltop", "Quarry"})->GetTopology()->Settings[TMNetworkTopology::kDeviceModelKey] =
            "ZORVAMAX VQ";
    });
    Open(path);
    ASSERT_EQ(system().GetFileName(), path);
    TMNetwork* network = system().GetNetwork(0);
    ASSERT_NE(network, nullptr);
    ASSERT_EQ(network->GetTopology()->GetDeviceModel()->Name, "ZORVAMAX VQ");
    TMModem* master = network->GetMaster();
    ASSERT_NE(master, nullptr);

    // Every page of the network, the design view with its routing table shown too.
    QTreeWidgetItem* north = Node("North");
    for (QTreeWidgetItem* node : {north, Node("Design", north), Node("Settings", north),
                                  Node("Modems", north), Node("Hilltop", Node("Modems", north)),
                                  Node("CommLog", north)}) {
        Click(node);
        if (node->text(0) == "Design")
            form().findChild<QCheckBox*>("CheckBoxShowRoutes")->click();
    }
    EXPECT_FALSE(master->Properties.Contains(kIdRouteCount));
    EXPECT_FALSE(master->Properties.Contains(TMPropertyNetworkView::kIdEncryption));
    EXPECT_FALSE(system().IsModified());
}

// A modem's element of the older XML file and its version-1.0 section: what is written, what
// comes back through a real file, and how missing, damaged and out-of-range values are read.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../foundation/TempFolder.h"
#include "NetworkFixture.h"
#include "foundation/DateStamp.h"
#include "foundation/QVXMLNode.h"
#include "foundation/WellKnownIds.h"
#include "foundation/XMLFile.h"
#include "model/MModem.h"
#include "platform/Convert.h"
#include "platform/IniFile.h"
#include "platform/MemoryStream.h"

using namespace wyx;

namespace {

constexpr WyxId kIdDeviceSerial = 0x128C;  // the serial-number ID of the catalogue's models

class ModemOlderFormsTest : public test::NetworkTest {
protected:
    // A modem of the network with every field of the element away from its default.
    TMModem* FullModem()
    {
        TMModem* modem = AddModem("Hilltop", 18);
        modem->ObjectId = "TYPE0hilltop";
        modem->SetModel("ZX-900");
        modem->SetSerial("SN-4711");
        modem->SetRole(roleRepeater);
        modem->Terminals = {7, 4294967295u};
        modem->X = 120;
        modem->Y = -5;
        modem->SyncState = 3;
        modem->SetLastSync(EncodeDateTime(2024, 3, 7, 9, 5, 4, 7));
        modem->SettingsUnchanged = false;
        modem->BroadcastTerminalAddress = 3000000000u;
        modem->BroadcastRoute = true;
        modem->Connection.Address = "radio-host";
        modem->Connection.ConnectionMode = cmOwn;
        auto set = std::make_unique<TWYXFilterSet>();
        set->Name = "Modbus";
        auto filter = std::make_unique<TWYXFilter>();
        filter->SetName("Station <A>");
        filter->SetMaxLen(300);
        set->AddFilter(std::move(filter));
        modem->FilterSet->Assign(set.get());
        return modem;
    }

    static std::vector<std::string> AttributeNames(const TQVXMLNode& node)
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < node.GetAttributeCount(); ++i)
            names.push_back(node.GetAttribute(i)->Name);
        return names;
    }

    // The node of an element given as lines of the line-oriented form.
    static TQVXMLNode* Element(TXMLFile& file, const std::string& lines)
    {
        file.LoadFromText("<Modem>\r\n" + lines + "</Modem>\r\n");
        return file.GetNodeByName("Modem");
    }
};

TEST_F(ModemOlderFormsTest, ElementHoldsTheAttributesInOrderAndTheTwoChildren)
{
    TMModem* modem = FullModem();
    modem->SetModified(true);
    TQVXMLNode node;
    modem->SaveToWQX(&node);

    EXPECT_EQ(AttributeNames(node),
              (std::vector<std::string>{"ID", "Name", "Model", "Role", "FilterName", "Serial", "X", "Y",
                                        "SyncState", "LastSync", "SyncNeeded", "FilterSet",
                                        "SettingsUnchanged", "BroadcastTerminalAddress", "BroadcastRoute",
                                        "Connection"}));
    EXPECT_EQ(node.GetAttributeValue("Role", ""), "Repeater");
    EXPECT_EQ(node.GetAttributeValue("FilterName", ""), "Modbus");
    EXPECT_EQ(node.GetAttributeValue("Serial", ""), "SN-4711");
    EXPECT_EQ(node.GetAttributeValue("Y", ""), "-5");
    EXPECT_EQ(node.GetAttributeValue("LastSync", ""), "20240307 09:05:04:007");
    EXPECT_EQ(node.GetAttributeValue("BroadcastTerminalAddress", ""), "3000000000");
    EXPECT_EQ(node.GetAttributeValue("SettingsUnchanged", ""), "0");
    EXPECT_EQ(node.GetAttributeValue("BroadcastRoute", ""), "1");

    ASSERT_EQ(node.GetChildCount(), 2u);
    const TQVXMLNode* terminals = node.GetChild(0);
    EXPECT_EQ(terminals->Name, "Terminals");
    EXPECT_EQ(AttributeNames(*terminals), (std::vector<std::string>{"Terminal", "Terminal"}));
    EXPECT_EQ(terminals->GetAttribute(0)->Value, "7");
    EXPECT_EQ(terminals->GetAttribute(1)->Value, "4294967295");
    EXPECT_EQ(node.GetChild(1)->Name, "Properties");
    EXPECT_GT(node.GetChild(1)->GetChildCount(), 0u);

    EXPECT_FALSE(modem->IsModified());  // the flag, the properties' marks and the connection

    // A modem without terminal addresses still writes the empty child.
    TMModem* bare = AddModem("Bare", 30);
    TQVXMLNode bareNode;
    bare->SaveToWQX(&bareNode);
    ASSERT_NE(bareNode.GetChildByName("Terminals"), nullptr);
    EXPECT_EQ(bareNode.GetChildByName("Terminals")->GetAttributeCount(), 0u);

    // Without a node nothing is written and the modified mark still goes.
    bare->SetModified(true);
    bare->SaveToWQX(nullptr);
    EXPECT_FALSE(bare->Modified);
}

TEST_F(ModemOlderFormsTest, RoundTripThroughAFileKeepsEverything)
{
    TMModem* modem = FullModem();
    // The writer puts the serial number (9.652) into "Serial" and the reader stores that text
    // in the device model's serial-number ID; here they agree, as in a real modem.
    modem->GetProperty(kIdDeviceSerial)->LoadValue("SN-4711");

    test::TempFolder folder;
    const std::string path = folder.File("modem.wqx");
    {
        TXMLFile out;
        modem->SaveToWQX(out.AddNode("Modem"));
        ASSERT_TRUE(WriteFileBytesAtomic(path, out.SaveToText()));
    }
    TXMLFile in;
    ASSERT_TRUE(in.LoadFromFile(path));

    TMModem* back = network->AddModem(std::make_unique<TMModem>(network.get()));
    test::CountingFrame frame;
    back->Attach(&frame);
    ResetCounts();
    back->LoadFromWQX(in.GetNodeByName("Modem"));

    EXPECT_EQ(frame.updates, 0);  // the reader does not notify
    EXPECT_EQ(networkFrame.updates, 0);
    EXPECT_TRUE(back->IsNotifyEnabled());
    EXPECT_FALSE(back->IsModified());
    EXPECT_FALSE(back->ForcedSyncNeeded);

    EXPECT_EQ(back->ObjectId, "TYPE0hilltop");
    EXPECT_EQ(back->GetName(), "Hilltop");
    EXPECT_EQ(back->GetModel(), "ZX-900");
    EXPECT_EQ(back->GetSerial(), "SN-4711");
    EXPECT_EQ(back->GetAddress(), 18);
    EXPECT_EQ(back->GetRole(), roleRepeater);
    EXPECT_EQ(back->Terminals, (std::vector<uint32_t>{7, 4294967295u}));
    EXPECT_EQ(back->X, 120);
    EXPECT_EQ(back->Y, -5);
    EXPECT_EQ(back->SyncState, 3);
    EXPECT_NEAR(back->GetLastSync(), modem->GetLastSync(), 1e-8);
    EXPECT_FALSE(back->SettingsUnchanged);
    EXPECT_EQ(back->BroadcastTerminalAddress, 3000000000u);  // above 2^31, read unsigned
    EXPECT_TRUE(back->BroadcastRoute);
    EXPECT_EQ(back->Connection.Address, "radio-host");
    EXPECT_EQ(back->Connection.ConnectionMode, cmOwn);
    EXPECT_FALSE(back->Connection.IsModified());
    EXPECT_EQ(back->FilterSet->ToXMLText(), modem->FilterSet->ToXMLText());
    EXPECT_EQ(back->FilterSet->GetFilter(0)->GetName(), "Station <A>");
    ASSERT_EQ(back->Properties.GetCount(), modem->Properties.GetCount());
    for (auto& [id, property] : modem->Properties.Properties) {
        EXPECT_EQ(back->GetProperty(id)->GetValue(), property->GetValue()) << WyxIdToString(id);
        EXPECT_EQ(back->GetProperty(id)->ObjectId, property->ObjectId);
    }
}

TEST_F(ModemOlderFormsTest, MissingAndUnreadableAttributes)
{
    TMModem* modem = FullModem();
    modem->SetLastSync(Now());
    modem->SettingsUnchanged = true;
    TXMLFile file;
    // Texts where numbers belong keep the current values, flags read "above 0"; without
    // "LastSync" the modem counts as never synchronised; without the children the terminal
    // addresses go and the properties stay.
    modem->LoadFromWQX(Element(file,
                               "<X>left</X>\r\n<Y>12</Y>\r\n<SyncState>1.5</SyncState>\r\n"
                               "<SettingsUnchanged>yes</SettingsUnchanged>\r\n<BroadcastRoute>2</BroadcastRoute>\r\n"
                               "<BroadcastTerminalAddress>4294967296</BroadcastTerminalAddress>\r\n"
                               "<Name>\t  Valley \x01</Name>\r\n<Role>Chief</Role>\r\n"));
    EXPECT_EQ(modem->ObjectId, "TYPE0hilltop");
    EXPECT_EQ(modem->X, 120);
    EXPECT_EQ(modem->Y, 12);
    EXPECT_EQ(modem->SyncState, 3);
    EXPECT_FALSE(modem->SettingsUnchanged);
    EXPECT_TRUE(modem->BroadcastRoute);
    EXPECT_EQ(modem->BroadcastTerminalAddress, 0u);  // out of range
    EXPECT_EQ(modem->GetLastSync(), 0.0);
    EXPECT_TRUE(modem->IsSyncNeeded());
    EXPECT_TRUE(modem->Terminals.empty());
    EXPECT_EQ(modem->GetName(), "Valley");
    EXPECT_EQ(modem->GetRole(), roleSubstation);
    EXPECT_EQ(modem->GetAddress(), 18);
    EXPECT_EQ(modem->GetFilterName(), "Modbus");  // no "FilterSet": the set stays
    EXPECT_EQ(modem->Connection.Address, "radio-host");
    EXPECT_FALSE(modem->Modified);

    // An older writer's signed form of a large address still reads as that address.
    modem->LoadFromWQX(Element(file, "<BroadcastTerminalAddress>-1</BroadcastTerminalAddress>\r\n"
                                     "<Terminals>\r\n<Terminal>-2</Terminal>\r\n<T>$10</T>\r\n</Terminals>\r\n"));
    EXPECT_EQ(modem->BroadcastTerminalAddress, 4294967295u);
    EXPECT_EQ(modem->Terminals, (std::vector<uint32_t>{4294967294u, 16}));

    // "Serial" goes to the device model's serial-number ID; 9.652 keeps what the properties say.
    modem->LoadFromWQX(Element(file, "<Serial> SN-2 </Serial>\r\n<Properties>\r\n<Property>\r\n"
                                     "<WYXID>9.652</WYXID>\r\n<Value>SN-1</Value>\r\n</Property>\r\n"
                                     "</Properties>\r\n"));
    EXPECT_EQ(modem->GetSerial(), "SN-1");
    EXPECT_EQ(modem->GetProperty(kIdDeviceSerial)->GetValue(), "SN-2");
}

TEST_F(ModemOlderFormsTest, TerminalThatIsNoUnsignedIntegerIsRefused)
{
    struct Case {
        const char* value;
    } cases[] = {{"7.9"}, {"1e3"}, {"x"}, {""}, {"4294967296"}, {"-2147483649"}};
    for (const Case& c : cases) {
        TMModem* modem = FullModem();
        TXMLFile file;
        TQVXMLNode* node = Element(file, "<X>55</X>\r\n<Terminals>\r\n<Terminal>3</Terminal>\r\n<Terminal>" +
                                             std::string(c.value) + "</Terminal>\r\n</Terminals>\r\n");
        try {
            modem->LoadFromWQX(node);
            ADD_FAILURE() << c.value << " was read";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(c.value) + "' is not a valid terminal address");
        }
        // The addresses stay as they were; the modem is usable and quiet no longer.
        EXPECT_EQ(modem->Terminals, (std::vector<uint32_t>{7, 4294967295u})) << c.value;
        EXPECT_TRUE(modem->IsNotifyEnabled());
        EXPECT_FALSE(modem->Modified);
        network->Modems.pop_back();
    }
}

TEST_F(ModemOlderFormsTest, VersionOneSection)
{
    TIniFile ini;
    ini.SetText("[MODEM]\r\nName= Ridge \r\nRole=Master Station\r\nSerial=SN-9\r\n"
                "Terminals=5,12,x,4294967295,-1\r\nX=40\r\nY=nine\r\nSyncState=2\r\n"
                "LastSync=2024-03-07 09:05:04\r\nParameters=1.769,9.652,1.398\r\n1.769=Ridge\r\n"
                "1.398=21\r\n"
                "[TYPE0ridge]\r\nName=Ridge\r\nLastSync=07.03.2024\r\n"
                "[TYPE1net]\r\nName=Wrong\r\n");
    TMModem* modem = AddModem("Old", 3);
    const std::string id = modem->ObjectId;
    modem->Terminals = {99};
    ResetCounts();

    modem->LoadFromIni(ini, "MODEM");
    EXPECT_EQ(modem->ObjectId, id);
    EXPECT_EQ(modem->GetName(), "Ridge");
    EXPECT_EQ(modem->GetRole(), roleMasterStation);
    // The properties were read afresh and the section lists 9.652 without a value.
    EXPECT_EQ(modem->GetSerial(), "");
    EXPECT_EQ(modem->GetAddress(), 21);
    EXPECT_EQ(modem->Terminals, (std::vector<uint32_t>{5, 12, 0, 4294967295u, 4294967295u}));
    EXPECT_EQ(modem->X, 40);
    EXPECT_EQ(modem->Y, 0);
    EXPECT_EQ(modem->SyncState, 2);
    EXPECT_DOUBLE_EQ(modem->GetLastSync(), EncodeDateTime(2024, 3, 7, 9, 5, 4, 0));
    EXPECT_FALSE(modem->IsModified());
    EXPECT_GE(changes, 1);  // SetName reports as usual

    // A section named by a modem ID gives the modem that ID; a date in another form is no date.
    modem->LoadFromIni(ini, "TYPE0ridge");
    EXPECT_EQ(modem->ObjectId, "TYPE0ridge");
    EXPECT_EQ(modem->GetLastSync(), 0.0);
    EXPECT_TRUE(modem->Terminals.empty());

    // Any other name is refused before anything changes.
    modem->SetX(77);
    for (const char* section : {"TYPE1net", "modem", "Modem1", ""}) {
        try {
            modem->LoadFromIni(ini, section);
            ADD_FAILURE() << section;
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid file");
        }
        EXPECT_EQ(modem->ObjectId, "TYPE0ridge");
        EXPECT_EQ(modem->X, 77);
    }
}

}  // namespace

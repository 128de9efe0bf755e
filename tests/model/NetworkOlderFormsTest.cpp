// A network's element of the older XML file and its version-1.0 section: the exact text of a
// small network, the round trip through a real file with the object IDs, the read rules of the
// attributes, the version-1.0 fixture, and damaged or cut-off input.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../foundation/TempFolder.h"
#include "NetworkFixture.h"
#include "foundation/HexEscape.h"
#include "foundation/ObjectId.h"
#include "foundation/QVXMLNode.h"
#include "foundation/WellKnownIds.h"
#include "foundation/XMLFile.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MSubjectLookup.h"
#include "platform/Convert.h"
#include "platform/IniFile.h"
#include "platform/MemoryStream.h"

using namespace wyx;

namespace {

constexpr WyxId kIdDeviceSerial = 0x128C;

// Counts the steps and keeps their texts.
class RecordingProgress final : public TWYXProgressTracker {
public:
    int GetPosition() override { return static_cast<int>(texts.size()); }
    void Step(const std::string& text) override { texts.push_back(text); }
    void Step() override { texts.emplace_back(); }
    void SetPosition(int, const std::string&) override {}
    void SetMax(int) override {}
    std::vector<std::string> texts;
};

std::string Fixture(const std::string& name)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(std::string(WYX_TEST_DATA) + "/" + name, bytes)) << name;
    return bytes;
}

class NetworkOlderFormsTest : public test::NetworkTest {
protected:
    // Two modems, a link and a master, with object IDs fixed everywhere (properties included)
    // so that the written text is always the same.
    void BuildSmallNetwork()
    {
        network->ObjectId = "TYPE1north";
        network->Prototype->ObjectId = "TYPE0proto";
        TMModem* base = AddModem("Base", 1);
        base->ObjectId = "TYPE0base";
        TMModem* hill = AddModem("Hill", 2);
        hill->ObjectId = "TYPE0hill";
        hill->Terminals = {7, 4294967295u};
        hill->X = 64;
        hill->Y = 40;
        network->SetMaster(base);
        Connect(base, hill)->ObjectId = "TYPE4basehill";
        network->SetNetID("Net7");
        network->SetFrequency("869525000");
        network->SetName("North");
        network->SetRedundantNetID("Net8");
        network->SetModemNumber(3);
        network->SetIconSize(2);
        network->GetComm()->OnlineTimeout = 12000;
        for (TMModem* modem : {network->GetPrototype(), base, hill}) {
            // The writer reads these; made here so that their object IDs can be fixed.
            modem->GetName();
            modem->GetModel();
            modem->GetSerial();
            modem->GetProperty(kIdDeviceSerial);
            for (auto& [id, property] : modem->Properties.Properties)
                property->ObjectId = "TYPE6" + modem->ObjectId.substr(5) + "-" + WyxIdToString(id);
        }
        // As after a save: nothing waits to be saved, so every write gives the same text.
        network->ResetModified();
    }

    std::string WrittenText()
    {
        TXMLFile file;
        network->SaveToWQX(file.AddNode("Network"));
        return file.SaveToText();
    }

    // A fresh network read from a text of the line-oriented form.
    std::unique_ptr<TMNetwork> Read(const std::string& text, TWYXProgressTracker* progress = nullptr)
    {
        TXMLFile file;
        file.LoadFromText(text);
        auto read = std::make_unique<TMNetwork>();
        read->LoadFromWQX(file.GetNodeByName("Network"), progress);
        return read;
    }

    static std::unique_ptr<TMNetwork> ReadElement(const std::string& lines)
    {
        TXMLFile file;
        file.LoadFromText("<Network>\r\n" + lines + "</Network>\r\n");
        auto read = std::make_unique<TMNetwork>();
        read->LoadFromWQX(file.GetNodeByName("Network"));
        return read;
    }
};

TEST_F(NetworkOlderFormsTest, SmallNetworkIsWrittenExactly)
{
    BuildSmallNetwork();
    network->SetModified(true);
    EXPECT_EQ(WrittenText(), Fixture("network_golden.wqx"));
    EXPECT_FALSE(network->IsModified());
}

TEST_F(NetworkOlderFormsTest, RoundTripThroughAFileKeepsObjectIds)
{
    BuildSmallNetwork();
    test::TempFolder folder;
    const std::string path = folder.File("north.wqx");
    const std::string written = WrittenText();
    ASSERT_TRUE(WriteFileBytesAtomic(path, written));

    TXMLFile file;
    ASSERT_TRUE(file.LoadFromFile(path));
    TMNetwork read;
    RecordingProgress progress;
    read.LoadFromWQX(file.GetNodeByName("Network"), &progress);

    EXPECT_EQ(progress.texts, (std::vector<std::string>{"Loading modems", "Loading modems"}));
    EXPECT_EQ(read.ObjectId, "TYPE1north");
    EXPECT_EQ(read.GetName(), "North");
    EXPECT_EQ(read.GetNetID(), "Net7");
    EXPECT_EQ(read.GetFrequency(), "869525000");
    EXPECT_EQ(read.GetRedundantNetID(), "Net8");
    EXPECT_EQ(read.GetModemNumber(), 3);
    EXPECT_EQ(read.GetIconSize(), 2);
    EXPECT_TRUE(read.IsSettingsShown());
    EXPECT_EQ(read.GetPrototype()->ObjectId, "TYPE0proto");
    ASSERT_EQ(read.GetModemCount(), 2);
    EXPECT_EQ(read.GetModem(0)->ObjectId, "TYPE0base");
    EXPECT_EQ(read.GetModem(1)->ObjectId, "TYPE0hill");
    EXPECT_EQ(read.GetModem(1)->GetName(), "Hill");
    EXPECT_EQ(read.GetModem(1)->Terminals, (std::vector<uint32_t>{7, 4294967295u}));
    EXPECT_EQ(read.GetModem(0)->GetProperty(kIdNetworkId)->GetValue(), "Net7");
    EXPECT_EQ(read.GetModem(1)->GetProperty(kIdFrequency)->GetValue(), "869525000");
    ASSERT_NE(read.GetMaster(), nullptr);
    EXPECT_EQ(read.GetMaster()->ObjectId, "TYPE0base");
    EXPECT_EQ(read.GetComm()->ModemAddress, 1);
    ASSERT_EQ(read.GetLinkCount(), 1);
    EXPECT_EQ(read.GetLinks()[0]->ObjectId, "TYPE4basehill");
    EXPECT_EQ(read.GetLinks()[0]->GetModem1(), read.GetModem(0));
    EXPECT_EQ(read.GetLinks()[0]->GetModem2(), read.GetModem(1));
    EXPECT_EQ(read.GetComm()->OnlineTimeout, 12000);
    EXPECT_FALSE(read.IsModified());

    // Written again, the text is the same, to the byte.
    TXMLFile again;
    read.SaveToWQX(again.AddNode("Network"));
    EXPECT_EQ(again.SaveToText(), written);
}

TEST_F(NetworkOlderFormsTest, MasterAndFilterSetAttributes)
{
    // Without a master there is no "Master" attribute, and reading leaves the master unset.
    TQVXMLNode node;
    network->SaveToWQX(&node);
    EXPECT_EQ(node.GetAttributeByName("Master"), nullptr);
    TMNetwork read;
    read.LoadFromWQX(&node);
    EXPECT_EQ(read.GetMaster(), nullptr);

    // The filter set as three characters per byte: a backslash and two upper-case hex digits.
    auto set = std::make_unique<TWYXFilterSet>();
    set->Name = "Modbus";
    auto filter = std::make_unique<TWYXFilter>();
    filter->SetName("Read & write");
    filter->SetMaxLen(260);
    set->AddFilter(std::move(filter));
    network->SetFilterSet(set.get());
    TQVXMLNode withSet;
    network->SaveToWQX(&withSet);
    const std::string escaped = withSet.GetAttributeValue("FilterSet", "");
    const std::string xml = network->GetFilterSet()->ToXMLText();
    ASSERT_EQ(escaped.size(), 3 * xml.size());
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (i % 3 == 0)
            EXPECT_EQ(c, '\\');
        else
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << i;
    }
    TMNetwork withSetRead;
    withSetRead.LoadFromWQX(&withSet);
    EXPECT_EQ(withSetRead.GetFilterSet()->ToXMLText(), xml);
    EXPECT_EQ(withSetRead.GetFilterSet()->GetFilter(0)->GetMaxLen(), 260);
}

TEST_F(NetworkOlderFormsTest, AttributeReadRules)
{
    struct Case {
        const char* name;
        const char* lines;
        bool online;
        int32_t modemNumber;
        int32_t iconSize;
    } cases[] = {
        {"online 2", "<Online>2</Online>\r\n", true, 1, 1},
        {"online word", "<Online>yes</Online>\r\n", false, 1, 1},
        {"counts", "<ModemNumber>17</ModemNumber>\r\n<IconSize>3</IconSize>\r\n", false, 17, 3},
        {"counts no numbers", "<ModemNumber>many</ModemNumber>\r\n<IconSize>big</IconSize>\r\n", false, 1, 1},
        // Written unsigned from a negative count: read back unsigned, the same count.
        {"counts unsigned", "<ModemNumber>4294967295</ModemNumber>\r\n<IconSize>3000000000</IconSize>\r\n",
         false, -1, static_cast<int32_t>(3000000000u)},
        {"counts too large", "<ModemNumber>4294967296</ModemNumber>\r\n", false, 1, 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TMNetwork> read = ReadElement(c.lines);
        EXPECT_EQ(read->IsOnline(), c.online) << c.name;
        EXPECT_EQ(read->GetModemNumber(), c.modemNumber) << c.name;
        EXPECT_EQ(read->GetIconSize(), c.iconSize) << c.name;
        EXPECT_FALSE(read->IsModified()) << c.name;

        // What is read is written as it was read.
        TQVXMLNode node;
        read->SaveToWQX(&node);
        EXPECT_EQ(StrToInt64(node.GetAttributeValue("ModemNumber", "")),
                  static_cast<uint32_t>(c.modemNumber)) << c.name;
    }

    // The connection of a network is always used in mode 0; the name is stored as it stands;
    // children of other names are passed over; a master that names no modem sets none.
    TWYXConnection own;
    own.ConnectionMode = cmOwn;
    own.Address = "10.1.1.1";
    std::unique_ptr<TMNetwork> read =
        ReadElement("<Name>  Spaced  </Name>\r\n<Type>" + own.Save() + "</Type>\r\n<Master>TYPE0nobody</Master>\r\n"
                    "<Modem>\r\n<ID>TYPE0one</ID>\r\n</Modem>\r\n<Extra>\r\n<ID>TYPE0two</ID>\r\n</Extra>\r\n");
    EXPECT_EQ(read->GetComm()->ConnectionMode, cmThroughNetwork);
    EXPECT_EQ(read->GetComm()->Address, "10.1.1.1");
    EXPECT_FALSE(read->IsModified());
    EXPECT_EQ(read->GetName(), "  Spaced  ");
    ASSERT_EQ(read->GetModemCount(), 1);
    EXPECT_EQ(read->GetModem(0)->ObjectId, "TYPE0one");
    EXPECT_EQ(read->GetMaster(), nullptr);

    // A null node changes nothing.
    const std::string id = network->ObjectId;
    network->SaveToWQX(nullptr);
    network->LoadFromWQX(nullptr);
    EXPECT_EQ(network->ObjectId, id);
}

TEST_F(NetworkOlderFormsTest, VersionOneNetworkFixture)
{
    TIniFile ini(std::string(WYX_TEST_DATA) + "/network_v10.wqn");
    TMNetwork read;
    // Loaded outside the program's current system: the links still find their modems.
    TScopedSubjectFinder elsewhere([](const std::string&) -> TMSubject* { return nullptr; });
    read.LoadFromIni(ini, "NETWORK");

    EXPECT_TRUE(IsObjectIdOfType(read.ObjectId, otNetwork));
    EXPECT_EQ(read.GetName(), "1234");
    EXPECT_EQ(read.GetNetID(), "1234");
    EXPECT_EQ(read.GetPrototype()->GetProperty(kIdNetworkId)->GetValue(), "1234");
    EXPECT_EQ(read.GetPrototype()->ObjectId, "TYPE0proto");
    EXPECT_TRUE(read.IsOnline());
    EXPECT_EQ(read.GetModemNumber(), 4);
    EXPECT_EQ(read.GetIconSize(), 2);
    EXPECT_EQ(read.GetComm()->Address, "10.0.0.5");
    EXPECT_EQ(read.GetComm()->IPPort, 55556);
    EXPECT_EQ(read.GetComm()->ConnectionMode, cmOwn);  // not forced here

    ASSERT_EQ(read.GetModemCount(), 3);
    // Object IDs as the program makes them hold blanks: the list quotes them.
    const char* ids[] = {"TYPE0m1", "TYPE0m2", "TYPE02024-03-07 09:05:0417"};
    const char* names[] = {"Hilltop", "Base", "Valley"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.GetModem(i)->ObjectId, ids[i]);
        EXPECT_EQ(read.GetModem(i)->GetName(), names[i]);
        EXPECT_FALSE(read.GetModem(i)->IsModified());
    }
    TMModem* hilltop = read.GetModem(0);
    EXPECT_EQ(hilltop->GetSerial(), "A-1");
    EXPECT_EQ(hilltop->Terminals, (std::vector<uint32_t>{5, 12, 0}));
    EXPECT_EQ(hilltop->X, 64);
    EXPECT_DOUBLE_EQ(hilltop->GetLastSync(), EncodeDateTime(2024, 3, 7, 9, 5, 4, 0));
    EXPECT_EQ(read.GetModem(1)->Terminals, (std::vector<uint32_t>{4294967295u}));
    EXPECT_EQ(read.GetModem(2)->GetRole(), roleRepeater);
    EXPECT_EQ(read.GetMaster(), read.GetModem(1));

    ASSERT_EQ(read.GetLinkCount(), 2);
    EXPECT_EQ(read.GetLinks()[0]->GetModem1(), read.GetModem(1));
    EXPECT_EQ(read.GetLinks()[0]->GetModem2(), read.GetModem(0));
    EXPECT_EQ(read.GetLinks()[1]->GetModem1(), read.GetModem(0));
    EXPECT_EQ(read.GetLinks()[1]->GetModem2(), read.GetModem(2));
    EXPECT_TRUE(IsObjectIdOfType(read.GetLinks()[0]->ObjectId, otLink));  // not the section name
    EXPECT_FALSE(read.IsModified());
}

TEST_F(NetworkOlderFormsTest, VersionOneSectionsOfTheWrongKind)
{
    struct Case {
        const char* name;
        const char* text;
        const char* section;
    } cases[] = {
        {"network name case", "[Network]\r\nNetID=1\r\n", "Network"},
        {"modem ID", "[TYPE0m]\r\nNetID=1\r\n", "TYPE0m"},
        {"missing section", "", "TYPE7x"},
        {"prototype", "[NETWORK]\r\nNetID=1\r\nPrototype=TYPE1p\r\n", "NETWORK"},
        {"second modem", "[NETWORK]\r\nNetID=1\r\nModems=TYPE0a,TYPE4b\r\n[TYPE0a]\r\nName=A\r\n", "NETWORK"},
    };
    for (const Case& c : cases) {
        TIniFile ini;
        ini.SetText(c.text);
        TMNetwork read;
        const std::string id = read.ObjectId;
        read.SetNetID("Before");
        try {
            read.LoadFromIni(ini, c.section);
            ADD_FAILURE() << c.name;
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid file") << c.name;
        }
        // Nothing was read.
        EXPECT_EQ(read.ObjectId, id) << c.name;
        EXPECT_EQ(read.GetNetID(), "Before") << c.name;
        EXPECT_EQ(read.GetModemCount(), 0) << c.name;
    }

    // A network named by its object ID takes that ID.
    TIniFile ini;
    ini.SetText("[TYPE1west]\r\nNetID=West\r\n");
    TMNetwork read;
    read.LoadFromIni(ini, "TYPE1west");
    EXPECT_EQ(read.ObjectId, "TYPE1west");
    EXPECT_EQ(read.GetName(), "West");
}

TEST_F(NetworkOlderFormsTest, CutOffAndDamagedInputEndsCleanly)
{
    BuildSmallNetwork();
    const std::string written = WrittenText();
    // Every cut gives a network read as far as the text goes, or a clear error; never a crash.
    for (size_t cut = 0; cut < written.size(); cut += 23) {
        try {
            std::unique_ptr<TMNetwork> read = Read(written.substr(0, cut));
            EXPECT_LE(read->GetModemCount(), 2);
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()), "") << cut;
        }
    }
    const std::string ini = Fixture("network_v10.wqn");
    for (size_t cut = 0; cut < ini.size(); cut += 11) {
        TIniFile file;
        file.SetText(ini.substr(0, cut));
        TMNetwork read;
        try {
            read.LoadFromIni(file, "NETWORK");
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid file") << cut;
        }
    }

    // A damaged terminal address names the value; the network read so far is the caller's to
    // drop, and the network the text came from is untouched.
    std::string damaged = written;
    const std::string terminal = "<Terminal>7</Terminal>";
    ASSERT_NE(damaged.find(terminal), std::string::npos);
    damaged.replace(damaged.find(terminal), terminal.size(), "<Terminal>7,5</Terminal>");
    try {
        Read(damaged);
        ADD_FAILURE() << "read";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'7,5' is not a valid terminal address");
    }
    EXPECT_EQ(WrittenText(), written);
}

}  // namespace

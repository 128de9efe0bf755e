// The networks of an older-format system file read into the monitor's tables: redundancy by
// network ID, NetID defaults, addresses from the address property, the master address of every
// modem, links, and a master without an address ending the reading.

#include <gtest/gtest.h>

#include "MonitorFixtures.h"
#include "foundation/XMLFile.h"
#include "monitoring/MMonitor.h"
#include "platform/Convert.h"
#include "platform/Exception.h"

namespace wyx::test {
namespace {

// Older-format XML is parsed in memory, its System node is handed to a monitor on a fixed clock,
// and the monitor's public tables are compared with what the text says. The first test walks one
// large text whose fourth network stops the load, so it checks both what was entered before the
// error and what was not. The other two build small texts from lambdas to vary one thing at a
// time. The text must be loaded before a node is asked for, and each load gets a monitor of its
// own, so no table carries over.
const char* kSystem = R"(<System>
<Network>
<Master>A</Master>
<NetID>11</NetID>
<ID>N1</ID>
<Name>North</Name>
<MasterPort>127.0.0.1:5000:COM1</MasterPort>
<Modem>
<ID>A</ID>
<Name>Alpha</Name>
<X>10</X>
<Y>x20</Y>
<Properties>
<Property>
<WYXID>1.33</WYXID>
<Value>12</Value>
</Property>
<Property>
<WYXID>1.398</WYXID>
<Value>12</Value>
</Property>
</Properties>
</Modem>
<Modem>
<ID>B</ID>
<Name>Beta</Name>
<Properties>
<Property>
<WYXID>1.398</WYXID>
<Value>7</Value>
</Property>
</Properties>
</Modem>
<Modem>
<ID>C</ID>
<Name>NoAddress</Name>
</Modem>
<Modem>
<ID>D</ID>
<Name>NoAddressEither</Name>
</Modem>
<Link>
<Modem1>A</Modem1>
<Modem2>B</Modem2>
</Link>
<Link>
<Modem1>A</Modem1>
<Modem2>Z</Modem2>
</Link>
</Network>
<Network>
<Master>E</Master>
<ID>N2</ID>
<Name>South</Name>
<RedundantNetID>N1</RedundantNetID>
<MasterPort>127.0.0.1:6000:COM2</MasterPort>
<Modem>
<ID>E</ID>
<Name>Echo</Name>
<Properties>
<Property>
<WYXID>x.y</WYXID>
<Value>99</Value>
</Property>
<Property>
<WYXID>1.398</WYXID>
<Value>3</Value>
</Property>
</Properties>
</Modem>
</Network>
<Network>
<Master>F</Master>
<ID>N3</ID>
<Name>West</Name>
<RedundantNetID>N9</RedundantNetID>
<MasterPort>p3</MasterPort>
<Modem>
<ID>F</ID>
<Name>Foxtrot</Name>
<Properties>
<Property>
<WYXID>1.398</WYXID>
<Value>4</Value>
</Property>
</Properties>
</Modem>
</Network>
<Network>
<Master>G</Master>
<ID>N4</ID>
<Name>Broken</Name>
<MasterPort>p4</MasterPort>
<Modem>
<ID>G</ID>
<Name>Golf</Name>
</Modem>
</Network>
<Network>
<Master>H</Master>
<ID>N5</ID>
<Name>Never</Name>
<MasterPort>p5</MasterPort>
</Network>
</System>
)";

TEST(OlderNetworks, TablesFromTheNetworksOfAnOlderFile)
{
    TFakeClock clock(EncodeDateTime(2026, 3, 14, 9, 0, 0, 0));
    TMMonitor monitor(clock);
    TXMLFile file;
    file.LoadFromText(kSystem);
    TQVXMLNode* system = file.GetNodeByName("System", 0);
    ASSERT_NE(system, nullptr);
    try {
        // The call has to throw at network N4, whose master G has no address; N5 stands behind it
        // to show that the reading stops there. The failure recorded on the next line is not
        // fatal, so the table checks below still run.
        monitor.LoadOldFormatNetworks(system);
        ADD_FAILURE() << "the master without an address was read";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Master modem not found in file. Use ZORVA WYX PC Setup to assign a master modem.");
    }
    // Up to and including the broken network's own entries.
    EXPECT_EQ(monitor.NetworkNames, (std::vector<std::string>{"North", "South", "West", "Broken"}));
    EXPECT_EQ(monitor.NetworkIDs, (std::vector<std::string>{"N1", "N2", "N3", "N4"}));
    EXPECT_EQ(monitor.MasterIDs, (std::vector<std::string>{"A", "E", "F", "G"}));
    // The broken network is in the three network lists, but its modem is not in the modem table:
    // the lists are filled before the master's address is needed.
    EXPECT_EQ(monitor.ModemsByID.count("G"), 0u);

    const TMMTinyModem& a = monitor.ModemsByID.at("A");
    EXPECT_EQ(a.Address, 12);
    EXPECT_EQ(a.MasterAddress, 12);
    EXPECT_EQ(a.X, 10);
    // "x20" is no number, so the coordinate falls back to 0 instead of failing the load.
    EXPECT_EQ(a.Y, 0);
    EXPECT_EQ(a.NetID, "11");
    EXPECT_EQ(a.NetworkName, "North");
    // B's own address is 7; 12 is the address of its network's master A.
    EXPECT_EQ(monitor.ModemsByID.at("B").MasterAddress, 12);
    // Unlike the master G, an ordinary modem without an address is no error and gets 0.
    EXPECT_EQ(monitor.ModemsByID.at("C").Address, 0);
    EXPECT_EQ(monitor.ModemsByNetworkAddress.at({"N1", 0}).ID, "D") << "the second modem without an address replaces the first";
    EXPECT_EQ(monitor.ModemsByNetworkAddress.at({"N1", 7}).ID, "B");
    // N2 has no NetID element, so its modems carry this default text.
    EXPECT_EQ(monitor.ModemsByID.at("E").NetID, "UNKNOWN NETID");
    EXPECT_EQ(monitor.ModemsByID.at("E").Address, 3) << "a WYX ID that is no ID matches nothing";
    // The link to Z is kept although no modem Z is in the text.
    EXPECT_EQ(monitor.Links, (std::vector<std::pair<std::string, std::string>>{{"A", "B"}, {"A", "Z"}}));
    // The key is the port of the network that names a partner, the value the partner's port: N2
    // names N1, so COM2 leads to COM1.
    EXPECT_EQ(monitor.RedundantMasterPorts.at("127.0.0.1:6000:COM2"), "127.0.0.1:5000:COM1");
    // N9 is the ID of no network. The entry still exists, with an empty partner, and at() would
    // throw if it were absent.
    EXPECT_EQ(monitor.RedundantMasterPorts.at("p3"), "");

    // The numeric ID holds the part before the dot above the low twelve bits: 1.33 is 0x1000 + 33
    // = 0x1021, and 1.398 is 0x1000 + 398 = 0x118E.
    EXPECT_EQ(GetModemPropertyValue(system->GetChild(0), "A", 0x1021), "12");
    EXPECT_EQ(GetModemPropertyValue(system->GetChild(0), "C", 0x118E), "");
}

// A modem written twice into a network: the last entry that has the address property gives the
// address, even an empty one, as the last entry is the record the modem tables keep.
TEST(OlderNetworks, OfAModemWrittenTwiceTheLastEntryWithThePropertyDecides)
{
    const auto entry = [](const std::string& properties) {
        return "<Modem>\n<ID>A</ID>\n<Name>Alpha</Name>\n" + properties + "</Modem>\n";
    };
    // The caller passes the whole Value element, so that a case can also leave the element out.
    const auto address = [](const std::string& value) {
        return "<Properties>\n<Property>\n<WYXID>1.398</WYXID>\n" + value + "</Property>\n</Properties>\n";
    };
    // An empty expected value has a second meaning below: A is the master, so the load must then
    // throw.
    struct Case {
        const char* what;
        std::string second;
        std::string value;
    } cases[] = {
        {"another address", entry(address("<Value>14</Value>\n")), "14"},
        {"an empty address", entry(address("<Value></Value>\n")), ""},
        {"an address without value", entry(address("")), ""},
        {"no address property", entry(""), "12"},
        {"no properties", entry("<Properties>\n</Properties>\n"), "12"},
    };
    for (const Case& c : cases) {
        TXMLFile file;
        file.LoadFromText("<System>\n<Network>\n<Master>A</Master>\n<ID>N1</ID>\n" +
                          entry(address("<Value>12</Value>\n")) + c.second + "</Network>\n</System>\n");
        TQVXMLNode* network = file.GetNodeByName("System", 0)->GetChild(0);
        EXPECT_EQ(GetModemPropertyValue(network, "A", 0x118E), c.value) << c.what;

        TFakeClock clock(EncodeDateTime(2026, 3, 14, 9, 0, 0, 0));
        TMMonitor monitor(clock);
        if (c.value.empty()) {
            EXPECT_THROW(monitor.LoadOldFormatNetworks(file.GetNodeByName("System", 0)), Exception) << c.what;
            continue;
        }
        monitor.LoadOldFormatNetworks(file.GetNodeByName("System", 0));
        const TMMTinyModem& last = monitor.ModemsByID.at("A");
        EXPECT_EQ(last.MasterAddress, StrToIntDef(c.value, -1)) << c.what;
        // The lookup uses whatever address the kept record holds, so this compares the two tables
        // with each other and not with the case's value.
        EXPECT_EQ(monitor.ModemByNetworkAddress("N1", last.Address), last) << c.what << ": both tables keep the last entry";
    }
}

// Networks N1 and N12 with the addresses 23 and 3: each address finds the modem of its own network.
TEST(OlderNetworks, ANetworkIdAndAnAddressNeverPassForAnother)
{
    // The one modem is also the network's master, so it needs an address for the load to succeed.
    const auto network = [](const std::string& id, const std::string& modem, const std::string& address) {
        return "<Network>\n<Master>" + modem + "</Master>\n<ID>" + id + "</ID>\n<Modem>\n<ID>" + modem +
               "</ID>\n<Properties>\n<Property>\n<WYXID>1.398</WYXID>\n<Value>" + address +
               "</Value>\n</Property>\n</Properties>\n</Modem>\n</Network>\n";
    };
    TXMLFile file;
    // Joined without a separator, N1 with 23 and N12 with 3 would both give the key N123.
    file.LoadFromText("<System>\n" + network("N1", "T", "23") + network("N12", "U", "3") + "</System>\n");
    TFakeClock clock(EncodeDateTime(2026, 3, 14, 9, 0, 0, 0));
    TMMonitor monitor(clock);
    monitor.LoadOldFormatNetworks(file.GetNodeByName("System", 0));
    EXPECT_EQ(monitor.ModemByNetworkAddress("N1", 23).ID, "T");
    EXPECT_EQ(monitor.ModemByNetworkAddress("N12", 3).ID, "U");
    // The crossed pairs must find nothing, which the lookup reports as a default record.
    EXPECT_EQ(monitor.ModemByNetworkAddress("N1", 3), TMMTinyModem());
    EXPECT_EQ(monitor.ModemByNetworkAddress("N12", 23), TMMTinyModem());
}

}  // namespace
}  // namespace wyx::test

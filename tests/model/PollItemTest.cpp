// The poll item's "PollItem" element: what it writes, and how its reader treats missing and
// malformed attributes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelTestIds.h"
#include "foundation/WellKnownIds.h"
#include "foundation/ObjectId.h"
#include "foundation/QVXMLNode.h"
#include "model/MPollItem.h"
#include "platform/Convert.h"

using namespace wyx;

namespace {

// Looks at the poll item from both sides of its XML form. AttributesOf turns a written node into
// name and value pairs in their stored order, and ReadItem goes the other way, building a node
// from pairs and loading it into a new item. The tests combine them to fix the written order, the
// round trip and the fallbacks. A missing attribute and a malformed one are different cases and
// may end in different values.
std::vector<std::pair<std::string, std::string>> AttributesOf(const TQVXMLNode& node)
{
    std::vector<std::pair<std::string, std::string>> all;
    for (uint32_t i = 0; i < node.GetAttributeCount(); ++i)
        all.emplace_back(node.GetAttribute(i)->Name, node.GetAttribute(i)->Value);
    return all;
}

TMPollItem ReadItem(const std::vector<std::pair<std::string, std::string>>& attributes)
{
    TQVXMLNode node;
    for (const auto& [name, value] : attributes)
        node.AddAttribute(name, value);
    // Starts from the defaults, so whatever the attributes do not mention shows its default in the
    // result.
    TMPollItem item;
    item.LoadFromXML(&node);
    return item;
}

}  // namespace

TEST(PollItemTest, ADefaultItemWritesElevenAttributesInOrder)
{
    TQVXMLNode node;
    TMPollItem().SaveToXML(&node);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"NetworkID", ""},     {"NetworkName", ""},     {"MasterPort", ""},  {"TargetType", "Modem"},
        {"TargetID", ""},      {"WYXID", "15.4095"},    {"CommandType", "GETVAL"}, {"Value", ""},
        {"Timeout", "3000"},   {"DirectIP", "1"},       {"RetryCount", "5"},
    };
    // Vectors compare by position, so the order of the attributes is checked along with their
    // values.
    EXPECT_EQ(AttributesOf(node), expected);
    // A null node is accepted; the test only needs the call to return.
    TMPollItem().SaveToXML(nullptr);
}

TEST(PollItemTest, WrittenItemsReadBackEqual)
{
    TMPollItem item;
    item.NetworkID = "1234";
    item.NetworkName = "North";
    item.MasterPort = "127.0.0.1:55555:COM1,9600,8N1";
    item.TargetID = MakeObjectId(otModem);
    item.WYXID = kIdSetAnswer;
    item.Value = "17";
    // Differs from the default 1, as the other values set here differ from theirs, so an attribute
    // lost on the way would show.
    item.DirectIP = 0;
    // The largest value the 16-bit retry count can hold.
    item.RetryCount = 65535;

    struct Case {
        int32_t command;
        uint32_t timeout;
        int32_t commandRead;
    };
    // Adding 256 leaves the low byte as it was, so the last row would read back as GETVAL if the
    // code were cut to one byte before its name is looked up.
    const Case cases[] = {
        {kWyxCmdAck, 3000, kWyxCmdAck}, {kWyxCmdError, 1, kWyxCmdError}, {kWyxCmdGetVal, 0, kWyxCmdGetVal}, {kWyxCmdSetVal, 2147483647, kWyxCmdSetVal},
        {kWyxCmdValue, 3000, kWyxCmdValue}, {kWyxCmdAnycast, 3000, kWyxCmdAnycast},
        // A time-out is unsigned: every value reads back as written.
        {kWyxCmdGetVal, 2147483648u, kWyxCmdGetVal}, {kWyxCmdGetVal, 4294967295u, kWyxCmdGetVal},
        // Codes without a name are written "UNKNOWN", which reads as 0.
        {1, 3000, 0}, {-kWyxCmdGetVal, 3000, 0}, {kWyxCmdGetVal + 256, 3000, 0},
    };
    for (const Case& c : cases) {
        item.CommandType = c.command;
        item.Timeout = c.timeout;
        TQVXMLNode node;
        item.SaveToXML(&node);
        TMPollItem read;
        read.LoadFromXML(&node);
        TMPollItem expected = item;
        // Everything but the command must survive unchanged, even when the command has no name.
        expected.CommandType = c.commandRead;
        EXPECT_EQ(read, expected) << "command " << c.command << ", time-out " << c.timeout;
        EXPECT_EQ(node.GetAttributeValue("TargetType", ""), "Modem");
    }
}

TEST(PollItemTest, MalformedAndMissingAttributesFallBack)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> attributes;
        uint32_t timeout;
        uint8_t directIp;
        int32_t command;
        uint16_t retries;
    };
    // The time-out has two fallbacks: 3000 when the attribute is missing, 5000 when it is no valid
    // unsigned 32-bit number. DirectIP is 1 when missing but 0 for unusable text, and an unknown
    // command reads as 0. A retry count that is no number stays 5, while 65537 is cut to 65537 -
    // 65536 = 1.
    const Case cases[] = {
        {"no attributes keeps the defaults", {}, 3000, 1, kWyxCmdGetVal, 5},
        {"time-out that is no number", {{"Timeout", "abc"}}, 5000, 1, kWyxCmdGetVal, 5},
        {"negative time-out", {{"Timeout", "-1"}}, 5000, 1, kWyxCmdGetVal, 5},
        {"time-out beyond 32 bits", {{"Timeout", "4294967296"}}, 5000, 1, kWyxCmdGetVal, 5},
        {"direct IP 2", {{"DirectIP", "2"}}, 3000, 0, kWyxCmdGetVal, 5},
        {"direct IP no number", {{"DirectIP", "yes"}}, 3000, 0, kWyxCmdGetVal, 5},
        {"command in lower case", {{"CommandType", "getval"}}, 3000, 1, 0, 5},
        {"command ANYCAST", {{"CommandType", "ANYCAST"}}, 3000, 1, kWyxCmdAnycast, 5},
        {"retry count no number", {{"RetryCount", "many"}}, 3000, 1, kWyxCmdGetVal, 5},
        {"retry count cut to 16 bits", {{"RetryCount", "65537"}}, 3000, 1, kWyxCmdGetVal, 1},
    };
    for (const Case& c : cases) {
        const TMPollItem item = ReadItem(c.attributes);
        EXPECT_EQ(item.Timeout, c.timeout) << c.name;
        EXPECT_EQ(item.DirectIP, c.directIp) << c.name;
        EXPECT_EQ(item.CommandType, c.command) << c.name;
        EXPECT_EQ(item.RetryCount, c.retries) << c.name;
    }
}

TEST(PollItemTest, OnlyATargetGivesTheDefaultsWithThatTarget)
{
    TMPollItem expected;
    expected.TargetID = "TYPE0abc";
    // The target type is not taken over: "Network" leaves no trace in the comparison.
    EXPECT_EQ(ReadItem({{"TargetID", "TYPE0abc"}, {"TargetType", "Network"}}), expected);
}

TEST(PollItemTest, AMissingCommandKeepsACodeWithoutName)
{
    TQVXMLNode node;
    TMPollItem item;
    // Code 1 has no name. Unknown text would turn it into 0, but with no attribute at all the
    // reader leaves the field alone.
    item.CommandType = 1;
    item.LoadFromXML(&node);
    EXPECT_EQ(item.CommandType, 1);
    // Reading from a null node is accepted as well.
    item.LoadFromXML(nullptr);
}

TEST(PollItemTest, WyxIdTexts)
{
    test::InstallModelTestIds();
    // The text is group.number, with the group counted in steps of 4096: 1.55 is 1 * 4096 + 55 =
    // 4151.
    EXPECT_EQ(ReadItem({{"WYXID", "1.55"}}).WYXID, kIdRssi);
    // Without a dot the text is not taken as a plain number; it gives 0.
    EXPECT_EQ(ReadItem({{"WYXID", "155"}}).WYXID, 0);
    // The conversion error of a group.number text with letters ends the reading; what was read
    // before stays.
    TQVXMLNode node;
    node.AddAttribute("NetworkName", "South");
    node.AddAttribute("WYXID", "a.b");
    // Comes after the faulty ID, so it must not be reached: Value keeps its empty default.
    node.AddAttribute("Value", "9");
    TMPollItem item;
    EXPECT_THROW(item.LoadFromXML(&node), EConvertError);
    EXPECT_EQ(item.NetworkName, "South");
    EXPECT_EQ(item.Value, "");
}

// The identifier registry: lookups by ID and name over the shipped ID file, units, command names,
// and what a program does when the ID file is missing or damaged.

#include <gtest/gtest.h>

#include <string>

#include "protocol/WYXIdentifiers.h"

using namespace wyx;

TEST(WYXIdentifiers, UnitsGroupsAndCommandNamesNeedNoFile)
{
    const struct {
        WyxId id;
        const char* unit;
    } units[] = {
        {4128, "C"},  {4178, "C"},   {4179, "C"},   {4129, "V"},   {4176, "V"},   {4177, "V"},
        {4151, "dBm"}, {4207, "dBm"}, {4208, "dBm"}, {4233, "mW"}, {12282, "dB"}, {4130, ""},
        {0, ""},      {kWyxNoId, ""},
    };
    for (const auto& c : units)
        EXPECT_EQ(TWYXIdentifiers::GetUnit(c.id), c.unit) << c.id;

    EXPECT_EQ(TWYXIdentifiers::GetGroup(0xFFFF), 15);
    EXPECT_EQ(TWYXIdentifiers::GetGroup(0x1100), 1);
    EXPECT_EQ(TWYXIdentifiers::GetGroup(0x0FFF), 0);

    const struct {
        char command;
        const char* name;
    } commands[] = {{'"', "ACK"}, {'+', "ERROR"}, {':', "GETVAL"},
                    {'E', "SETVAL"}, {'M', "VALUE"}, {'N', "ANYCAST"}};
    for (const auto& c : commands) {
        EXPECT_EQ(TWYXIdentifiers::CommandToText(c.command), c.name);
        EXPECT_EQ(TWYXIdentifiers::TextToCommand(c.name), c.command);
    }
    EXPECT_EQ(TWYXIdentifiers::CommandToText('Z'), "UNKNOWN");
    EXPECT_EQ(TWYXIdentifiers::CommandToText('\0'), "UNKNOWN");
    EXPECT_EQ(TWYXIdentifiers::TextToCommand("getval"), 0);
    EXPECT_EQ(TWYXIdentifiers::TextToCommand("UNKNOWN"), 0);
    EXPECT_EQ(TWYXIdentifiers::TextToCommand(""), 0);
}

TEST(WYXIdentifiers, RecordsCutLongNamesAndKnowTheUnknown)
{
    const _WyxParameterInfo empty = TWYXIdentifiers::MakeDefinition(nullptr);
    EXPECT_EQ(empty.Name(), "");
    EXPECT_EQ(empty.id, kWyxNoId);
    EXPECT_EQ(empty.readable + empty.writable + empty.valueType + empty.kind, 0);

    const _WyxParameterInfo& unknown = TWYXIdentifiers::UnknownName();
    EXPECT_EQ(unknown.Name(), "*** Unknown ID. Update your ZORVAWYX.ID file.");
    EXPECT_EQ(unknown.id, kWyxNoId);

    _WyxParameterInfo info;
    info.SetName(std::string(60, 'x'));
    EXPECT_EQ(info.Name(), std::string(49, 'x'));
    info.SetName("Modem Name");
    EXPECT_EQ(info.Name(), "Modem Name");
}

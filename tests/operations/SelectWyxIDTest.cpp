// Picking a monitored WYX ID by name through the selection dialog.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/WellKnownIds.h"
#include "operations/MSelectWyxID.h"
#include "protocol/WYXIdentifiers.h"

using namespace wyx;

namespace {

// Records what it is given; OK takes the first line unless a line was picked.
class ScriptedSelectDialog : public ISelectStringDialog {
public:
    void SetCaption(const std::string& text) override { caption = text; }
    void SetStringList(const std::string& text) override { lines = text; }
    void SetAdvanced(bool value) override { advancedCalls.push_back(value); }
    // A refused dialog returns before touching selected, so the text of the run before stays
    // readable through GetSelectedText.
    bool Execute() override
    {
        if (!ok)
            return false;
        // With the six names loaded, find gives 13 and the first line is "Input Voltage"; a list
        // without a line break would be taken whole.
        selected = pick.empty() ? lines.substr(0, lines.find('\n')) : pick;
        return true;
    }
    std::string GetSelectedText() const override { return selected; }

    bool ok = true;
    std::string pick;
    std::string caption, lines, selected = "earlier choice";
    std::vector<bool> advancedCalls;
};

}  // namespace

TEST(SelectWyxID, OffersTheSortedNamesOfTheSixIdsInTheAdvancedFace)
{
    ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
    ScriptedSelectDialog dialog;
    EXPECT_EQ(SelectWyxID(dialog), TWYXIdentifiers::GetName(kIdInputVoltage));
    EXPECT_EQ(dialog.caption, "Select WYX ID");
    EXPECT_EQ(dialog.lines, "Input Voltage\nLink RSSI\nMeasure Link RSSI\nNoise Level\nRSSI\nTemperature\n");
    // Each selection calls SetAdvanced(true) twice, so the three runs below add up to six calls,
    // the cancelled one included.
    EXPECT_EQ(dialog.advancedCalls, (std::vector<bool>{true, true}));

    dialog.pick = "Noise Level";
    EXPECT_EQ(SelectWyxID(dialog), "Noise Level");
    // The dialog still holds "Noise Level" here, so an empty result shows that SelectWyxID goes by
    // what Execute returns.
    dialog.ok = false;
    EXPECT_EQ(SelectWyxID(dialog), "");
    EXPECT_EQ(dialog.advancedCalls.size(), 6u);
}

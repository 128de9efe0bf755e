#pragma once
// A progress window for tests of the model and the operations: keeps what the window would
// show (info lines, details texts) and answers OK at once. GUI thread only.

#include <string>
#include <vector>

#include "model/MProgress.h"

namespace wyx::test {

class ProgressRecorder : public IProgressWindow {
public:
    ProgressRecorder() : scope_(this) {}

    void Reset() override { position = 0; }
    void Start(int maximum, const std::string& text) override
    {
        position = 0;
        max = maximum;
        starts.push_back(text);
    }
    void StepWithText(const std::string& text) override
    {
        ++position;
        steps.push_back(text);
    }
    void Step() override { ++position; }
    void SetPosition(int p, const std::string&) override { position = p; }
    void Complete(const std::string& text) override
    {
        position = max;
        completed.push_back(text);
    }
    void SetMax(int maximum) override { max = maximum; }
    int GetPosition() override { return position; }
    void ShowInfo(const std::string& text) override { infos.push_back(text); }
    void WaitForOk() override { ++oks; }
    void Done() override {}
    void ShowWindow() override { ++shown; }
    void HideWindow() override {}
    void SetMainWindowEnabled(bool) override {}
    void ProcessMessages() override {}

    std::string LastInfo() const { return infos.empty() ? std::string() : infos.back(); }
    void Clear()
    {
        starts.clear();
        steps.clear();
        completed.clear();
        infos.clear();
        oks = 0;
        shown = 0;
    }

    std::vector<std::string> starts;     // the texts windows were opened with
    std::vector<std::string> steps;      // the texts of steps with a text
    std::vector<std::string> completed;
    std::vector<std::string> infos;      // the details texts, each waited for with OK
    int oks = 0;
    int shown = 0;
    int position = 0;
    int max = 0;

private:
    TScopedProgressWindow scope_;
};

}  // namespace wyx::test

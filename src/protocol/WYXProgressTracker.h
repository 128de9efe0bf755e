#pragma once
// Progress reports of long modem operations, and a tracker that ignores them.

#include <string>

namespace wyx {

class TWYXProgressTracker {
public:
    virtual int GetPosition() = 0;
    virtual void Step(const std::string& text) = 0;
    virtual void Step() = 0;
    virtual void SetPosition(int position, const std::string& text) = 0;
    virtual void SetMax(int maximum) = 0;

protected:
    ~TWYXProgressTracker() = default;
};

class TWYXDummyProgress final : public TWYXProgressTracker {
public:
    int GetPosition() override { return 0; }
    void Step(const std::string&) override {}
    void Step() override {}
    void SetPosition(int, const std::string&) override {}
    void SetMax(int) override {}
};

}  // namespace wyx

#pragma once
// The progress of a long operation, shown in the program's single progress window: the model's
// side, over an interface that the program's window implements. Reports may come from a worker
// thread; they reach the window in the GUI thread.

#include <string>

#include "protocol/WYXProgressTracker.h"

namespace wyx {

// The program's progress window (a Qt dialog in wyxpc; a recorder in tests). Every call comes
// in the GUI thread.
class IProgressWindow {
public:
    virtual ~IProgressWindow() = default;
    // Bar at its minimum, hint empty, OK flag cleared, details box collapsed, OK disabled.
    virtual void Reset() = 0;
    // Reset, the bar's maximum, position 0 with the text as info line, busy cursor.
    virtual void Start(int maximum, const std::string& text) = 0;
    // One step further; the text as info line and as the bar's hint.
    virtual void StepWithText(const std::string& text) = 0;
    virtual void Step() = 0;
    virtual void SetPosition(int position, const std::string& text) = 0;
    // Position at the bar's maximum with the text as info line.
    virtual void Complete(const std::string& text) = 0;
    virtual void SetMax(int maximum) = 0;
    virtual int GetPosition() = 0;
    // Details box shown with the text, normal cursor.
    virtual void ShowInfo(const std::string& text) = 0;
    // Enables OK and returns after the person pressed it (keeping the window responsive).
    virtual void WaitForOk() = 0;
    // Called when a progress ends.
    virtual void Done() = 0;
    virtual void ShowWindow() = 0;
    // Hiding restores the normal cursor.
    virtual void HideWindow() = 0;
    // The application's main window, disabled while a progress is shown.
    virtual void SetMainWindowEnabled(bool enabled) = 0;
    // Lets the GUI handle its pending events (after a step, so the window repaints).
    virtual void ProcessMessages() = 0;
};

// The process-wide window (the caller keeps ownership; nullptr removes it). Without one every
// progress report is dropped and GetPosition gives 0.
void SetProgressWindow(IProgressWindow* window);
IProgressWindow* GetProgressWindow();

class TScopedProgressWindow {
public:
    explicit TScopedProgressWindow(IProgressWindow* window);
    ~TScopedProgressWindow();
    TScopedProgressWindow(const TScopedProgressWindow&) = delete;
    TScopedProgressWindow& operator=(const TScopedProgressWindow&) = delete;

private:
    IProgressWindow* previous_;
};

// One progress session: from construction to destruction the window is shown and the main
// window disabled. Sessions may nest (an operation that shows progress calls another one): the
// window stays up and the main window disabled until the outermost session ends.
// Callable from any thread; calls from a thread other than the GUI thread wait until the GUI
// thread has run them.
class TMProgress : public TWYXProgressTracker {
public:
    TMProgress(int maximum, const std::string& caption);
    virtual ~TMProgress();
    TMProgress(const TMProgress&) = delete;
    TMProgress& operator=(const TMProgress&) = delete;

    // The progress-report operations that long operations call.
    int GetPosition() override;
    void Step(const std::string& text) override;
    void Step() override;
    void SetPosition(int position, const std::string& text) override;
    void SetMax(int maximum) override;

    // Shows the text in the details box and returns after the person pressed OK.
    virtual void ShowInfo(const std::string& text);
    virtual void Reset();
    virtual void Start(int maximum, const std::string& text);
    virtual void Complete(const std::string& text);

    // Sessions alive now (GUI thread).
    static int ActiveSessions();
};

}  // namespace wyx

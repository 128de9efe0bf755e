#pragma once
// The set-up tool as a whole: what its entry function makes, in order, and how it reads its
// command line. Tests build the same program in-process.

#include <memory>
#include <string>
#include <vector>

namespace wyx {

class TPreferences;
class TProgressForm;
class TQtGuiThread;
class TScopedGuiThread;
class TScopedProgressWindow;
class TScopedServices;
class TSetupOperations;
class TSetupMainForm;

// The system file named on the command line: the first argument after the program's name that
// has a system file's extension or names an existing file; empty when there is none.
std::string SystemFileArgument(const std::vector<std::string>& arguments);

class TSetupProgram {
public:
    // Needs the application object. Makes the GUI thread, the main window and the progress
    // window; nothing is shown yet.
    explicit TSetupProgram(const std::vector<std::string>& arguments);
    ~TSetupProgram();
    TSetupProgram(const TSetupProgram&) = delete;
    TSetupProgram& operator=(const TSetupProgram&) = delete;

    TSetupMainForm& MainForm() const { return *mainForm_; }
    TProgressForm& ProgressForm() const { return *progressForm_; }
    TPreferences& Preferences() const { return *preferences_; }

private:
    std::unique_ptr<TQtGuiThread> gui_;
    std::unique_ptr<TScopedGuiThread> guiScope_;
    // The network operations the model reaches through its services; installed before the main
    // window, which adds itself to the same services.
    std::unique_ptr<TSetupOperations> operations_;
    std::unique_ptr<TScopedServices> operationsScope_;
    std::unique_ptr<TSetupMainForm> mainForm_;
    std::unique_ptr<TProgressForm> progressForm_;
    std::unique_ptr<TPreferences> preferences_;
    std::unique_ptr<TScopedProgressWindow> progressScope_;
};


// The entry function: application, program, message loop. Anything a handler lets escape is
// shown and the loop goes on.
int RunSetupProgram(int argc, char** argv);

}  // namespace wyx

// The set-up tool's start-up: the GUI thread, the main window, the progress window, the
// command line, and the message loop with its last line of error handling.

#include "setup/SetupProgram.h"

#include <QApplication>
#include <QFileInfo>
#include <array>
#include <exception>

#include "foundation/Dialogs.h"
#include "foundation/GuiThread.h"
#include "foundation/Paths.h"
#include "model/MProgress.h"
#include "model/MSystem.h"
#include "model/MServices.h"
#include "operations/SetupOperations.h"
#include "setup/FormSetupMain.h"
#include "setup/SettingsForm.h"
#include "ui_common/FormProgress.h"
#include "ui_common/QtGuiThread.h"
#include "ui_common/QtText.h"
#include "ui_common/QtUserDialogs.h"

namespace wyx {

namespace {

// Looks at the text after the last dot and ignores case: "plant.old.WQS" matches through "WQS",
// while "plant.wqs.bak" does not. The file need not exist.
bool HasSystemFileExtension(const std::string& argument)
{
    static const std::array<QString, 6> extensions = {"wqxd", "wqx", "wqs", "wqn", "wqm", "wqd"};
    const QString suffix = QFileInfo(ToQString(argument)).suffix();
    for (const QString& extension : extensions)
        if (suffix.compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

std::string SystemFileArgument(const std::vector<std::string>& arguments)
{
    // Starts at 1 to skip the program's name; an empty vector simply ends the loop.
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.empty())
            continue;
        // A known extension is enough, so a missing file is still returned and its name can be
        // reported later. Other arguments must name an existing file, which lets switches pass by:
        // with "-x" and "plant.wqs", the first is normally skipped and the second returned.
        if (HasSystemFileExtension(argument) || QFileInfo(ToQString(argument)).isFile())
            return argument;
    }
    return {};
}

TSetupProgram::TSetupProgram(const std::vector<std::string>& arguments)
{
    qApp->setProperty("ApplicationTitle", QString::fromLatin1(TSetupMainForm::kApplicationTitle));
    gui_ = std::make_unique<TQtGuiThread>();
    guiScope_ = std::make_unique<TScopedGuiThread>(gui_.get());
    operations_ = std::make_unique<TSetupOperations>();
    // Works on a copy of the current services and replaces Operations alone, so whatever else was
    // installed is kept.
    TMServices services = GetServices();
    services.Operations = operations_.get();
    operationsScope_ = std::make_unique<TScopedServices>(services);
    mainForm_ = std::make_unique<TSetupMainForm>();
    mainForm_->StartupFile = SystemFileArgument(arguments);
    progressForm_ = std::make_unique<TProgressForm>();
    progressForm_->SetMainWindow(mainForm_.get());
    progressScope_ = std::make_unique<TScopedProgressWindow>(progressForm_.get());

    TSetupMainForm* form = mainForm_.get();
    // The form is also the dialog's Qt parent, so the dialog has two possible owners; the
    // destructor's order settles which one deletes it.
    preferences_ = std::make_unique<TPreferences>(arguments, form);
    TPreferences* preferences = preferences_.get();
    // Asks for the system at each call, since another one may be open by the time the preferences
    // are saved.
    preferences->CurrentSystemFileName = [form] {
        TMSystem* system = form->GetCurrentSystem();
        return system ? system->GetFileName() : std::string();
    };
    // The main window reads what it needs of the preferences whenever they change.
    preferences->Changed = [form, preferences] {
        form->Preferences.ServiceMode = preferences->GetServiceMode();
        form->Preferences.AutoloadSystemFile = preferences->Values.AutoloadSystemFile;
        form->Preferences.SystemFilename = preferences->Values.SystemFilename;
        form->Preferences.WorkingDir = preferences->GetWorkingDir();
    };
    // The dialog was constructed before Changed was assigned, so this first call by hand brings
    // its values to the main window.
    preferences->Changed();
    form->SavePreferences = [preferences] {
        // Closing goes on; the person learns that the preferences were not kept.
        try {
            preferences->SaveToRegistry();
        } catch (const std::exception& e) {
            ShowErrorBox(e.what());
        }
    };
    form->PreferencesForm = preferences;
}

TSetupProgram::~TSetupProgram()
{
    // Work that worker threads still hand to the GUI thread is declined from here on.
    gui_->Shutdown();
    progressScope_.reset();
    progressForm_.reset();
    // The callback holds a plain pointer to the preferences, which are destroyed next; clearing it
    // keeps the closing window from calling into a deleted object.
    if (mainForm_)
        mainForm_->SavePreferences = nullptr;
    // Must go before the main window, which as Qt parent would delete the dialog itself and leave
    // preferences_ to delete it a second time.
    preferences_.reset();
    mainForm_.reset();
    // The scope goes before the operations object that the installed services point to; guiScope_
    // and gui_ follow the same pattern.
    operationsScope_.reset();
    operations_.reset();
    guiScope_.reset();
    gui_.reset();
}

int RunSetupProgram(int argc, char** argv)
{
    // Comes before the arguments are copied: QApplication takes argc by reference and removes the
    // options it recognises, so the program sees the rest.
    QApplication app(argc, argv);
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    // Without a screen (offscreen) boxes go to standard error and questions decline.
    TQtUserDialogs dialogs;
    // Declared after dialogs, so it is destroyed first and the dialogs are uninstalled while they
    // still exist.
    std::unique_ptr<TScopedUserDialogs> dialogsScope;
    if (QGuiApplication::platformName() != "offscreen")
        dialogsScope = std::make_unique<TScopedUserDialogs>(&dialogs);
    try {
        TSetupProgram program(arguments);
        dialogs.SetMainWindow(&program.MainForm());
        program.MainForm().show();
        for (;;) {
            try {
                // A normal quit leaves the function here with the loop's exit code; after an
                // exception the for loop enters exec again.
                return QApplication::exec();
            } catch (const std::exception& e) {
                ShowErrorBox(e.what());
            } catch (...) {
                ShowErrorBox("");
            }
        }
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    } catch (...) {
        ShowErrorBox("");
    }
    // Reached only when an exception got past the inner handlers, for example while the program
    // was being constructed.
    return 0;
}

}  // namespace wyx

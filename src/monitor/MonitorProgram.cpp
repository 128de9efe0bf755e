// wyxmon's start-up and end: the application title, the forms in their order, the command line,
// the message loop with its last line of error handling, SIGTERM/SIGINT turned into closing
// the main window through a pipe the event loop watches, and the exit status.

#include "monitor/MonitorProgram.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>
#include <exception>

#include "foundation/Dialogs.h"
#include "model/MProgress.h"
#include "monitor/FormMonitorMain.h"
#include "monitoring/MClock.h"
#include "platform/Convert.h"
#include "ui_common/FormProgress.h"
#include "ui_common/QtText.h"
#include "ui_common/QtUserDialogs.h"

namespace wyx {

namespace {

int g_signalPipe[2] = {-1, -1};

extern "C" void OnStopSignal(int)
{
    const char byte = 1;
    const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    (void)n;
}

// Watches the pipe the signal handler writes to and closes the window from the event loop.
class TStopSignals {
public:
    explicit TStopSignals(QWidget* window)
    {
        if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, window, [window] {
            char buffer[16];
            while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
            }
            window->close();
            QCoreApplication::quit();
        });
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }
    ~TStopSignals()
    {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        notifier_.reset();
        for (int& fd : g_signalPipe)
            if (fd >= 0) {
                ::close(fd);
                fd = -1;
            }
    }
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

std::string JoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string text;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (i > 1)
            text += ',';
        text += arguments[i];
    }
    return text;
}

int MonitorTickMs()
{
    const char* text = std::getenv("WYXMON_TICK_MS");
    int32_t ms = 0;
    if (text && TryStrToInt(text, ms) && ms >= 10 && ms <= 60000)
        return ms;
    return 2000;
}

int RunMonitorProgram(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    app.setProperty("ApplicationTitle", QString::fromLatin1(TFormMain::kApplicationTitle));
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments())
        arguments.push_back(FromQString(argument));
    // Without a screen (offscreen, as a service) boxes go to standard error and questions decline.
    const bool unattended = QGuiApplication::platformName() == "offscreen";
    TQtUserDialogs dialogs;
    std::unique_ptr<TScopedUserDialogs> dialogsScope;
    if (!unattended)
        dialogsScope = std::make_unique<TScopedUserDialogs>(&dialogs);
    try {
        TFormMain form(SystemClock(), MonitorTickMs());
        form.CommandLineText = JoinCommandLine(arguments);
        dialogs.SetMainWindow(&form);
        TProgressForm progress;
        progress.SetMainWindow(&form);
        TScopedProgressWindow progressScope(&progress);
        TStopSignals stopSignals(&form);
        form.show();
        // Nobody sees a window without a screen: a system file that did not load (the reason is
        // on standard error) ends the program with status 1, so that whoever started it (a
        // service manager) learns that it monitors nothing.
        if (unattended && form.CommandLineLoadFailed()) {
            form.Shutdown();
            return 1;
        }
        int status = 0;
        for (;;) {
            try {
                status = QApplication::exec();
                break;
            } catch (const std::exception& e) {
                ShowErrorBox(e.what());
            } catch (...) {
                ShowErrorBox("");
            }
        }
        // Closing the window ended monitoring already; this end covers a loop that ended
        // without it. Log lines that only reached files of their own make the status non-zero.
        form.Shutdown();
        return form.ExitStatus() != 0 ? form.ExitStatus() : status;
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    } catch (...) {
        ShowErrorBox("");
    }
    return 0;
}

}  // namespace wyx

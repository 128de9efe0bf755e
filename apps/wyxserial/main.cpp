// wyxserial: the serial-port server. Options: --minimized (start minimised), --port N (the command
// port for this run, 0 for a free one; the bound port is then printed on standard output).

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "FormServer.h"
#include "foundation/Dialogs.h"
#include "platform/Convert.h"
#include "protocol/WYXIdentifiers.h"
#include "ui_common/QtUserDialogs.h"

namespace {

int g_stopPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_stopPipe[1], &c, 1);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("ZORVA Serial Server");
    // Without a screen (offscreen, as in tests) boxes go to standard error and questions decline,
    // so that nothing waits for a person who cannot answer.
    wyx::TQtUserDialogs dialogs;
    if (QGuiApplication::platformName() != "offscreen")
        wyx::SetUserDialogs(&dialogs);

    bool minimized = false;
    int port = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--minimized") {
            minimized = true;
        } else if (arg == "--port" && i + 1 < argc) {
            port = wyx::StrToIntDef(argv[++i], -1);
            if (port < 0 || port > 65535) {
                std::fprintf(stderr, "wyxserial: invalid port %s\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "wyxserial: unknown option %s\nusage: wyxserial [--minimized] [--port N]\n",
                         arg.c_str());
            return 2;
        }
    }

    // The ID definitions are read once, here: the user learns at once when the ID file is missing
    // (its loader says so), and no lookup later, deep in a session or a log line, can end the
    // process.
    wyx::TWYXIdentifiers::SetFailureHandler([](int) {});
    if (wyx::TWYXIdentifiers::GetCount() == 0) {
        wyx::SetUserDialogs(nullptr);
        return 1;
    }

    // A stop signal closes the window without asking; the server then ends every session.
    if (::pipe2(g_stopPipe, O_CLOEXEC) == 0) {
        std::signal(SIGTERM, OnStopSignal);
        std::signal(SIGINT, OnStopSignal);
    }
    std::signal(SIGPIPE, SIG_IGN);

    int status = 0;
    {
        wyx::TFormServer window(port);
        QSocketNotifier stopNotifier(g_stopPipe[0], QSocketNotifier::Read);
        QObject::connect(&stopNotifier, &QSocketNotifier::activated, &window, [&window] { window.ForceClose(); });
        std::string error;
        if (!window.LoadSettings(error)) {
            std::fprintf(stderr, "wyxserial: %s\n", error.c_str());
            wyx::ShowErrorBox(error);
            wyx::SetUserDialogs(nullptr);
            return 1;
        }
        if (port >= 0) {
            std::printf("%u\n", unsigned{window.Server().CommandPort()});
            std::fflush(stdout);
        }
        if (minimized)
            window.showMinimized();
        else
            window.show();
        status = app.exec();
        window.StopServer();
    }
    wyx::SetUserDialogs(nullptr);
    return status;
}

// wyxfed: the packet filter editor. Edits the filter files of the program folder, or of the
// folder chosen with "Open dir".

#include <QApplication>
#include <exception>

#include "filtertool/MainForm.h"
#include "foundation/Dialogs.h"
#include "ui_common/QtUserDialogs.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("ZORVA Filter Editor");
    // Without a screen (offscreen) boxes go to standard error and questions decline.
    wyx::TQtUserDialogs dialogs;
    if (QGuiApplication::platformName() != "offscreen")
        wyx::SetUserDialogs(&dialogs);
    wyx::TMainForm form;
    form.show();
    for (;;) {
        try {
            return QApplication::exec();
        } catch (const std::exception& e) {
            wyx::ShowErrorBox(e.what());
        } catch (...) {
            wyx::ShowErrorBox("");
        }
    }
}

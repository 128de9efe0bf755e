#pragma once
// The Qt message boxes, input box and three-button dialog behind the core's dialog interface.

#include <QPointer>
#include <QWidget>

#include "foundation/Dialogs.h"

namespace wyx {

class TFormCustomButtonDlg;

// Create it in the GUI thread. Calls from other threads are carried into the GUI thread
// through the installed GUI-thread implementation (and are declined when it is shut down).
// Boxes are centred on the main window when one is set, else on the active window.
class TQtUserDialogs : public IUserDialogs {
public:
    TQtUserDialogs();
    ~TQtUserDialogs() override;

    void SetMainWindow(QWidget* window) { mainWindow_ = window; }

    int MessageDlg(const TMessageBox& box) override;
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override;
    bool PasswordQuery(const std::string& caption, const std::string& prompt,
                       std::string& value) override;
    int CustomButtonDlg(const std::string& caption, const std::string& text,
                        const std::string& customCaption) override;

private:
    QWidget* Owner() const;
    int ShowMessageBox(const TMessageBox& box);
    bool ShowInputQuery(const std::string& caption, const std::string& prompt, std::string& value, bool secret);

    QPointer<QWidget> mainWindow_;
    // Created on first use and reused by every caller, as the program's one instance.
    QPointer<TFormCustomButtonDlg> customButtonDlg_;
};

}  // namespace wyx

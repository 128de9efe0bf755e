#pragma once
// The settings dialog of the set-up tool, which also holds the program's preferences: it reads
// them when it is made and on every show, writes them on OK and when the main window closes,
// and answers the working directory and the service mode of the running program.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "setup/Preferences.h"

namespace Ui {
class Preferences;
}

namespace wyx {

class TChangePasswordForm;

class TPreferences : public QDialog {
    Q_OBJECT
public:
    // The arguments are the program's command line, its own name first.
    explicit TPreferences(std::vector<std::string> arguments, QWidget* parent = nullptr);
    ~TPreferences() override;

    // Reads every value (the default where one is missing) and shows them.
    void LoadFromRegistry();
    // Writes every value, with the current system's file name as SystemFilename. Raises when the
    // file cannot be written.
    void SaveToRegistry();
    void WriteControls();
    // The controls into the values, then SaveToRegistry.
    void ReadControls();

    std::string GetWorkingDir() const { return Values.WorkingDir; }
    void SetWorkingDir(const std::string& folder) { Values.WorkingDir = folder; }
    // Both follow from the command line at every call.
    TServiceMode GetServiceMode() const;
    int GetAccessLevel() const;

    TPreferenceValues Values;
    TAccessCodes AccessCodes;
    // The file name of the current system, stored as the one to reopen.
    std::function<std::string()> CurrentSystemFileName;
    // After the values were read or confirmed.
    std::function<void()> Changed;
    // The folder dialog: starts at folder, true with the chosen folder in it. Tests replace it.
    std::function<bool(std::string& folder)> ExecuteFolderDialog;
    TChangePasswordForm& ChangePasswordForm() const { return *changePassword_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmdOKClick();
    void cmdCancelClick();
    void ButtonBrowseClick();
    void ButtonSetPasswordClick();
    void ChangePassword();
    void CheckBoxWantPasswordClick();

    std::unique_ptr<Ui::Preferences> ui;
    std::unique_ptr<TChangePasswordForm> changePassword_;
    std::vector<std::string> arguments_;
};

}  // namespace wyx

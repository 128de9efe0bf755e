#pragma once
// The program's one progress window: an info line and a bar, a details box that opens when an
// operation has something to report, and an OK button that the operation waits for. Long
// operations reach it through TMProgress; the main window is disabled while it shows.

#include <QDialog>
#include <QPointer>

#include "model/MProgress.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace wyx {

class TProgressForm : public QDialog, public IProgressWindow {
    Q_OBJECT
public:
    // Made without a parent: it stays enabled while the main window is disabled.
    TProgressForm();
    ~TProgressForm() override;

    // The window that is disabled while a progress shows; this window centres on it and stays
    // above it.
    void SetMainWindow(QWidget* window) { mainWindow_ = window; }

    void Reset() override;
    void Start(int maximum, const std::string& text) override;
    void StepWithText(const std::string& text) override;
    void Step() override;
    void SetPosition(int position, const std::string& text) override;
    void Complete(const std::string& text) override;
    void SetMax(int maximum) override;
    int GetPosition() override;
    void ShowInfo(const std::string& text) override;
    // Runs a local event loop until OK is pressed (or the application quits).
    void WaitForOk() override;
    void Done() override;
    void ShowWindow() override;
    void HideWindow() override;
    void SetMainWindowEnabled(bool enabled) override;
    void ProcessMessages() override;

    bool IsExpanded() const;
    bool IsWaiting() const { return waiting_; }

protected:
    // Escape and the window manager's close do not end a progress: only OK does.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SetExpanded(bool expanded);
    void SetBusyCursor(bool busy);
    void CentreOnOwner();

    QLabel* LabelProgressInfo;
    QProgressBar* ProgressBar1;
    QWidget* PanelDetails;
    QPlainTextEdit* MemoDetails;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    QPointer<QWidget> mainWindow_;
    bool okPressed_ = false;
    bool waiting_ = false;
    bool busyCursor_ = false;
};

}  // namespace wyx

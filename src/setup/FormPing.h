#pragma once
// The window "Radio connection tests": runs one connection test of a network at a time in a test
// thread (ping, local modem status, all modems through the network or their own connections)
// and shows its lines in a log that keeps every line since the program started.
//
// The thread's lines and its end reach the window as queued calls, never by making the thread
// wait for the GUI thread, so the window can always wait for a thread it stopped. A stopped
// thread keeps the network's comm module until its current read is over: a new test and the
// restore of the connection settings on closing wait for it while the events go on.

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "operations/MTestThread.h"

class QCheckBox;
class QComboBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QAction;

namespace Ui {
class PingForm;
}

namespace wyx {

class TMModem;
class TMNetwork;
class TUpDown;

class TPingForm : public QDialog {
    Q_OBJECT
public:
    // The send modes in the order the list shows them.
    enum TdSendMode : int { smOffline = 0, smOnline = 1, smNetworkSetting = 2 };

    explicit TPingForm(QWidget* parent = nullptr);
    // Stops every thread still running and waits for it.
    ~TPingForm() override;

    void SetNetwork(TMNetwork* network) { network_ = network; }
    TMNetwork* GetNetwork() const { return network_; }
    // The modem whose address the address box receives whenever the window opens (while the
    // network has it); kept by object ID, so a modem deleted meanwhile is simply not found.
    void SetModem(TMModem* modem);
    // Fills the modem list, keeps the connection settings and shows the window modally.
    void Execute();

    // Every line logged since the window was made.
    const std::vector<std::string>& LogHistory() const { return history_; }
    // A test runs whose lines the window shows.
    bool TestRunning() const { return currentId_ != 0 && !finished_; }
    // Test threads that have not ended yet, stopped ones included.
    size_t ThreadsAlive() const { return threads_.size(); }
    bool TimerActive() const;

    // The controls, by their names.
    QTabWidget* PageControlTests;
    QLineEdit* LabeledEditCount;
    QLineEdit* EditAddress;
    QComboBox* ComboBoxModemlist;
    TUpDown* UpDown1;
    QLabel* Label1;
    QLineEdit* LabeledEditAllModemsRetryCount;
    QCheckBox* CheckBox1;
    QPushButton* ButtonStartTesting;
    QPushButton* ButtonStopTesting;
    QComboBox* ComboBoxSendMode;
    QPlainTextEdit* MemoState;
    QPushButton* Button2;
    QPushButton* ButtonClear;
    QPushButton* ButtonPrintAll;
    QPushButton* Button1;
    QTimer* Timer1;
    QAction* EditCopy1;

    // The handlers, for the buttons and for tests.
    void ButtonStartTestingClick();
    void ButtonStopTestingClick();
    void EditAddressChange();
    void ComboBoxModemlistSelect();
    void UpDown1Click(bool up);
    void Timer1Timer();
    void Button2Click();
    void ButtonClearClick();
    void ButtonPrintAllClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class TReportSink;
    struct TRunningTest {
        uint64_t Id = 0;
        std::unique_ptr<TReportSink> Sink;
        std::unique_ptr<TMTestThread> Thread;
    };

    void AddLogLine(const std::string& line);
    void FillModemList();
    int PolledIdChoice() const;
    bool StartPingTest();
    bool StartLocalStatusTest();
    bool StartRadioConnectionTest();
    TMTestThread& CreateTestThread(int32_t testType);
    void StartCurrentThread();
    void StopTestThread();
    void FormClose();
    // Lets the GUI thread go on until every stopped thread has ended.
    void WaitForThreads();
    void ShowThreadReport(uint64_t id, const std::string& line);
    void TestThreadTerminated(uint64_t id, const std::string& failure);
    TMTestThread* CurrentThread();

    std::unique_ptr<Ui::PingForm> ui;
    TMNetwork* network_ = nullptr;
    std::string modemId_;
    std::vector<TRunningTest> threads_;  // not yet ended; the current one is last
    uint64_t currentId_ = 0;             // 0: no current thread
    uint64_t nextId_ = 0;
    int32_t testType_ = ttPing;
    bool finished_ = true;
    bool lastFailed_ = false;
    std::string keptConnection_;
    std::vector<std::string> history_;
    bool modemListGuard_ = false;
    QEventLoop* waitLoop_ = nullptr;
};

}  // namespace wyx

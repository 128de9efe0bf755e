#pragma once
// The main window of wyxmon: the alarm panel above eight pages (link map, trend graphs, log,
// status, alarms, triggers, actions, comm log), the File and Monitoring menus and the timer that
// drives the monitor. The window only shows the monitor (TMMonitor) and passes the person's
// commands on; the monitor does the work.

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace wyx {

class IMClock;
class TMMemo;
class TMMonitor;
class TDrawPanel;
class TFrameGraphs;
class TMLinkMap;
class TMonitorActionHost;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kApplicationTitle = "ZORVA WYX PC Monitoring";
    static constexpr const char* kOpenFilter = "Zorva WYX PC files|*.wqx;*.wqxd";
    static constexpr const char* kLogFilter = "Zorva WYX Log File (*.log)|*.log";

    // tickMs: the timer's interval (2000 ms unless a test asks for less).
    explicit TFormMain(IMClock& clock, int tickMs = 2000, QWidget* parent = nullptr);
    ~TFormMain() override;

    TMMonitor& Monitor() { return *monitor_; }
    TFrameGraphs& GraphsPage() { return *Graphs; }
    TDrawPanel& LinkMapPanel() { return *LinkMap; }
    TMLinkMap& LinkMapView() { return *linkMap_; }
    // Shows the network on the link map; a background that is no picture is logged.
    void RefreshLinkMap(const std::string& networkId);
    // The timer refreshes the graphs only while their page is the current one.
    bool GraphsPageActive = false;

    // The command-line text: the program's parameters joined with ",". Read at the first show.
    std::string CommandLineText;
    // True once the first show tried to load the file named on the command line and could not:
    // the failure was told to the person (standard error without a screen).
    bool CommandLineLoadFailed() const { return commandLineLoadFailed_; }
    // Runs the open dialog: filter, filter index and initial folder in, the chosen file out;
    // false when the person cancels. Tests replace it.
    std::function<bool(std::string& fileName, const std::string& filter, const std::string& initialDir)> ExecuteOpenDialog;

    // False when an older-format file failed to load (the failure was told and the system is
    // empty); other failures raise Exception.
    bool LoadSystemFile(const std::string& fileName);
    // "&Load logs...": needs a system with modems; the dialog, then LoadLogFile.
    void OpenLogClick();
    // Reads a log file back into the graphs, history and latest values; the log memo shows its
    // VALUE lines; the problems found come in one information box.
    void LoadLogFile(const std::string& fileName);
    void SetMonitoring(bool on);
    void SetAlarmPanel(bool alarm);
    void RefreshStatusGrid();
    void UpdateCaption();
    // One timer step (also what a test calls instead of waiting for the timer).
    void Timer1Timer();
    // The program's end (closing the window, File > Exit, SIGTERM, the end of the event loop):
    // stops monitoring, processes what the polling threads handed over meanwhile and writes
    // every log line it can. Lines that cannot be written where they belong are kept in files of
    // their own, which are named on standard error and in a message. A second call does nothing.
    void Shutdown();
    // The program's exit status after Shutdown: 0 when every log line reached its log.
    int ExitStatus() const;
    // The working folder the set-up tool keeps; the program folder when it keeps none.
    static std::string ReadWorkingDir();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    void FormShow();
    void Open1Click();
    void ComboBoxNetChange();
    void ComboBoxIconSizeChange();
    void CheckBoxAdditionalInfoClick();
    void PageControl1Change(int index);
    void FillNetworkSelector();
    void SyncMemos();
    void SyncMenus();
    void SyncLogOutage();
    void MoveToOldAlarms();

    std::unique_ptr<TMonitorActionHost> actionHost_;
    std::unique_ptr<TMMonitor> monitor_;
    bool firstShowDone_ = false;
    bool commandLineLoadFailed_ = false;
    bool shuttingDown_ = false;
    bool endTold_ = false;
    int alarmShown_ = -1;  // the panel's state: -1 before the first
    std::unique_ptr<TMLinkMap> linkMap_;
    QList<QImage> ImageListModems;
    QList<QImage> ImageListSmall;
    TDrawPanel* LinkMap = nullptr;

    QPushButton* PanelAlarms = nullptr;
    QLabel* LabelLogOutage = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QComboBox* ComboBoxNet = nullptr;
    QComboBox* ComboBoxIconSize = nullptr;
    QCheckBox* CheckBoxAdditionalInfo = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* LabelLogFileName = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    TFrameGraphs* Graphs = nullptr;
    QPlainTextEdit* MemoAlarms = nullptr;
    QPlainTextEdit* MemoOldAlarms = nullptr;
    QPlainTextEdit* MemoTriggers = nullptr;
    QPlainTextEdit* MemoActions = nullptr;
    QPlainTextEdit* MemoCommlog = nullptr;
    QAction* Open1 = nullptr;
    QAction* OpenLog = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Monitoring1 = nullptr;
    QAction* Start1 = nullptr;
    QAction* Stop1 = nullptr;
    QTimer* Timer1 = nullptr;

    // How far each memo has been shown (the memo's Total then).
    struct TdShown {
        const TMMemo* memo;
        QPlainTextEdit* view;
        size_t total;
    };
    std::vector<TdShown> shown_;
};

}  // namespace wyx

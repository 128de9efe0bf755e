#pragma once
// The server window: log, serial port list, communication and additional settings. It shows and
// edits; the server itself is the Qt-free TSerialServer.

#include <QMainWindow>
#include <memory>
#include <string>

#include "serialserver/SerialServer.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace wyx {

class TFormServer : public QMainWindow {
    Q_OBJECT
public:
    // commandPortOverride: a command port that replaces the stored one for this run (-1: none;
    // 0: a free one, which is then kept for the rest of the run). The window shows it read-only,
    // with the stored one beside it; a Save keeps the stored one.
    explicit TFormServer(int commandPortOverride = -1, QWidget* parent = nullptr);
    ~TFormServer() override;

    TSerialServer& Server() { return *server_; }
    // Reads the settings into the window and (re)starts listening. False when the command port
    // cannot be bound (the reason, naming the port, in error); a raw IP port that cannot be bound
    // is shown in an error box naming it, and the others serve.
    bool LoadSettings(std::string& error);
    // Writes the settings to the file (its other lines, comments among them, stay). False, with
    // an error box, when the file cannot be written.
    bool SaveSettings(const TServerSettings& settings);
    bool CheckSettingLimits();
    void FlushLogQueue();
    void RefreshPortList(const std::string& portText);
    // Ends every session and stops listening (also on close).
    void StopServer();
    // Close without asking (a stop signal).
    void ForceClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildUi();
    // The settings as the window would store them (with a command port given for this run, the
    // stored command port).
    TServerSettings SettingsFromWindow() const;
    // The settings as the server runs them: the command port given for this run in place.
    TServerSettings RunSettings(TServerSettings settings) const;
    void ShowSettings(const TServerSettings& settings);
    void PushSettings();
    // The devices the Device column offers: the system's serial devices and the configured ones.
    QStringList OfferedDevices() const;
    void ButtonSaveClick();
    void ButtonCancelClick();
    void CopyLog(bool all);

    std::unique_ptr<TSerialServer> server_;
    int commandPortOverride_;
    int logSizeLimit_ = kDefaultLogSize;
    bool forceClose_ = false;
    bool loading_ = false;
    TServerSettings loaded_;  // as last read from the file: what a failed Save goes back to
    std::string listenAddress_ = kDefaultListenAddress;
    int32_t maxSessions_ = kDefaultMaxSessions;

    QTabWidget* PageControl1 = nullptr;
    QListWidget* ListBoxLog = nullptr;
    QPushButton* ButtonCopy = nullptr;
    QPushButton* ButtonCopyAll = nullptr;
    QPushButton* ButtonClear = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QLineEdit* LabeledEditPort = nullptr;
    QLabel* LabelPortOverride = nullptr;  // shown while a command port is given for this run
    QTableWidget* StringGridPortSettings = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* ButtonApplyAndSave = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QCheckBox* CheckBoxExtraLogs = nullptr;
    QCheckBox* CheckBoxInUse = nullptr;
    QLineEdit* EditTimeout = nullptr;
    QCheckBox* CheckBoxKeepOpen = nullptr;
    QLineEdit* EditKeepOpen = nullptr;
    QLineEdit* EditLogSize = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* LogTimer = nullptr;
};

}  // namespace wyx

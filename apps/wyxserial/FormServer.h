#pragma once
// The server window: log, serial port list, communication and additional settings. It shows and
// edits; the server itself is the Qt-free TSerialServer.

#include <QMainWindow>
#include <map>
#include <memory>
#include <string>

#include "serialserver/SerialServer.h"

class QCheckBox;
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
    // commandPortOverride: a command port that replaces the stored one for this run (-1: none).
    explicit TFormServer(int commandPortOverride = -1, QWidget* parent = nullptr);
    ~TFormServer() override;

    TSerialServer& Server() { return *server_; }
    // Reads the settings into the window and (re)starts listening. False when the command port
    // cannot be bound (the reason in error).
    bool LoadSettings(std::string& error);
    void SaveSettings();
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
    TServerSettings SettingsFromWindow() const;
    void PushSettings();
    void ButtonSaveClick();
    void ButtonCancelClick();
    void CopyLog(bool all);

    std::unique_ptr<TSerialServer> server_;
    int commandPortOverride_;
    int logSizeLimit_ = kDefaultLogSize;
    bool forceClose_ = false;
    bool loading_ = false;
    std::map<std::string, std::string> devices_;  // "Device" of each port name, kept from the file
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

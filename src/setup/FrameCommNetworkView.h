#pragma once
// The network's traffic page: the traffic log of the network's comm module, each line coloured
// by its kind, limited to a number of lines the person chooses.

#include <cstdint>
#include <string>

#include "setup/FrameNetworkView.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace wyx {

class TUpDown;

class TMCommNetworkView : public TMNetworkView {
    Q_OBJECT
public:
    explicit TMCommNetworkView(QWidget* owner = nullptr);
    ~TMCommNetworkView() override;

    // Appends the log lines not shown yet and trims the box.
    void ViewUpdate() override;
    void ViewUpdate(TMObserverEvent) override {}
    std::string GetSelection() override { return NetworkID; }
    void SetSubject(const std::string& objectId) override;
    TMObserverFrame* CreateNew(QWidget* owner) override { return new TMCommNetworkView(owner); }

    // The colour (0x00BBGGRR) a traffic log line is shown in, by the kind after its time.
    static uint32_t LineColour(const std::string& line);

    void ButtonClearClick();
    void EditLinesChange();

    QWidget* PanelClear;
    QLineEdit* EditLines;
    TUpDown* UpDown1;
    QPushButton* ButtonClear;
    QTextEdit* RichEdit1;

    // Index in the comm module's traffic log of the first line not shown yet.
    int NextLogIndex = 0;

private:
    // The comm module's count of dropped lines at the last update.
    uint64_t droppedSeen_ = 0;
    void Reload();
    // The line limit of EditLines; false (with an error message) when it is no whole number.
    bool LineLimit(int& limit);
    void AppendLine(const std::string& line);
    void ScrollToBottom();
};

}  // namespace wyx

#pragma once
// The to-do view under the navigation tree: what still has to be done before the system is
// complete, the active network's items first, then the system's, one numbered button each.
// A click carries the item out and asks for a new check.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "setup/FrameSystemView.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace wyx {

class TMNetwork;
class TMSystem;

class TMToDoView : public TMSystemView {
    Q_OBJECT
public:
    explicit TMToDoView(QWidget* owner = nullptr);
    ~TMToDoView() override;

    // Rebuilds the buttons from the to-do lists (not while the view is hidden).
    void ViewUpdate() override;
    void ViewUpdate(TMObserverEvent event) override;
    std::string GetSelection() override;
    TMObserverFrame* CreateNew(QWidget* owner) override;
    void Select(const std::string& subjectName, const std::string& viewName) override;
    std::string GetSelectedNetwork() override;
    std::string GetSelectedModem() override;

    // The main window's active network (object ID; empty for none).
    std::function<std::string()> ActiveNetworkId;

    // Carries out the item shown on the button of that index, looking the lists up again.
    void ButtonGroup1Click(int index);
    int ButtonCount() const;
    QPushButton* Button(int index) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMNetwork* ActiveNetwork(TMSystem& system) const;
    // Shows the caption and the hint on the button of that index: the one there (shown again if
    // it was hidden), or a new one after the last.
    void SetButton(int index, const std::string& caption, const std::string& hint);
    // The buttons in the group, the hidden ones after the shown ones included.
    int MadeButtonCount() const;

    QLabel* Label1;
    QScrollArea* scroll_;
    QWidget* ButtonGroup1;
    QVBoxLayout* buttons_;
    // The caption and the hint each button made shows, by index: a rebuild that finds them
    // unchanged leaves the button alone.
    std::vector<std::pair<std::string, std::string>> texts_;
    // The buttons shown, the first ones of the group (a rebuild that fails part-way counts the
    // ones it showed); the rest are hidden until a rebuild needs them.
    int shown_ = 0;
};

}  // namespace wyx

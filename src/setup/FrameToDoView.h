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

namespace wyx {

class TMNetwork;
class TMSystem;
class TMTodoItem;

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

    // Carries out the item that the button of that index names, looking the lists up again: the
    // item of the list it was listed from whose text its caption shows. Nothing runs when the
    // active network is not the one listed, or when that list no longer holds the item; the
    // view is then rebuilt.
    void ButtonGroup1Click(int index);
    // The rows listed, and the button of a row (made when it has none yet; null beyond the list).
    int ButtonCount() const;
    QPushButton* Button(int index);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where a row's item was listed from: the active network's list or the system's, at which
    // place, and the item's text then.
    struct TListedItem {
        bool OfNetwork = false;
        size_t Position = 0;
        std::string Text;
    };

    TMNetwork* ActiveNetwork(TMSystem& system) const;
    // The active network whose list is shown (object ID; empty when none is).
    std::string ActiveListId(TMSystem& system) const;
    // The item the row names in the lists as they are now; null when they no longer hold it.
    // The caller holds the lock of the list the row comes from.
    static TMTodoItem* FindListed(const TListedItem& row, const std::vector<TMTodoItem*>& list);
    // The button of that index as the items listed last have it: made when it has none yet
    // (placed at its row, in the tab order between its neighbours), its texts brought up to date
    // and shown.
    QPushButton* MakeButton(int index);
    // Makes the buttons of the rows on the screen and of a screenful on either side.
    void MakeVisibleButtons();
    // Places the buttons made at their rows, as wide as the group.
    void PlaceButtons();
    int RowHeight() const { return buttonHeight_ + 1; }

    QLabel* Label1;
    QScrollArea* scroll_;
    QWidget* ButtonGroup1;
    // The caption and the hint of each item listed by the last rebuild, one row each. A large
    // system lists thousands: the group is as high as all their rows, but a button is made only
    // for a row that comes on the screen (or that is asked for), and kept for the next rebuilds.
    std::vector<std::pair<std::string, std::string>> items_;
    // What each row of items_ names, and the network whose list the rows begin with.
    std::vector<TListedItem> listed_;
    std::string listedNetworkId_;
    // The buttons made, by row (null where none is), and the texts each one shows: a rebuild
    // that finds them unchanged leaves the button alone. The buttons of rows beyond the list are
    // hidden.
    std::vector<QPushButton*> made_;
    std::vector<std::pair<std::string, std::string>> texts_;
    int buttonHeight_ = 20;
};

}  // namespace wyx

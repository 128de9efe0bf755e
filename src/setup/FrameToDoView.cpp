// The to-do view: numbered buttons for the active network's and the system's to-do items.

#include "setup/FrameToDoView.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MProgress.h"
#include "model/MServices.h"
#include "model/MSystem.h"
#include "ui_common/NestedLoop.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

std::string Numbered(unsigned number, const std::string& text)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u", number);
    return std::string(buffer) + " " + text;
}

}  // namespace

TMToDoView::TMToDoView(QWidget* owner) : TMSystemView(owner)
{
    setObjectName("MToDoView");
    Label1 = new QLabel("TODO List - network", this);
    Label1->setObjectName("Label1");
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("ScrollBoxToDo");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ButtonGroup1 = new QWidget;
    ButtonGroup1->setObjectName("ButtonGroup1");
    // One style sheet for all the buttons: a sheet of each button's own costs a style set-up per
    // button.
    ButtonGroup1->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 1px 4px; }"));
    ButtonGroup1->installEventFilter(this);
    scroll_->setWidget(ButtonGroup1);
    scroll_->viewport()->installEventFilter(this);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { MakeVisibleButtons(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(Label1);
    layout->addWidget(scroll_, 1);
}

TMToDoView::~TMToDoView() = default;

int TMToDoView::ButtonCount() const { return static_cast<int>(items_.size()); }

QPushButton* TMToDoView::Button(int index)
{
    if (index < 0 || index >= ButtonCount())
        return nullptr;
    return MakeButton(index);
}

TMNetwork* TMToDoView::ActiveNetwork(TMSystem& system) const
{
    return ActiveNetworkId ? system.FindNetwork(ActiveNetworkId()) : nullptr;
}

std::string TMToDoView::ActiveListId(TMSystem& system) const
{
    TMNetwork* network = ActiveNetwork(system);
    return network && network->GetTopology() ? network->ObjectId : std::string();
}

TMTodoItem* TMToDoView::FindListed(const TListedItem& row, const std::vector<TMTodoItem*>& list)
{
    if (row.Position < list.size() && list[row.Position]->GetText() == row.Text)
        return list[row.Position];
    // A check may have rebuilt the list since: the item is found by its text where that names
    // one item alone.
    TMTodoItem* found = nullptr;
    for (TMTodoItem* item : list) {
        if (item->GetText() != row.Text)
            continue;
        if (found)
            return nullptr;
        found = item;
    }
    return found;
}

QPushButton* TMToDoView::MakeButton(int index)
{
    const auto row = static_cast<size_t>(index);
    const auto& [caption, hint] = items_[row];
    if (row >= made_.size()) {
        made_.resize(row + 1, nullptr);
        texts_.resize(row + 1);
    }
    QPushButton*& button = made_[row];
    if (!button) {
        button = new QPushButton(ShownText(caption), ButtonGroup1);
        button->setObjectName(QStringLiteral("ButtonToDo%1").arg(index + 1));
        button->setToolTip(ShownText(hint));
        texts_[row] = items_[row];
        connect(button, &QPushButton::clicked, this, [this, index] { ButtonGroup1Click(index); });
        button->setGeometry(0, index * RowHeight(), ButtonGroup1->width(), buttonHeight_);
        // Tab goes from row to row, however the rows came to have their buttons.
        QPushButton* before = nullptr;
        for (size_t other = row; other-- > 0 && !before;)
            before = made_[other];
        if (before) {
            QWidget::setTabOrder(before, button);
        } else {
            for (size_t other = row + 1; other < made_.size(); ++other) {
                if (QWidget* after = made_[other]) {
                    QWidget::setTabOrder(after->previousInFocusChain(), button);
                    break;
                }
            }
        }
    } else {
        auto& shown = texts_[row];
        if (shown.first != caption) {
            button->setText(ShownText(caption));
            shown.first = caption;
        }
        if (shown.second != hint) {
            button->setToolTip(ShownText(hint));
            shown.second = hint;
        }
    }
    // A child added to a group already on the screen stays hidden until it is shown.
    if (button->isHidden())
        button->show();
    return button;
}

void TMToDoView::MakeVisibleButtons()
{
    const int count = ButtonCount();
    if (count == 0)
        return;
    const int screen = std::max(scroll_->viewport()->height(), 32 * RowHeight());
    const int top = scroll_->verticalScrollBar()->value() - screen;
    const int first = std::max(0, top / RowHeight());
    const int last = std::min(count - 1, (top + 3 * screen) / RowHeight());
    for (int index = first; index <= last; ++index)
        MakeButton(index);
}

void TMToDoView::PlaceButtons()
{
    const int width = ButtonGroup1->width();
    for (size_t row = 0; row < made_.size(); ++row)
        if (QPushButton* button = made_[row])
            button->setGeometry(0, static_cast<int>(row) * RowHeight(), width, buttonHeight_);
}

bool TMToDoView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == ButtonGroup1)
            PlaceButtons();
        else if (watched == scroll_->viewport())
            MakeVisibleButtons();
    }
    return TMSystemView::eventFilter(watched, event);
}

void TMToDoView::ViewUpdate()
{
    TMSystem* system = GetCurrentSystem();
    if (!system || !isVisible())
        return;
    // The rows are listed first: an item whose text cannot be read leaves the buttons as they
    // were.
    std::vector<std::pair<std::string, std::string>> items;
    std::vector<TListedItem> listed;
    const auto add = [&](bool ofNetwork, size_t position, const std::string& text, const std::string& hint) {
        items.emplace_back(Numbered(static_cast<unsigned>(items.size() + 1), text), hint);
        listed.push_back({ofNetwork, position, text});
    };
    std::string heading;
    std::string networkId;
    if (TMNetwork* network = ActiveNetwork(*system); network && network->GetTopology()) {
        TMNetworkTopology& topology = *network->GetTopology();
        heading = "To-do list of " + network->GetName();
        networkId = network->ObjectId;
        std::scoped_lock lock(topology.TodoLock);
        const std::vector<TMTodoItem*> list = topology.GetTodoList();
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string text = list[i]->GetText();
            add(true, i, text, text);
        }
    }
    {
        std::scoped_lock lock(system->TodoLock);
        if (heading.empty())
            heading = "To-do list of " + system->GetName();
        const std::vector<TMTodoItem*> list = system->GetTodoList();
        for (size_t i = 0; i < list.size(); ++i)
            add(false, i, list[i]->GetText(), {});
    }
    items_ = std::move(items);
    listed_ = std::move(listed);
    listedNetworkId_ = std::move(networkId);
    const int count = ButtonCount();
    // The buttons made before are reused. Those beyond the list are hidden, not deleted: one may
    // be the button whose click led here.
    for (size_t row = 0; row < made_.size(); ++row) {
        if (!made_[row])
            continue;
        if (static_cast<int>(row) < count)
            MakeButton(static_cast<int>(row));
        else if (!made_[row]->isHidden())
            made_[row]->hide();
    }
    if (count > 0) {
        const int height = MakeButton(0)->sizeHint().height();
        if (height != buttonHeight_) {
            buttonHeight_ = height;
            PlaceButtons();
        }
    }
    ButtonGroup1->setMinimumHeight(count * RowHeight());
    Label1->setText(ShownText(heading));
    scroll_->verticalScrollBar()->setValue(0);
    MakeVisibleButtons();
}

void TMToDoView::ViewUpdate(TMObserverEvent) { ViewUpdate(); }

void TMToDoView::ButtonGroup1Click(int index)
{
    TMSystem* system = GetCurrentSystem();
    // A click that a nested loop delivers would run an item inside another operation.
    if (!system || NestedLoopDepth() > 0 || TMProgress::ActiveSessions() > 0)
        return;
    if (index < 0 || index >= static_cast<int>(listed_.size()))
        return;
    const TListedItem row = listed_[static_cast<size_t>(index)];
    // The network items run the main window's commands on the active network: a list of
    // another network is never carried out.
    TMTodoItem* item = nullptr;
    if (ActiveListId(*system) == listedNetworkId_) {
        if (row.OfNetwork) {
            TMNetworkTopology& topology = *ActiveNetwork(*system)->GetTopology();
            std::scoped_lock lock(topology.TodoLock);
            item = FindListed(row, topology.GetTodoList());
        } else {
            std::scoped_lock lock(system->TodoLock);
            item = FindListed(row, system->GetTodoList());
        }
    }
    if (!item) {
        // The buttons name what is no longer listed: they are brought up to date instead.
        RefreshView();
        return;
    }
    // Without either lock: the item runs commands and dialogs that change the model. The
    // checks that come meanwhile (a dialog's event loop delivers them) would free the item under
    // its feet: they wait for its end and then run once.
    {
        TMTodoRunHold hold;
        item->Execute();
    }
    if (TMSystem* current = GetCurrentSystem())
        current->RequestNetworkCheck();
}

std::string TMToDoView::GetSelection() { return GetSubject(); }

TMObserverFrame* TMToDoView::CreateNew(QWidget* owner) { return new TMToDoView(owner); }

void TMToDoView::Select(const std::string&, const std::string&) { RefreshView(); }

std::string TMToDoView::GetSelectedNetwork() { return {}; }

std::string TMToDoView::GetSelectedModem() { return {}; }

void TMToDoView::showEvent(QShowEvent* event)
{
    TMSystemView::showEvent(event);
    RefreshView();
}

}  // namespace wyx

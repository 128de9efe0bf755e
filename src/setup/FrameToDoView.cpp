// The to-do view: numbered buttons for the active network's and the system's to-do items.

#include "setup/FrameToDoView.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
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
    // One style sheet for all the buttons: a sheet of each button's own costs thousands of
    // style set-ups when a large system's items are shown.
    ButtonGroup1->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 1px 4px; }"));
    buttons_ = new QVBoxLayout(ButtonGroup1);
    buttons_->setContentsMargins(0, 0, 0, 0);
    buttons_->setSpacing(1);
    buttons_->addStretch();
    scroll_->setWidget(ButtonGroup1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(Label1);
    layout->addWidget(scroll_, 1);
}

TMToDoView::~TMToDoView() = default;

int TMToDoView::ButtonCount() const { return shown_; }

int TMToDoView::MadeButtonCount() const { return buttons_->count() - 1; }

QPushButton* TMToDoView::Button(int index) const
{
    if (index < 0 || index >= ButtonCount())
        return nullptr;
    return qobject_cast<QPushButton*>(buttons_->itemAt(index)->widget());
}

TMNetwork* TMToDoView::ActiveNetwork(TMSystem& system) const
{
    return ActiveNetworkId ? system.FindNetwork(ActiveNetworkId()) : nullptr;
}

void TMToDoView::SetButton(int index, const std::string& caption, const std::string& hint)
{
    if (index < MadeButtonCount()) {
        auto* button = qobject_cast<QPushButton*>(buttons_->itemAt(index)->widget());
        auto& shown = texts_[static_cast<size_t>(index)];
        if (shown.first != caption) {
            button->setText(ToQString(caption));
            shown.first = caption;
        }
        if (shown.second != hint) {
            button->setToolTip(ToQString(hint));
            shown.second = hint;
        }
        if (index >= shown_) {
            button->show();
            shown_ = index + 1;
        }
        return;
    }
    texts_.emplace_back(caption, hint);
    auto* button = new QPushButton(ToQString(caption), ButtonGroup1);
    button->setObjectName(QStringLiteral("ButtonToDo%1").arg(index + 1));
    button->setToolTip(ToQString(hint));
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, [this, index] { ButtonGroup1Click(index); });
    buttons_->insertWidget(index, button);
    // A child added to a group already on the screen stays hidden until it is shown.
    button->show();
    shown_ = index + 1;
}

void TMToDoView::ViewUpdate()
{
    TMSystem* system = GetCurrentSystem();
    if (!system || !isVisible())
        return;
    // The buttons there are reused: making thousands of buttons for the items of a large system
    // takes long. Buttons are added, shown again or hidden while the group is hidden: each one
    // shown in a group on the screen would lay out the whole group again.
    bool hidden = false;
    const auto hideGroup = [&] {
        if (!hidden)
            ButtonGroup1->hide();
        hidden = true;
    };
    const auto showAgain = qScopeGuard([&] {
        if (hidden)
            ButtonGroup1->show();
    });
    int count = 0;
    auto show = [&](const std::string& caption, const std::string& hint) {
        if (count >= shown_)
            hideGroup();
        SetButton(count, Numbered(static_cast<unsigned>(count + 1), caption), hint);
        ++count;
    };
    std::string heading;
    if (TMNetwork* network = ActiveNetwork(*system); network && network->GetTopology()) {
        TMNetworkTopology& topology = *network->GetTopology();
        heading = "To-do list of " + network->GetName();
        std::scoped_lock lock(topology.TodoLock);
        for (TMTodoItem* item : topology.GetTodoList()) {
            const std::string text = item->GetText();
            show(text, text);
        }
    }
    {
        std::scoped_lock lock(system->TodoLock);
        if (heading.empty())
            heading = "To-do list of " + system->GetName();
        for (TMTodoItem* item : system->GetTodoList())
            show(item->GetText(), {});
    }
    // The buttons left over are hidden, not deleted: one may be the button whose click led here,
    // and the next rebuild (after the next file is opened, say) shows them again instead of
    // making thousands of buttons anew.
    if (count < shown_)
        hideGroup();
    for (int index = count; index < shown_; ++index)
        buttons_->itemAt(index)->widget()->hide();
    shown_ = count;
    Label1->setText(ToQString(heading));
    scroll_->verticalScrollBar()->setValue(0);
}

void TMToDoView::ViewUpdate(TMObserverEvent) { ViewUpdate(); }

void TMToDoView::ButtonGroup1Click(int index)
{
    TMSystem* system = GetCurrentSystem();
    // A click that a nested loop delivers would run an item inside another operation.
    if (!system || NestedLoopDepth() > 0 || TMProgress::ActiveSessions() > 0)
        return;
    std::vector<TMTodoItem*> networkItems;
    if (TMNetwork* network = ActiveNetwork(*system); network && network->GetTopology()) {
        std::scoped_lock lock(network->GetTopology()->TodoLock);
        networkItems = network->GetTopology()->GetTodoList();
    }
    std::vector<TMTodoItem*> systemItems;
    {
        std::scoped_lock lock(system->TodoLock);
        systemItems = system->GetTodoList();
    }
    const int b = static_cast<int>(networkItems.size());
    const int a = static_cast<int>(systemItems.size());
    if (index < 0 || index >= a + b)
        return;
    // Without either lock: the item runs commands and dialogs that change the model. The
    // checks that come meanwhile (a dialog's event loop delivers them) would free the item under
    // its feet: they wait for its end and then run once.
    {
        TMTodoRunHold hold;
        if (index < b)
            networkItems[index]->Execute();
        else
            systemItems[index - b]->Execute();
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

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
    const auto add = [&](const std::string& text, const std::string& hint) {
        items.emplace_back(Numbered(static_cast<unsigned>(items.size() + 1), text), hint);
    };
    std::string heading;
    if (TMNetwork* network = ActiveNetwork(*system); network && network->GetTopology()) {
        TMNetworkTopology& topology = *network->GetTopology();
        heading = "To-do list of " + network->GetName();
        std::scoped_lock lock(topology.TodoLock);
        for (TMTodoItem* item : topology.GetTodoList()) {
            const std::string text = item->GetText();
            add(text, text);
        }
    }
    {
        std::scoped_lock lock(system->TodoLock);
        if (heading.empty())
            heading = "To-do list of " + system->GetName();
        for (TMTodoItem* item : system->GetTodoList())
            add(item->GetText(), {});
    }
    items_ = std::move(items);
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

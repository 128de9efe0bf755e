// The up-down arrows of a number edit.

#include "setup/UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace wyx {

TUpDown::TUpDown(QWidget* parent) : QWidget(parent)
{
    up_ = new QToolButton(this);
    up_->setObjectName("ButtonUpDownUp");
    up_->setArrowType(Qt::UpArrow);
    // While an arrow is held down, auto-repeat emits clicked again and again, and each one runs a
    // full Step.
    up_->setAutoRepeat(true);
    down_ = new QToolButton(this);
    down_->setObjectName("ButtonUpDownDown");
    down_->setArrowType(Qt::DownArrow);
    down_->setAutoRepeat(true);
    for (QToolButton* button : {up_, down_}) {
        // Keeps the keyboard focus in the edit when an arrow is clicked.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        button->setFixedWidth(18);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, [this] { Step(true); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(false); });
}

void TUpDown::SetRange(int minimum, int maximum)
{
    min_ = minimum;
    // A reversed range collapses to its minimum, so (10, 5) becomes 10 to 10; std::clamp requires
    // that the lower bound not exceed the upper.
    max_ = std::max(minimum, maximum);
    SetPosition(position_);
}

void TUpDown::SetPosition(int position)
{
    position_ = std::clamp(position, min_, max_);
    if (associate_)
        associate_->setText(QString::number(position_));
}

void TUpDown::SetAssociate(QLineEdit* edit)
{
    associate_ = edit;
    // Overwrites the edit's text with the current position at once; null detaches the edit.
    SetPosition(position_);
}

void TUpDown::SetIncrement(int increment) { increment_ = std::max(1, increment); }

void TUpDown::Step(bool up)
{
    if (associate_) {
        bool ok = false;
        const int typed = associate_->text().trimmed().toInt(&ok);
        // Typed text counts before the step: in 0 to 100, "250" becomes 100. Text that is not a
        // number leaves the last position as the start.
        if (ok)
            position_ = std::clamp(typed, min_, max_);
    }
    // Adds in a wider type, so a step near the limits of int cannot overflow before it is clamped.
    const long long stepped = static_cast<long long>(position_) + (up ? increment_ : -increment_);
    SetPosition(static_cast<int>(std::clamp<long long>(stepped, min_, max_)));
    // Emitted even when the limit kept the position unchanged; SetPosition by itself emits
    // nothing.
    emit Click(position_);
}

}  // namespace wyx

// The placeholder view: caption and subject name.

#include "setup/FramePlaceholderView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Tries the known subject types in turn. A dynamic_cast of null gives null, so no subject, like a
// subject of another type, ends in the empty name.
std::string SubjectName(TMSubject* subject)
{
    if (auto* network = dynamic_cast<TMNetwork*>(subject))
        return network->GetName();
    if (auto* modem = dynamic_cast<TMModem*>(subject))
        return modem->GetName();
    if (auto* system = dynamic_cast<TMSystem*>(subject))
        return system->GetName();
    return {};
}

}  // namespace

TMPlaceholderView::TMPlaceholderView(QWidget* owner, const char* caption) : TMObserverFrame(owner)
{
    caption_ = new QLabel(QString::fromLatin1(caption), this);
    caption_->setObjectName("LabelCaption");
    QFont big = caption_->font();
    // Scaled from the label's own font, so a 10 point default gives 15 points.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    caption_->setFont(big);
    subject_ = new QLabel(this);
    subject_->setObjectName("LabelSubject");
    // Names come from the system's data; as plain text, a name such as "<b>A</b>" is shown
    // literally instead of being formatted.
    subject_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addWidget(subject_);
    layout->addStretch();
}

TMPlaceholderView::~TMPlaceholderView() = default;

void TMPlaceholderView::ViewUpdate()
{
    subject_->setText(ShownText(SubjectName(CurrentSubject())));
}

void TMPlaceholderView::SetSubject(const std::string& objectId)
{
    // The subject must be set before the refresh, because ViewUpdate reads the name from
    // CurrentSubject().
    FollowSubject(objectId);
    RefreshView();
}

std::string TMPlaceholderView::GetSelection() { return SubjectId; }

}  // namespace wyx

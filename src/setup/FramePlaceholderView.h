#pragma once
// A view frame whose own controls are not built yet: it follows its subject like every view and
// shows the page's caption and the subject's name, so the navigation works end to end.

#include <string>

#include "ui_common/MObserverFrame.h"

class QLabel;

namespace wyx {

class TMPlaceholderView : public TMObserverFrame {
    Q_OBJECT
public:
    TMPlaceholderView(QWidget* owner, const char* caption);
    ~TMPlaceholderView() override;

    void ViewUpdate() override;
    // Follows the object with that ID (empty: none).
    void SetSubject(const std::string& objectId) override;
    // The subject's object ID.
    std::string GetSelection() override;

private:
    QLabel* caption_;
    QLabel* subject_;
};

}  // namespace wyx

#pragma once
// A one-line label that never widens its layout: a text wider than the label is shown with an
// ellipsis in its middle, so its beginning and its end (a modified mark) stay in view.

#include <QLabel>

namespace wyx {

class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The text as painted at the label's present width.
    QString ShownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace wyx

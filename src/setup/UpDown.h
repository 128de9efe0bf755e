#pragma once
// A pair of arrow buttons that steps a whole number within a range and shows it in the edit it
// is associated with: a click first takes the edit's number (when it is one), steps it and
// writes it back, then reports the click.

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace wyx {

class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    int Min() const { return min_; }
    int Max() const { return max_; }
    // Clamped to the range; the associated edit shows it.
    void SetPosition(int position);
    int Position() const { return position_; }
    void SetAssociate(QLineEdit* edit);
    // How far one click steps (1 unless set).
    void SetIncrement(int increment);

    // One step up (true) or down, as a click on that arrow.
    void Step(bool up);

signals:
    // After a step by the person, with the new position.
    void Click(int position);

private:
    QToolButton* up_;
    QToolButton* down_;
    QLineEdit* associate_ = nullptr;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int increment_ = 1;
};

}  // namespace wyx

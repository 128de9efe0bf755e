#pragma once
// The settings chooser "Choose and edit settings": the offered settings in a grid, a mark per
// row that says which are used, and the value editor on a click in a row; OK gives back the
// marked settings with their edited values. Created once and reused: the marks belong to row
// positions and stay from one call to the next.

#include <QDialog>
#include <QPixmap>
#include <vector>

#include "protocol/WYXValue.h"

class QPushButton;
class QTableWidget;

namespace wyx {

class TMWyxIdEditorForm;

class TWYXIDSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit TWYXIDSelectForm(QWidget* parent = nullptr);
    ~TWYXIDSelectForm() override;

    // Shows the settings modally; on OK values becomes the marked settings and the result is
    // true. Cancel leaves values as it was.
    bool Execute(TdWYXValues& values);
    TdWYXValues GetChosenValues() const;
    void FillGrid();
    int IndexOfId(uint16_t id) const;

    // A release of the mouse on a cell; row 0 is the title row.
    void StringGrid1MouseUp(int row, int column);

    const TdWYXValues& Values() const { return List; }
    // The mark of a grid row (0 the title row).
    bool Mark(int row) const { return row >= 0 && static_cast<size_t>(row) < Marks.size() && Marks[row]; }

    QTableWidget* StringGrid1;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

private:
    void ShowMarks();
    TMWyxIdEditorForm& Editor();

    TdWYXValues List;
    std::vector<bool> Marks = std::vector<bool>(10, false);
    int RowCount = 2;
    QPixmap checked_;
    QPixmap unchecked_;
    TMWyxIdEditorForm* editor_ = nullptr;
};

}  // namespace wyx

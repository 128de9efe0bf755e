// The settings chooser.

#include "setup/FormWYXIDSelect.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/WYXIds.h"
#include "foundation/WellKnownIds.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/CheckMarks.h"
#include "setup/FormWyxIdEditor.h"
#include "setup/ModalRunner.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Shows a list of settings with check marks, lets the person edit their values and returns the
// marked ones. List holds the values and Marks the check marks, where index 0 belongs to the title
// row and index i + 1 to List[i]. The grid is only a picture of these two: a click changes them in
// StringGrid1MouseUp, and FillGrid then draws everything again. Execute wraps this in a modal run.
constexpr int kColumns = 4;

// The two frequencies are set together: the partner of one is the other.
bool IsFrequency(uint16_t id) { return id == kIdFrequency || id == kIdSecondFrequency; }

}  // namespace

TWYXIDSelectForm::TWYXIDSelectForm(QWidget* parent)
    : QDialog(parent), checked_(CheckMarkPicture(true)), unchecked_(CheckMarkPicture(false))
{
    setObjectName("WYXIDSelectForm");
    setWindowTitle("Choose and edit settings");
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setColumnCount(kColumns);
    StringGrid1->setHorizontalHeaderLabels({"", "Name", "WYXID", "Value"});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    StringGrid1->horizontalHeader()->setSectionsClickable(true);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->setColumnWidth(0, 24);
    StringGrid1->setColumnWidth(1, 200);
    StringGrid1->setColumnWidth(2, 70);
    ButtonOK = new QPushButton("&OK", this);
    ButtonOK->setObjectName("ButtonOK");
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton("&Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(buttons);
    resize(520, 320);

    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The table counts data rows from 0 and leaves out the title, whereas the handler counts the
    // title as row 0. A click on the first data row thus arrives as row 1 and means List[0]; title
    // clicks are passed as row 0 below.
    connect(StringGrid1, &QTableWidget::cellClicked, this,
            [this](int row, int column) { StringGrid1MouseUp(row + 1, column); });
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { StringGrid1MouseUp(0, column); });
    FillGrid();
}

TWYXIDSelectForm::~TWYXIDSelectForm() = default;

// The caller may pass List itself, which then needs no copying. On OK the chosen values are first
// gathered in a separate result, so List is read completely before it can be overwritten. After
// Cancel a separate list of the caller's is unchanged.
bool TWYXIDSelectForm::Execute(TdWYXValues& values)
{
    if (&values != &List)
        List = values;
    FillGrid();
    if (ExecModal(*this) != QDialog::Accepted)
        return false;
    values = GetChosenValues();
    return true;
}

TdWYXValues TWYXIDSelectForm::GetChosenValues() const
{
    TdWYXValues chosen;
    for (size_t i = 0; i < List.size(); ++i)
        if (Mark(static_cast<int>(i) + 1))
            chosen.push_back(List[i]);
    return chosen;
}

int TWYXIDSelectForm::IndexOfId(uint16_t id) const
{
    for (size_t i = 0; i < List.size(); ++i)
        if (List[i].ID == id)
            return static_cast<int>(i);
    return -1;
}

void TWYXIDSelectForm::FillGrid()
{
    // An empty List still shows the title and one blank row. Marks is not sized in that case,
    // which StringGrid1MouseUp makes up for at a click.
    RowCount = 2;
    if (!List.empty()) {
        RowCount = static_cast<int>(List.size()) + 1;
        // Only added entries start as marked; existing ones keep their state by position, so
        // redrawing after a click does not undo it. Three values need four marks, the title's
        // included.
        Marks.resize(static_cast<size_t>(RowCount), true);
    }
    // Removes the cells but keeps the title items, so the data cells are created anew below and
    // the table takes ownership of them.
    StringGrid1->clearContents();
    StringGrid1->setRowCount(RowCount - 1);
    for (size_t i = 0; i < List.size(); ++i) {
        const int row = static_cast<int>(i);
        StringGrid1->setItem(row, 1, new QTableWidgetItem(ToQString(TWYXIdentifiers::GetName(List[i].ID))));
        StringGrid1->setItem(row, 2, new QTableWidgetItem(ToQString(WyxIdToString(List[i].ID))));
        StringGrid1->setItem(row, 3, new QTableWidgetItem(ToQString(List[i].Value)));
    }
    ShowMarks();
}

void TWYXIDSelectForm::ShowMarks()
{
    auto* title = StringGrid1->horizontalHeaderItem(0);
    if (!title) {
        title = new QTableWidgetItem;
        StringGrid1->setHorizontalHeaderItem(0, title);
    }
    title->setIcon(Mark(0) ? checked_ : unchecked_);
    for (int row = 1; row < RowCount; ++row) {
        auto* item = new QTableWidgetItem;
        item->setIcon(Mark(row) ? checked_ : unchecked_);
        StringGrid1->setItem(row - 1, 0, item);
    }
}

TMWyxIdEditorForm& TWYXIDSelectForm::Editor()
{
    // The editor is created when a value is first opened and then reused, so the caller has to set
    // its value before each showing.
    if (!editor_)
        editor_ = new TMWyxIdEditorForm(this);
    return *editor_;
}

void TWYXIDSelectForm::StringGrid1MouseUp(int row, int column)
{
    if (row < 0 || row >= RowCount || column < 0 || column >= kColumns)
        return;
    // Needed for an empty List, where FillGrid leaves Marks as it is: without this, a click on the
    // title or the blank row could index past its end.
    if (Marks.size() < static_cast<size_t>(RowCount))
        Marks.resize(static_cast<size_t>(RowCount), false);
    // False for the title and for the blank row of an empty List, so neither can reach a List
    // element: row 1 with a size of 0 fails the second test.
    const bool hasElement = row >= 1 && static_cast<size_t>(row) <= List.size();
    if (column == 0) {
        Marks[static_cast<size_t>(row)] = !Marks[static_cast<size_t>(row)];
        const bool mark = Marks[static_cast<size_t>(row)];
        // A click on the title's mark gives its new state to all the rows below.
        if (row == 0) {
            for (int r = 1; r < RowCount; ++r)
                Marks[static_cast<size_t>(r)] = mark;
        } else if (hasElement && IsFrequency(List[static_cast<size_t>(row - 1)].ID)) {
            const uint16_t partner =
                List[static_cast<size_t>(row - 1)].ID == kIdFrequency ? kIdSecondFrequency : kIdFrequency;
            // The partner takes the same mark, so both frequencies are chosen or dropped together.
            // If the clicked one is List[0] and its partner List[3], the click on row 1 also sets
            // Marks[4]. A partner missing from the list gives -1 and is skipped.
            const int index = IndexOfId(partner);
            if (index >= 0)
                Marks[static_cast<size_t>(index) + 1] = mark;
        }
    } else if (hasElement) {
        TWYXValue& element = List[static_cast<size_t>(row - 1)];
        TMWyxIdEditorForm& editor = Editor();
        editor.SetValue(element);
        // An ID without an editor gives no value back: the element stays as it was.
        if (ExecModal(editor) == QDialog::Accepted && editor.GetValue().ID != kWyxNoId) {
            element = editor.GetValue();
            if (IsFrequency(element.ID)) {
                // Both frequencies receive the edited value, whichever of them was opened. The
                // text is copied first because the loop also writes to the edited element itself.
                const std::string text = element.Value;
                for (TWYXValue& v : List)
                    if (IsFrequency(v.ID))
                        v.Value = text;
            }
        }
    }
    // Redraws marks and values alike; List keeps its length through a click, so every mark still
    // belongs to the same element.
    FillGrid();
}

}  // namespace wyx

// The settings differences dialog.

#include "setup/FormDiff.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/Dialogs.h"
#include "model/MNetwork.h"
#include "model/MNetworkDiff.h"
#include "model/MServices.h"
#include "model/MSystem.h"
#include "setup/ModalRunner.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Shows which settings differ between the modems of one network as a text grid. Callers store the
// network's ID, call Fill and then ShowModal; showing the dialog does not fill it. Fill finds the
// network in the main window's current system, lets DiffModemSettings compare, copies the result
// into the grid and has FormResize set the column widths, which resizeEvent repeats when the
// window changes size.
constexpr int kColumnWidth = 140;
constexpr int kRowHeight = 18;

// Gives null without a main window; Fill then warns just as it does for an unknown ID.
TMSystem* CurrentSystem()
{
    IMainWindow* main = GetServices().MainWindow;
    return main ? main->GetCurrentSystem() : nullptr;
}

}  // namespace

TDiffForm::TDiffForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("DiffForm");
    setWindowTitle(kCaption);
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1);
    resize(640, 400);
}

TDiffForm::~TDiffForm() = default;

bool TDiffForm::ShowModal() { return ExecModal(*this) == QDialog::Accepted; }

void TDiffForm::Fill(TWYXProgressTracker* progress)
{
    TMSystem* system = CurrentSystem();
    TMNetwork* network = system ? system->FindNetwork(NetworkId) : nullptr;
    if (!network) {
        ShowWarningBox("Cant find network " + NetworkId);
        return;
    }
    // The comparison ends before the grid is cleared, so an exception out of it would leave the
    // earlier content in place.
    const TNetworkDiff diff = DiffModemSettings(*network, progress);
    StringGrid1->clear();
    StringGrid1->setColumnCount(static_cast<int>(diff.Header.size()));
    QStringList header;
    for (const std::string& text : diff.Header)
        header << ToQString(text);
    // Labels reach existing columns only, so the column count has to be set first.
    StringGrid1->setHorizontalHeaderLabels(header);
    // The rows of differing IDs and one empty row after them.
    StringGrid1->setRowCount(static_cast<int>(diff.Rows.size()) + 1);
    for (int r = 0; r < static_cast<int>(diff.Rows.size()); ++r) {
        const auto& row = diff.Rows[static_cast<size_t>(r)];
        for (int c = 0; c < static_cast<int>(row.size()); ++c)
            StringGrid1->setItem(r, c, new QTableWidgetItem(ToQString(row[static_cast<size_t>(c)])));
    }
    FormResize();
}

void TDiffForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TDiffForm::FormResize()
{
    const int columns = StringGrid1->columnCount();
    // A resize can come before the first Fill, when there are no columns to divide the width by.
    if (columns == 0)
        return;
    const QFontMetrics metrics(StringGrid1->font());
    for (int c = 0; c < columns; ++c) {
        const QTableWidgetItem* head = StringGrid1->horizontalHeaderItem(c);
        const int text = (head ? metrics.horizontalAdvance(head->text()) : 0) + 10;
        // The wider of header text and equal share wins: at width 640 with four columns the share
        // is 160, but a 190-pixel header text gets 200 and the grid may then scroll sideways.
        StringGrid1->setColumnWidth(c, std::max(text, width() / columns));
    }
}

}  // namespace wyx

// The modem list page.

#include "setup/FrameListNetworkView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/MModemListTexts.h"
#include "model/MNetwork.h"
#include "model/MServices.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Caption and width of each column; -1 keeps the default width. The ID column is hidden.
struct TColumn {
    // The position in the table is the column number, so the order here must match the order of
    // the cells that ViewUpdate builds.
    const char* Caption;
    // Pixels. Only values above 0 are applied, so 0 and -1 both leave the header's own width.
    int Width;
};
constexpr TColumn kColumns[] = {{"ID", 0},          {"Name", 100},      {"Model", 120},         {"Serial", 80},
                                {"Firmware", -1},   {"Connection", 80}, {"Address", -1},        {"Role", 100},
                                {"Incoming Links", 100}, {"Outgoing Links", 100}};

}  // namespace

TMListNetworkView::TMListNetworkView(QWidget* owner) : TMNetworkView(owner)
{
    setObjectName("MListNetworkView");
    resize(708, 405);
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    ButtonExport = new QPushButton("Export Modem List", Panel1);
    ButtonExport->setObjectName("ButtonExport");
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(4, 2, 4, 2);
    top->addWidget(ButtonExport);
    top->addStretch(1);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName("ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setFrameShape(QFrame::NoFrame);
    ListView1->setUniformRowHeights(true);
    QStringList captions;
    for (const TColumn& column : kColumns)
        captions << column.Caption;
    // The labels also fix the number of columns, so this comes before the loop that sets widths
    // and the call that hides column 0.
    ListView1->setHeaderLabels(captions);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        if (kColumns[i].Width > 0)
            ListView1->setColumnWidth(i, kColumns[i].Width);
    // A hidden column still holds its text. GetSelection reads the modem's object ID from it, so
    // the column must stay in place.
    ListView1->setColumnHidden(0, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(ListView1, 1);

    connect(ButtonExport, &QPushButton::clicked, this, [] { ExecuteMainWindowAction("NetworkExport"); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
}

TMListNetworkView::~TMListNetworkView() = default;

void TMListNetworkView::SetSubject(const std::string& objectId)
{
    // The base class takes the new subject first, so the rows are rebuilt for the network now set.
    TMNetworkView::SetSubject(objectId);
    ViewUpdate();
}

void TMListNetworkView::ViewUpdate()
{
    TMNetwork* network = GetNetwork();
    // A page that is not on screen is left as it was, and its old rows stay. Without a network
    // nothing is cleared either.
    if (!isVisible() || !network)
        return;
    // Painting stops while the list is emptied and refilled, so the user sees no half-filled list.
    // It must be switched on again below, on the same path.
    ListView1->setUpdatesEnabled(false);
    ListView1->clear();
    QList<QTreeWidgetItem*> rows;
    for (const auto& held : network->GetModems()) {
        TMModem& modem = *held;
        // Cell i goes into column i, so an attribute added here needs its entry in kColumns at the
        // same position. The object ID has to stay first, because GetSelection takes it from
        // column 0.
        const std::string cells[] = {modem.ObjectId,
                                     modem.GetName(),
                                     modem.GetModel(),
                                     modem.GetSerial(),
                                     ModemFirmwareText(modem),
                                     ModemConnectionText(modem),
                                     std::to_string(static_cast<uint16_t>(modem.GetAddress())),
                                     modem.GetRoleText(),
                                     ModemLinkNames(*network, modem, ldIncoming, ",", true),
                                     ModemLinkNames(*network, modem, ldOutgoing, ",", true)};
        // The row has no parent yet. The tree takes ownership in addTopLevelItems, and a later
        // clear() deletes it.
        auto* row = new QTreeWidgetItem;
        for (int i = 0; i < static_cast<int>(std::size(cells)); ++i)
            row->setText(i, ToQString(cells[i]));
        rows << row;
    }
    ListView1->addTopLevelItems(rows);
    ListView1->setUpdatesEnabled(true);
}

std::string TMListNetworkView::GetSelection()
{
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty())
        return {};
    // Several rows can be selected, but one ID is returned. The current row wins if it is itself
    // selected. After a Ctrl+click that deselects it, the current row is no longer part of the
    // selection, so the first selected row is used instead.
    QTreeWidgetItem* row = ListView1->currentItem() && ListView1->currentItem()->isSelected()
        ? ListView1->currentItem()
        : selected.front();
    return FromQString(row->text(0));
}

void TMListNetworkView::ListView1DblClick()
{
    // The action receives no modem from here, so it is started only when some row is selected.
    if (!ListView1->selectedItems().isEmpty())
        ExecuteMainWindowAction("ModemProperties");
}

}  // namespace wyx

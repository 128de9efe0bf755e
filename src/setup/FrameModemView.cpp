// The modem page: construction, subject, the page's update and the "View" menu.

#include "setup/FrameModemView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MServices.h"
#include "model/MSystem.h"
#include "setup/FormSetupMain.h"
#include "ui_common/CommandTable.h"
#include "ui_common/DrawGrid.h"
#include "ui_common/NestedLoop.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// A control on a tool bar shows and hides with the bar's action for it, not by itself.
void SetToolBarControlVisible(QToolBar* bar, QWidget* control, bool visible)
{
    // QToolBar wraps an added widget in an action, and the bar's layout follows that action. The
    // loop finds the wrapper by comparing widgets; a control that is not on the bar changes
    // nothing.
    for (QAction* action : bar->actions())
        if (bar->widgetForAction(action) == control)
            action->setVisible(visible);
}

}  // namespace

// The order matters: the tab pages must exist before the Build methods put controls on them, and
// the controls must exist before the Connect methods use their pointers. ShowColumns comes last
// because it works on the finished page.
TMModemView::TMModemView(QWidget* owner) : TMObserverFrame(owner)
{
    setObjectName("MModemView");
    BuildHeader();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    TabSheetBasic = new QWidget;
    TabSheetBasic->setObjectName("TabSheetBasic");
    TabSheetChanges = new QWidget;
    TabSheetChanges->setObjectName("TabSheetChanges");
    TabSheetAdvanced = new QWidget;
    TabSheetAdvanced->setObjectName("TabSheetAdvanced");
    PageControl1->addTab(TabSheetBasic, "&Basic settings");
    PageControl1->addTab(TabSheetChanges, "Changes since last sync");
    PageControl1->addTab(TabSheetAdvanced, "&Advanced settings and control");

    BuildBasicTab();
    MemoChanges = new QPlainTextEdit(TabSheetChanges);
    MemoChanges->setObjectName("MemoChanges");
    MemoChanges->setReadOnly(true);
    MemoChanges->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    (new QVBoxLayout(TabSheetChanges))->addWidget(MemoChanges);
    BuildAdvancedTab();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(Panel7);
    layout->addWidget(Panel8);
    layout->addWidget(PageControl1, 1);

    ConnectBasicTab();
    ConnectAdvancedTab();
    connect(ButtonSync, &QPushButton::clicked, this, [this] { Run([this] { ButtonSyncClick(); }); });
    connect(ButtonImport, &QPushButton::clicked, this, [this] { Run([this] { ButtonImportClick(); }); });
    // The changes are computed again when their tab is opened, so the text is current at the
    // moment the user looks at it.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheetChanges)
            ViewUpdate();
    });

    PageControl1->setCurrentWidget(TabSheetBasic);
    ShowColumns();
}

// The body runs before the base destructor deletes the child widgets, so the rows are dropped
// while the grid still exists.
TMModemView::~TMModemView() { List_.ClearRows(); }

void TMModemView::BuildHeader()
{
    Panel7 = new QWidget(this);
    Panel7->setObjectName("Panel7");
    LabelFrameCaption = new QLabel("Settings for ", Panel7);
    LabelFrameCaption->setObjectName("LabelFrameCaption");
    QFont big = LabelFrameCaption->font();
    // The size is relative to the platform's label font: 10 points become 14.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    LabelFrameCaption->setFont(big);
    LabelModemName = new QLabel(Panel7);
    LabelModemName->setObjectName("LabelModemName");
    // A name that contains markup characters is shown as typed instead of being read as rich text.
    LabelModemName->setTextFormat(Qt::PlainText);
    LabelModemName->setFont(big);
    ButtonImport = new QPushButton("Import settings....", Panel7);
    ButtonImport->setObjectName("ButtonImport");
    auto* top = new QHBoxLayout(Panel7);
    top->setContentsMargins(4, 2, 4, 2);
    top->addWidget(LabelFrameCaption);
    top->addWidget(LabelModemName, 1);
    top->addWidget(ButtonImport);

    Panel8 = new QWidget(this);
    Panel8->setObjectName("Panel8");
    ButtonSync = new QPushButton("Synchronize", Panel8);
    ButtonSync->setObjectName("ButtonSync");
    LabelLastSync = new QLabel(Panel8);
    LabelLastSync->setObjectName("LabelLastSync");
    LabelLastSync->setTextFormat(Qt::PlainText);
    PanelMaintenance = new QWidget(Panel8);
    PanelMaintenance->setObjectName("PanelMaintenance");
    CheckBoxSendMaintenance = new QCheckBox("Send Maintenance settings", PanelMaintenance);
    CheckBoxSendMaintenance->setObjectName("CheckBoxSendMaintenance");
    CheckBoxSendFactory = new QCheckBox("Send Factory settings", PanelMaintenance);
    CheckBoxSendFactory->setObjectName("CheckBoxSendFactory");
    auto* maintenance = new QHBoxLayout(PanelMaintenance);
    maintenance->setContentsMargins(0, 0, 0, 0);
    maintenance->addWidget(CheckBoxSendMaintenance);
    maintenance->addWidget(CheckBoxSendFactory);
    // Hidden until ViewUpdate finds service mode 1 or 2.
    PanelMaintenance->hide();
    auto* second = new QHBoxLayout(Panel8);
    second->setContentsMargins(4, 0, 4, 2);
    second->addWidget(ButtonSync);
    second->addWidget(LabelLastSync, 1);
    second->addWidget(PanelMaintenance);
}

int TMModemView::GetServiceMode() const
{
    // A mode set on the page itself wins, and that includes 0. Only the initial -1 falls through
    // to the main window's preferences, and without a main window the mode is 0.
    if (serviceMode_ >= 0)
        return serviceMode_;
    if (TSetupMainForm* form = GetSetupMainForm())
        return form->Preferences.ServiceMode;
    return 0;
}

void TMModemView::Run(const std::function<void()>& handler)
{
    // A click that arrives while a nested event loop runs is dropped, not queued, so a handler
    // cannot start in the middle of another operation.
    if (NestedLoopDepth() > 0)
        return;
    try {
        handler();
    } catch (const EAlreadyReported& e) {
        // This exception goes to the log without an error box; the handler for the other standard
        // exceptions shows one.
        DebugLog(std::string("Modem view: ") + e.what());
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
}

TMModem* TMModemView::GetModem()
{
    // The early returns leave Network as it was, so callers check the returned modem before they
    // use Network. Once the search runs, Network is overwritten even when no modem is found.
    if (SubjectId.empty())
        return nullptr;
    TMSystem* system = GetCurrentSystem();
    if (!system)
        return nullptr;
    TMNetwork* network = nullptr;
    TMModem* modem = system->FindModem(SubjectId, &network);
    Network = network;
    return modem;
}

std::string TMModemView::GetSelection()
{
    if (GetModem())
        return SubjectId;
    // Asking for the selection has a side effect: an ID whose modem is gone is forgotten here.
    SubjectId.clear();
    return {};
}

void TMModemView::SetSubject(const std::string& objectId)
{
    DebugLog("START TMModemView::SetSubject");
    // Cleared first because GetModem does not touch Network for an empty ID. The test of Network
    // below would otherwise see the previous modem's network.
    Network = nullptr;
    TMSubject* subject = FollowSubject(objectId);
    if (!dynamic_cast<TMModem*>(subject) && subject) {
        // Only modems are this page's subjects.
        subject->Detach(this);
    }
    TMModem* modem = GetModem();
    if (Network && modem) {
        // A prototype holds a network's default settings and is no real modem, so naming,
        // replacing, address, connection, synchronising and commands are hidden for it, and the
        // import button appears instead.
        const bool prototype = modem == Network->GetPrototype();
        for (QWidget* w : {static_cast<QWidget*>(ButtonReplace), static_cast<QWidget*>(ButtonRename),
                           PanelCommands, static_cast<QWidget*>(ButtonSync), static_cast<QWidget*>(LabelLastSync),
                           static_cast<QWidget*>(LabelModemName), static_cast<QWidget*>(GroupBoxRoleAndAddress),
                           static_cast<QWidget*>(GroupBoxConnection)})
            w->setVisible(!prototype);
        SetToolBarControlVisible(ToolBar1, ToolButtonSendSelected, !prototype);
        SetToolBarControlVisible(ToolBar1, ToolButtonGetSelected, !prototype);
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheetChanges), !prototype);
        ButtonImport->setVisible(prototype);
        LabelFrameCaption->setText(prototype ? "Default Modem Settings" : "Settings for");
    }
    DebugLog("MakePropertyList");
    // Runs for an empty ID too, with a null modem, so the grid does not go on showing the previous
    // subject's rows.
    MakePropertyList();
    if (!objectId.empty()) {
        DebugLog("ShowColumns");
        ShowColumns();
        DebugLog("ViewUpdate");
        ViewUpdate();
    }
    DebugLog("END TMModemView::SetSubject");
    // ViewUpdate closes the editors as well, but it is skipped for an empty ID.
    HideInPlaceEditors();
}

void TMModemView::MakePropertyList()
{
    // The filters must be set before the list is built, because the rows are chosen while
    // building.
    List_.ShowUser = User1->isChecked();
    List_.ShowMaintenance = Maintenance1->isChecked();
    List_.ShowFactory = Factory1->isChecked();
    List_.ShowCategories = Categories1->isChecked();
    List_.ServiceMode = GetServiceMode();
    TMModem* modem = GetModem();
    List_.MakePropertyList(modem);
    // ViewUpdate compares this count with the modem's current one to decide whether the rows must
    // be built again.
    KeptPropertyCount = modem ? modem->Properties.GetCount() : 0;
    DrawGrid1->SetRowCount(List_.GridRowCount());
    DrawGrid1->Repaint();
}

void TMModemView::ViewUpdate()
{
    // isHidden is true for a page that was itself hidden, not for one whose parent is not shown
    // yet, so such a page is still filled.
    if (isHidden())
        return;
    const int mode = GetServiceMode();
    PanelMaintenance->setVisible(mode == 1 || mode == 2);
    CheckBoxSendFactory->setVisible(mode == 2);
    // Blocks re-entry while the controls are being filled. The edit handlers test the same flag,
    // so filling does not write values back to the modem. The service mode controls above are
    // refreshed even in that case.
    if (Updating)
        return;
    Updating = true;
    HideInPlaceEditors();
    if (TMModem* modem = GetModem()) {
        FillBasicTab(modem);
        ShowPortSettings(modem);
        ShowChanges(modem);
        // New values need only a repaint, but another number of properties needs new rows: 40 kept
        // against 41 now rebuilds the list.
        if (modem->Properties.GetCount() != KeptPropertyCount)
            MakePropertyList();
        DrawGrid1->Repaint();
    } else if (!SubjectId.empty()) {
        // The subject is gone. The flag is dropped here because this branch returns before the end
        // of the method. SetSubject with an empty ID does not call ViewUpdate, so there is no
        // recursion.
        Updating = false;
        SetSubject({});
        return;
    }
    // The cell cursor is put back in the value column and keeps its row. A negative index means
    // that the column is not available, and the cursor stays where it is.
    const int valueColumn = List_.GetColumnIndex(pcValue);
    if (valueColumn >= 0 && DrawGrid1->Col() != valueColumn)
        DrawGrid1->SetCurrent(valueColumn, DrawGrid1->Row());
    Updating = false;
}

void TMModemView::ViewMenuClick()
{
    // The explicit rebuild is needed because ViewUpdate looks only at the number of properties and
    // would not notice a changed filter.
    MakePropertyList();
    ViewUpdate();
}

}  // namespace wyx
